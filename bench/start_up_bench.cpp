// How long the built program takes, started as a user starts it in a folder
// with its data/, to show its first frame on an X display, and to refuse a
// damaged data file with its one line. Run it under tests/with-xvfb.
//
//   BM_FirstFrame             from fork to the first read of the window's
//                             pixels that matches the reference frame
//   BM_Refusal/<damage>       from fork to the refusal's line on stderr,
//                             each refusal paired with a plain start, in
//                             turns; "ratio" is refusal / first frame
//
// --starts=N sets how many starts each benchmark times (10).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "frame_pixels.hpp"
#include "look.hpp"
// Last: Xlib defines macros such as None and Bool that clash with the rest.
#include "x_display.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Only a hang takes this long: every wait gives up after it.
constexpr Clock::duration hang = 60s;

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// The program started in dir, its stderr on a pipe. Killed and reaped when it
// goes, whatever happened.
class Child {
 public:
  explicit Child(const fs::path &dir) {
    int err[2];
    if (pipe(err) != 0) {
      return;
    }
    started_ = Clock::now();
    pid_ = fork();
    if (pid_ == 0) {
      dup2(err[1], STDERR_FILENO);
      close(err[0]);
      close(err[1]);
      if (chdir(dir.c_str()) == 0) {
        execl(MW_PROGRAM, MW_PROGRAM, static_cast<char *>(nullptr));
      }
      _exit(127);
    }
    close(err[1]);
    stderr_ = err[0];
  }
  ~Child() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      if (!exit_status(Clock::now() + hang)) {
        std::fprintf(stderr, "start_up_bench: process %d outlived SIGKILL for 60 s\n",
                     static_cast<int>(pid_));
      }
    }
    if (stderr_ >= 0) {
      close(stderr_);
    }
  }
  Child(const Child &) = delete;
  Child &operator=(const Child &) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  double ms_since_start() const { return ms_between(started_, Clock::now()); }

  // Its exit status (-1 for a signal) once it has ended, waiting until then at most.
  std::optional<int> exit_status(Clock::time_point until) {
    while (!status_) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      } else if (Clock::now() >= until) {
        break;
      } else {
        std::this_thread::sleep_for(1ms);
      }
    }
    return status_;
  }

  // Reads what stderr has by until, waiting for it: false once it is closed
  // or the time is up.
  bool read_stderr(Clock::time_point until) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
    pollfd ready{stderr_, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(std::max(left.count(), std::int64_t{0}))) <= 0) {
      return false;
    }
    char buffer[4096];
    const ssize_t n = read(stderr_, buffer, sizeof buffer);
    if (n > 0) {
      said_.append(buffer, static_cast<std::size_t>(n));
    }
    return n > 0;
  }

  const std::string &said() const { return said_; }

 private:
  pid_t pid_ = -1;
  int stderr_ = -1;
  Clock::time_point started_;
  std::optional<int> status_;
  std::string said_;
};

// A temporary folder to start the program in, whose data/ holds a copy of
// the project's data file font_from under the font's name, and of logo_from
// under the logo's: the good files, or one in the other's place.
class Folder {
 public:
  Folder(const char *font_from, const char *logo_from) {
    std::string name = (fs::temp_directory_path() / "main_windows-bench-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr) {
      return;
    }
    path_ = name;
    fs::create_directories(path_ / "data");
    fs::copy_file(source_data(font_from), path_ / "data" / font_file);
    fs::copy_file(source_data(logo_from), path_ / "data" / logo_file);
  }
  ~Folder() {
    if (!path_.empty()) {
      std::error_code ignored;
      fs::remove_all(path_, ignored);
    }
  }
  Folder(const Folder &) = delete;
  Folder &operator=(const Folder &) = delete;

  const fs::path &path() const { return path_; }

 private:
  fs::path path_;
};

// A time in ms, or why there is none.
struct Timing {
  double ms = 0;
  std::string error;
};

// A plain start: the time until the window's pixels first match the
// reference frame, want. They are read every 2 ms or so: a 1 ms pause keeps
// the reads from crowding out the program on a machine of few cores.
Timing first_frame(XDisplay &screen, const Pixels &want) {
  const Folder folder(font_file, logo_file);
  Child child(folder.path());
  if (folder.path().empty() || !child.started()) {
    return {0, std::string("cannot start the program: ") + std::strerror(errno)};
  }
  const Clock::time_point until = Clock::now() + hang;
  Window window = 0;
  while (Clock::now() < until) {
    if (window == 0) {
      window = screen.window_now(child.pid());
    }
    if (window != 0) {
      const Pixels shown = screen.pixels_of(window);
      const double at = child.ms_since_start();
      if (check_frame(shown, want).matches()) {
        return {at, ""};
      }
    }
    if (child.exit_status(Clock::now())) {
      child.read_stderr(Clock::now() + 1s);
      return {0, "the program ended before its first frame: " + child.said()};
    }
    std::this_thread::sleep_for(1ms);
  }
  return {0, "no first frame within 60 s"};
}

// A damaged data file, and the one line the program must refuse it with.
struct Damage {
  const char *font_from;
  const char *logo_from;
  std::string line;
};

// A start with a damaged data file: the time until its line has come on
// stderr. The run counts only if that line is all it says and it ends with 1.
Timing refusal(const Damage &damage) {
  const Folder folder(damage.font_from, damage.logo_from);
  Child child(folder.path());
  if (folder.path().empty() || !child.started()) {
    return {0, std::string("cannot start the program: ") + std::strerror(errno)};
  }
  const Clock::time_point until = Clock::now() + hang;
  while (child.said().find('\n') == std::string::npos && child.read_stderr(until)) {
  }
  const double at = child.ms_since_start();
  while (child.read_stderr(until)) {
  }
  const std::optional<int> status = child.exit_status(until);
  if (child.said() != damage.line || status != 1) {
    const std::string ended = status ? "ended with " + std::to_string(*status) : "did not end within 60 s";
    return {0,
            "the program said \"" + child.said() + "\" and " + ended + ", not \"" + damage.line + "\" and 1"};
  }
  return {at, ""};
}

// The display and the reference frame every benchmark needs, or why not.
std::string missing_for_a_start(const XDisplay &screen, const Pixels &want) {
  if (!screen.is_open()) {
    return "no X display: run under tests/with-xvfb";
  }
  if (want.empty()) {
    return std::string("no reference frame: ") + SDL_GetError();
  }
  return "";
}

void skip(benchmark::State &state, const std::string &why) {
  // Google Benchmark 1.7 (Debian 12) takes only a C string here; 1.8 and
  // later take the std::string too.
  state.SkipWithError(why.c_str());  // NOLINT(readability-redundant-string-cstr)
}

// Whether a benchmark can start the program: when it can, after one start
// untimed, so that the first timed one does not also pay for reading the
// program and its libraries from the disc.
bool ready_to_start(benchmark::State &state, XDisplay &screen, const Pixels &want) {
  const std::string missing = missing_for_a_start(screen, want);
  if (!missing.empty()) {
    skip(state, missing);
    return false;
  }
  first_frame(screen, want);
  return true;
}

void BM_FirstFrame(benchmark::State &state) {
  XDisplay screen;
  const Pixels want = reference_frame(8);
  if (!ready_to_start(state, screen, want)) {
    return;
  }
  double total_ms = 0;
  // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): the loop variable only counts the runs
  for (auto _ : state) {
    const Timing shown = first_frame(screen, want);
    if (!shown.error.empty()) {
      skip(state, shown.error);
      break;
    }
    state.SetIterationTime(shown.ms / 1000.0);
    total_ms += shown.ms;
  }
  state.counters["first_frame_ms"] = total_ms / static_cast<double>(state.iterations());
}

// Each refusal beside a plain start, which goes first in turns, so that
// drift in load or clock speed hits both alike; the time is the refusal's.
void BM_Refusal(benchmark::State &state, const Damage &damage) {
  XDisplay screen;
  const Pixels want = reference_frame(8);
  if (!ready_to_start(state, screen, want)) {
    return;
  }
  double refusal_ms = 0;
  double first_frame_ms = 0;
  bool refusal_first = true;
  // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): the loop variable only counts the runs
  for (auto _ : state) {
    Timing refused;
    Timing shown;
    if (refusal_first) {
      refused = refusal(damage);
      shown = first_frame(screen, want);
    } else {
      shown = first_frame(screen, want);
      refused = refusal(damage);
    }
    const std::string &error = !refused.error.empty() ? refused.error : shown.error;
    if (!error.empty()) {
      skip(state, error);
      break;
    }
    state.SetIterationTime(refused.ms / 1000.0);
    refusal_ms += refused.ms;
    first_frame_ms += shown.ms;
    refusal_first = !refusal_first;
  }
  const double starts = static_cast<double>(state.iterations());
  state.counters["refusal_ms"] = refusal_ms / starts;
  state.counters["first_frame_ms"] = first_frame_ms / starts;
  state.counters["ratio"] = first_frame_ms > 0 ? refusal_ms / first_frame_ms : 0;
}

// The value of --starts=N, taken out of argv; 10 without one, 0 if not a count.
int take_starts(int &argc, char **argv) {
  int starts = 10;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.starts_with("--starts=")) {
      char *end = nullptr;
      const long n = std::strtol(arg.c_str() + 9, &end, 10);
      starts = *end == '\0' && n > 0 && n <= 1000 ? static_cast<int>(n) : 0;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return starts;
}

const std::string logo_refused = std::string("main_windows: cannot load logo data/") + logo_file + ": ";
const std::string font_refused = std::string("main_windows: cannot open font data/") + font_file + ": ";

// Registered as BENCHMARK registers, before main; main sets their count of starts.
benchmark::internal::Benchmark *const registered[] = {
    benchmark::RegisterBenchmark("BM_FirstFrame", BM_FirstFrame),
    benchmark::RegisterBenchmark("BM_Refusal/logo_not_a_png", BM_Refusal,
                                 Damage{font_file, font_file, logo_refused + "not a PNG file\n"}),
    benchmark::RegisterBenchmark("BM_Refusal/font_not_a_font", BM_Refusal,
                                 Damage{logo_file, logo_file, font_refused + "Couldn't load font file\n"}),
};

}  // namespace

int main(int argc, char **argv) {
  const int starts = take_starts(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (starts == 0) {
    std::fprintf(stderr, "start_up_bench: --starts takes a count from 1 to 1000\n");
    return 2;
  }
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 2;
  }
  for (benchmark::internal::Benchmark *bench : registered) {
    bench->Iterations(starts)->UseManualTime()->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
