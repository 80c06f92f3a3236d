// The built program, run as a user runs it, in a real window on a virtual X
// display: what it shows, how it ends, and what it says when it cannot start.
//
// Another build of it can be put through the same checks: MW_E2E_PROGRAM
// names it, MW_E2E_LAUNCHER what runs it (say wine, for the Windows build),
// MW_E2E_PATIENCE how many times longer it may take to start and to end, and
// MW_E2E_SCREENSHOT where its screenshot goes. It runs from its own folder,
// which holds its data/ (but for a copy without one, for its failures), and
// only the checks that make sense off Linux apply.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "SDL_image.h"
#include "app.hpp"
#include "case_name.hpp"
#include "drawing.hpp"
#include "frame_pixels.hpp"
#include "frame_timing.hpp"
#include "sdl_underneath.hpp"
// Last: Xlib defines macros such as None and Bool that clash with the rest.
#include "x_display.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The program under test: this build's, or the one named in the environment.
struct Subject {
  std::vector<std::string> command;  // launcher (if any) and program
  fs::path home;                     // the folder with its data/
  fs::path screenshot;
  int patience = 1;
  bool native = true;  // this build's own program
  // The data folder its failures name: Windows writes paths with backslashes.
  std::string data = "data/";
  // What the Windows build adds when it finds no data folder at all.
  std::string no_data_hint;
};

Subject subject_from_environment() {
  const char *program = std::getenv("MW_E2E_PROGRAM");
  if (program == nullptr) {
    return {{MW_PROGRAM}, MW_SOURCE_DIR, fs::path(MW_BINARY_DIR) / "screenshot.png", 1, true, "data/", ""};
  }
  const char *launcher = std::getenv("MW_E2E_LAUNCHER");
  const char *patience = std::getenv("MW_E2E_PATIENCE");
  const char *screenshot = std::getenv("MW_E2E_SCREENSHOT");
  Subject subject{{},
                  fs::absolute(program).parent_path(),
                  screenshot ? screenshot : "screenshot.png",
                  patience ? std::max(1, std::atoi(patience)) : 1,
                  false,
                  "data\\",
                  " (extract the whole zip first, then start main_windows.exe from its folder)"};
  if (launcher != nullptr) {
    subject.command.emplace_back(launcher);
  }
  subject.command.emplace_back(fs::absolute(program).string());
  return subject;
}

const Subject subject = subject_from_environment();

// How long the tests wait for the program to show its window, draw its frame,
// end or refuse to start. Only a hang takes this long, also on a busy machine
// of two cores running other builds beside the tests: the bound tells "never"
// from "eventually", and how fast the program does these is measured by
// bench/, not here. Longer under the sanitizers, which slow every allocation
// and check for leaks at exit, and under Wine.
const std::chrono::milliseconds hang_bound = 60s * MW_PATIENCE * subject.patience;

using Environment = std::map<std::string, std::optional<std::string>>;

// The program running in a child process, its stderr on a pipe. before runs
// in the child, in the program's folder, just before command starts.
class Program {
 public:
  explicit Program(const fs::path &dir, const Environment &env = {}, void (*before)() = nullptr,
                   const std::vector<std::string> &command = subject.command) {
    int err[2];
    EXPECT_EQ(pipe(err), 0);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(err[1], STDERR_FILENO);
      close(err[0]);
      close(err[1]);
      for (const auto &[name, value] : env) {
        value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
      }
      std::vector<char *> argv;
      argv.reserve(command.size() + 1);
      for (const std::string &word : command) {
        argv.push_back(const_cast<char *>(word.c_str()));
      }
      argv.push_back(nullptr);
      if (chdir(dir.c_str()) == 0) {
        if (before != nullptr) {
          before();
        }
        execvp(argv[0], argv.data());
      }
      _exit(127);
    }
    close(err[1]);
    stderr_ = err[0];
    fcntl(stderr_, F_SETFL, O_NONBLOCK);
  }
  Program(const Program &) = delete;
  Program &operator=(const Program &) = delete;
  ~Program() {
    if (!status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(stderr_);
  }

  pid_t pid() const { return pid_; }

  // The exit status once the program has ended by itself within the time
  // (asked at least once, so 0 ms asks whether it has ended), -1 for a signal.
  std::optional<int> exited(std::chrono::milliseconds within) {
    const auto until = std::chrono::steady_clock::now() + within;
    for (;;) {
      int status = 0;
      if (!status_ && waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (status_ || std::chrono::steady_clock::now() >= until) {
        return status_;
      }
      std::this_thread::sleep_for(10ms);
    }
  }

  std::string stderr_text() {
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(stderr_, buffer, sizeof buffer)) > 0) {
      text.append(buffer, static_cast<size_t>(n));
    }
    // Windows ends its lines with CR LF.
    if (!subject.native) {
      for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos;) {
        text.erase(at, 1);
      }
    }
    return text;
  }

 private:
  pid_t pid_ = -1;
  int stderr_ = -1;
  std::optional<int> status_;
};

// The X display the tests run on, and the program's window on it.
class Screen : public XDisplay {
 public:
  // The mapped window that the process pid put up, or 0 when none shows within the time.
  Window window_of(pid_t pid, std::chrono::milliseconds within) {
    for (const auto until = std::chrono::steady_clock::now() + within;
         std::chrono::steady_clock::now() < until;) {
      if (const Window found = window_now(pid); found != 0) {
        return found;
      }
      std::this_thread::sleep_for(20ms);
    }
    return 0;
  }

  // The window's width and height, as "WxH".
  std::string size_of(Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display(), window, &attributes);
    return std::to_string(attributes.width) + "x" + std::to_string(attributes.height);
  }

  // What a window manager sends when the window's close button is clicked.
  void request_close(Window window) {
    send_protocol(window, "WM_DELETE_WINDOW", CurrentTime);
    XFlush(display());
  }

  // Whether the program answers a ping, as a window manager sends one to see
  // that a window's program is alive, before it ends or the bound is up. Its
  // toolkit (SDL, or Wine for the Windows build) answers when the program
  // next polls its events, after reading every event sent to it before.
  bool answers_ping(Window window, Program &program) {
    static long serial = 0;
    const Atom ping = XInternAtom(display(), "_NET_WM_PING", False);
    // The answer goes to the root window, for whoever listens there.
    XSelectInput(display(), DefaultRootWindow(display()), SubstructureNotifyMask);
    send_protocol(window, "_NET_WM_PING", ++serial);  // in place of a timestamp, to know its answer
    XFlush(display());
    for (const auto until = std::chrono::steady_clock::now() + hang_bound;
         std::chrono::steady_clock::now() < until && !program.exited(0ms);) {
      while (XPending(display()) > 0) {
        XEvent event{};
        XNextEvent(display(), &event);
        if (event.type == ClientMessage && event.xclient.data.l[0] == static_cast<long>(ping) &&
            event.xclient.data.l[1] == serial) {
          return true;
        }
      }
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }

 private:
  void send_protocol(Window window, const char *protocol, long time) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display(), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display(), protocol, False));
    event.xclient.data.l[1] = time;
    event.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(display(), window, False, NoEventMask, &event);
  }
};

// Types keys into the focused window as a keyboard would.
int type_keys(Window window, const std::string &keys) {
  const std::string command =
      "xdotool windowfocus --sync " + std::to_string(window) + " key --delay 50 " + keys;
  return std::system(command.c_str());
}

// How the window's pixels compare with the frame the program should draw,
// once they match or the time is up; the screenshot is saved for a look.
FrameCheck frame_shown(Screen &screen, Window window) {
  const Pixels want = reference_frame(8);
  EXPECT_FALSE(want.empty()) << SDL_GetError();
  Pixels shown = screen.pixels_of(window);
  // The window shows before its first frame, long before it under Wine.
  for (auto until = std::chrono::steady_clock::now() + hang_bound;
       !check_frame(shown, want).matches() && std::chrono::steady_clock::now() < until;
       shown = screen.pixels_of(window)) {
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(shown.size(), size_t{window_width} * window_height);
  save_png(shown, subject.screenshot.c_str());
  return check_frame(shown, want);
}

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(screen_.is_open()) << "no X display: run under tests/with-xvfb"; }
  Screen screen_;
};

TEST_F(EndToEnd, ShowsLogoCaptionAndReadOutOnBlack) {
  Program program(subject.home);
  const Window window = screen_.window_of(program.pid(), hang_bound);
  ASSERT_NE(window, 0u) << program.stderr_text();
  EXPECT_EQ(screen_.size_of(window), std::to_string(window_width) + "x" + std::to_string(window_height));
  std::this_thread::sleep_for(1500ms);  // many frames, for the leak check at the end
  const FrameCheck check = frame_shown(screen_, window);
  EXPECT_EQ(check.wrong, 0) << "see " << subject.screenshot;
  EXPECT_GT(check.magenta_digits, 0) << "the read-out shows a number";

  // Ended after many frames: in the sanitizer build this is the leak check of a long run.
  subject.native ? static_cast<void>(kill(program.pid(), SIGTERM)) : screen_.request_close(window);
  EXPECT_EQ(program.exited(hang_bound), 0);
  EXPECT_EQ(program.stderr_text(), "");
}

struct QuitCase {
  const char *what;
  void (*ask)(Screen &, Program &, Window);
  bool by_signal = false;  // a POSIX signal, which only this build's own program takes as a close request
};

class QuitRequest : public EndToEnd, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(QuitRequest, EndsItWithZero) {
  if (GetParam().by_signal && !subject.native) {
    GTEST_SKIP() << "a POSIX signal reaches only this build's own program";
  }
  Program program(subject.home);
  const Window window = screen_.window_of(program.pid(), hang_bound);
  ASSERT_NE(window, 0u) << program.stderr_text();
  GetParam().ask(screen_, program, window);
  EXPECT_EQ(program.exited(hang_bound), 0);
  EXPECT_EQ(program.stderr_text(), "");
}

INSTANTIATE_TEST_SUITE_P(Everywhere, QuitRequest,
                         ::testing::Values(QuitCase{"Escape typed",
                                                    [](Screen &, Program &, Window window) {
                                                      ASSERT_EQ(type_keys(window, "Escape"), 0);
                                                    }},
                                           QuitCase{"the close button",
                                                    [](Screen &screen, Program &, Window window) {
                                                      screen.request_close(window);
                                                    }}),
                         NamedByWhat());
INSTANTIATE_TEST_SUITE_P(
    OnLinux, QuitRequest,
    ::testing::Values(
        QuitCase{"SIGTERM", [](Screen &, Program &program, Window) { kill(program.pid(), SIGTERM); }, true},
        QuitCase{"Ctrl-C", [](Screen &, Program &program, Window) { kill(program.pid(), SIGINT); }, true}),
    NamedByWhat());

TEST_F(EndToEnd, OtherKeysDoNothing) {
  Program program(subject.home);
  const Window window = screen_.window_of(program.pid(), hang_bound);
  ASSERT_NE(window, 0u) << program.stderr_text();
  ASSERT_EQ(type_keys(window, "space q Return BackSpace"), 0);
  // The program reads one queued event a poll and answers a ping at each
  // poll: pings answered one after another, more than the events the keys
  // made, mean it has dispatched them all and gone on.
  for (int ping = 1; ping <= 32; ++ping) {
    ASSERT_TRUE(screen_.answers_ping(window, program)) << "ping " << ping << ": ended on another key";
  }
  ASSERT_FALSE(program.exited(0ms)) << "ended on another key";
  ASSERT_EQ(type_keys(window, "Escape"), 0);
  EXPECT_EQ(program.exited(hang_bound), 0);
  EXPECT_EQ(program.stderr_text(), "");
}

// A working folder laid out for one start-up case.
class Folder {
 public:
  Folder()
      : path_(fs::temp_directory_path() /
              ("main_windows-" + std::to_string(getpid()) + "-" + std::to_string(next_++))) {
    fs::create_directories(path_);
  }
  ~Folder() { fs::remove_all(path_); }
  Folder(const Folder &) = delete;
  Folder &operator=(const Folder &) = delete;
  const fs::path &path() const { return path_; }
  void copy(const char *name) {
    fs::create_directories(path_ / "data");
    fs::copy_file(fs::path(MW_SOURCE_DIR) / "data" / name, path_ / "data" / name);
  }
  void write(const char *name, const std::string &bytes) {
    fs::create_directories(path_ / "data");
    std::ofstream(path_ / "data" / name, std::ios::binary) << bytes;
  }
  void make_fifo(const char *name) {
    fs::create_directories(path_ / "data");
    mkfifo((path_ / "data" / name).c_str(), 0644);
  }
  void make_folder(const char *name) { fs::create_directories(path_ / "data" / name); }

 private:
  static inline int next_ = 0;
  fs::path path_;
};

std::string be32(uint32_t v) {
  return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                     static_cast<char>(v)};
}

// A PNG chunk: its length, its name and data, and their checksum.
std::string png_chunk(const std::string &name, const std::string &data) {
  return be32(static_cast<uint32_t>(data.size())) + name + data +
         be32(SDL_crc32(0, (name + data).data(), name.size() + data.size()));
}

// A PNG file whose header declares W by H pixels of 8-bit RGBA, every chunk
// whole, but whose picture data is an empty zlib stream: all that a size
// check before decoding may read is right, and the picture is never there.
std::string png_header(uint32_t w, uint32_t h) {
  const std::string empty_zlib("\x78\x01\x01\x00\x00\xff\xff\x00\x00\x00\x01", 11);
  return "\x89PNG\r\n\x1a\n" + png_chunk("IHDR", be32(w) + be32(h) + std::string("\x08\x06\x00\x00\x00", 5)) +
         png_chunk("IDAT", empty_zlib) + png_chunk("IEND", "");
}

std::string file_bytes(const fs::path &path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// The project's logo: signature, IHDR, IDAT, IEND.
std::string logo_bytes() { return file_bytes(fs::path(MW_SOURCE_DIR) / "data" / logo_file); }

uint32_t be32_at(const std::string &bytes, std::size_t at) {
  uint32_t v = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    v = v << 8 | static_cast<unsigned char>(bytes[i]);
  }
  return v;
}

// Where the logo's chunk name begins (its length), and where it ends (after its checksum).
std::size_t chunk_start(const std::string &logo, const std::string &name) { return logo.find(name) - 4; }
std::size_t chunk_end(const std::string &logo, const std::string &name) {
  return chunk_start(logo, name) + 12 + be32_at(logo, chunk_start(logo, name));
}

// The logo cut in the middle of its chunk name.
std::string logo_cut_inside(const std::string &name) {
  const std::string logo = logo_bytes();
  return logo.substr(0, (chunk_start(logo, name) + chunk_end(logo, name)) / 2);
}

// The logo with the checksum of its chunk name one off.
std::string logo_with_bad_checksum(const std::string &name) {
  std::string logo = logo_bytes();
  char &last = logo[chunk_end(logo, name) - 1];
  last = static_cast<char>(last + 1);
  return logo;
}

// The logo with chunk added after its image data.
std::string logo_with_chunk_after_its_data(const std::string &chunk) {
  std::string logo = logo_bytes();
  return logo.insert(chunk_start(logo, "IEND"), chunk);
}

// The logo with chunk added after its header.
std::string logo_with_chunk(const std::string &chunk) {
  std::string logo = logo_bytes();
  return logo.insert(chunk_start(logo, "IDAT"), chunk);
}

// The logo with chunk added before its header.
std::string logo_with_chunk_first(const std::string &chunk) { return logo_bytes().insert(8, chunk); }

// The logo without its chunk name.
std::string logo_without(const std::string &name) {
  std::string logo = logo_bytes();
  return logo.erase(chunk_start(logo, name), chunk_end(logo, name) - chunk_start(logo, name));
}

// The project's font, or its first keep bytes.
std::string font_bytes(std::size_t keep = std::string::npos) {
  std::ifstream file(fs::path(MW_SOURCE_DIR) / "data" / font_file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {}).substr(0, keep);
}

// The project's font whose first table, by its directory, is length bytes at
// offset: their sum wraps around in 32 bits to an end within the file.
std::string font_with_wrapping_table() {
  std::string bytes = font_bytes();
  bytes.replace(12 + 8, 8, be32(0xFFFFFF00) + be32(0x200));
  return bytes;
}

// The project's font with the record of its table tag changed: laid at
// offset, or length bytes long, where these are given.
std::string font_with_table(const std::string &tag, std::optional<uint32_t> offset,
                            std::optional<uint32_t> length) {
  std::string bytes = font_bytes();
  const std::size_t record = bytes.find(tag);
  if (offset) {
    bytes.replace(record + 8, 4, be32(*offset));
  }
  if (length) {
    bytes.replace(record + 12, 4, be32(*length));
  }
  return bytes;
}

// Where the project's font lays its table tag.
uint32_t font_table_offset(const std::string &tag) {
  const std::string bytes = font_bytes();
  return be32_at(bytes, bytes.find(tag) + 8);
}

// The project's font as a collection of one font: the collection's header,
// then the font, each of its tables' offsets moved on by that header's size.
std::string font_as_collection() {
  constexpr uint32_t header_bytes = 16;
  std::string font = font_bytes();
  const uint32_t tables = be32_at(font, 4) >> 16;
  for (std::size_t record = 12; record < 12 + 16 * std::size_t{tables}; record += 16) {
    font.replace(record + 8, 4, be32(be32_at(font, record + 8) + header_bytes));
  }
  return "ttcf" + be32(0x00010000) + be32(1) + be32(header_bytes) + font;
}

// A working folder whose font is bytes and whose logo is whole.
void lay_out_font(Folder &folder, const std::string &bytes) {
  folder.write(font_file, bytes);
  folder.copy(logo_file);
}

// A working folder whose logo is bytes and whose font is whole.
void lay_out_logo(Folder &folder, const std::string &bytes) {
  folder.copy(font_file);
  folder.write(logo_file, bytes);
}

struct TextureSize {
  uint32_t w = 0, h = 0;
  std::string text() const { return std::to_string(w) + "x" + std::to_string(h); }
};

const std::string cannot_load_logo = "main_windows: cannot load logo " + subject.data + logo_file + ": ";
constexpr const char *too_large = " is larger than the largest texture, ";

// The largest texture the program's own renderer takes: this build's on this
// display, the Windows program's under Wine. Asked of the program itself, as
// its refusal of a logo declaring the largest size a PNG file can; nothing
// (a size of 0) when it does not refuse it so.
TextureSize programs_largest_texture() {
  static const TextureSize largest = [] {
    constexpr uint32_t png_most = 0x7FFFFFFF;
    Folder folder;
    folder.copy(font_file);
    folder.write(logo_file, png_header(png_most, png_most));
    Program program(folder.path());
    program.exited(hang_bound);
    const std::string said = program.stderr_text();
    const std::string expected = cannot_load_logo + TextureSize{png_most, png_most}.text() + too_large;
    TextureSize size;
    char end = 0;
    if (said.rfind(expected, 0) != 0 ||
        std::sscanf(said.c_str() + expected.size(), "%ux%u%c", &size.w, &size.h, &end) != 3 || end != '\n') {
      ADD_FAILURE() << "the program did not refuse a logo of the largest size a PNG can declare: " << said;
      return TextureSize{};
    }
    return size;
  }();
  return largest;
}

// The largest texture a renderer of this build's SDL takes on this display,
// asked of SDL itself, as "WxH".
std::string sdls_largest_texture() {
  SDL_Init(SDL_INIT_VIDEO);
  SDL_Window *window = nullptr;
  SDL_Renderer *renderer = nullptr;
  SDL_CreateWindowAndRenderer(1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN, &window, &renderer);
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return std::to_string(info.max_texture_width) + "x" + std::to_string(info.max_texture_height);
}

// A logo of W by H opaque pixels of one colour, as a real PNG file written by
// SDL_image: a row as wide as the largest texture compresses to little.
void write_real_png(const Folder &folder, uint32_t w, uint32_t h) {
  SDL_Surface *surface =
      SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(w), static_cast<int>(h), 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(surface, nullptr) << SDL_GetError();
  SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 23, 179, 163, 255));
  fs::create_directories(folder.path() / "data");
  EXPECT_EQ(IMG_SavePNG(surface, (folder.path() / "data" / logo_file).c_str()), 0) << IMG_GetError();
  SDL_FreeSurface(surface);
}

const std::string cannot_open_font = "main_windows: cannot open font " + subject.data + font_file + ": ";
const std::string cut_short = cannot_open_font + "the file is cut short\n";
const std::string quoted_caption = std::string("\"") + caption + "\"";
// Without a display SDL 2 falls back to its offscreen driver, which the
// program will not run on unasked; SDL 3, under sdl2-compat, falls back to
// none and gives its own reason.
// What the program says without a display: SDL 2 falls back to a driver
// that shows nothing, SDL 3 finds no driver at all.
const std::string no_display_found_sdl2 =
    "main_windows: no display found: SDL fell back to its offscreen video driver\n";
const std::string no_display_found_sdl3 = "main_windows: no display found: No available video device\n";
const std::string no_display_found = sdl3_underneath() ? no_display_found_sdl3 : no_display_found_sdl2;

// How the caption's first and second characters read in a refusal, alone
// and in the caption.
const std::string first_letter_of_caption = std::string("\"") + caption[0] + "\" in " + quoted_caption;
const std::string second_letter = std::string("\"") + caption[1] + "\"";
const std::string second_letter_of_caption = second_letter + " in " + quoted_caption;

// A working folder whose font is a real one, installed by Debian's package
// under /usr/share/fonts (scripts/install-deps test, and the package's
// Build-Depends) by the first of its names there, and whose logo is whole.
void lay_out_real_font(Folder &folder, std::initializer_list<const char *> names) {
  for (const char *name : names) {
    if (const fs::path font = fs::path("/usr/share/fonts") / name; fs::exists(font)) {
      lay_out_font(folder, file_bytes(font));
      return;
    }
  }
  FAIL() << *names.begin()
         << " is not installed under /usr/share/fonts: scripts/install-deps test installs it";
}

// A working folder whose font, or logo, is the damaged file of that name,
// made by make_damaged_data.py at build time.
void lay_out_damaged_font(Folder &folder, const char *name) {
  lay_out_font(folder, file_bytes(fs::path(MW_DAMAGED_DATA) / name));
}
void lay_out_damaged_logo(Folder &folder, const char *name) {
  lay_out_logo(folder, file_bytes(fs::path(MW_DAMAGED_DATA) / name));
}

// Makes the file name in folder's data/ a sparse one of its bytes, then a
// hole of hole bytes, then more: gigabytes on the file's size, a few
// kilobytes on the disc.
void write_sparse(Folder &folder, const char *name, const std::string &bytes, std::uint64_t hole,
                  const std::string &more) {
  folder.write(name, bytes);
  const fs::path path = folder.path() / "data" / name;
  fs::resize_file(path, bytes.size() + hole);
  std::ofstream(path, std::ios::binary | std::ios::app) << more;
}

constexpr std::uint64_t two_gib = std::uint64_t{1} << 31;
constexpr uint32_t longest_png_chunk = 0x7FFFFFFF;

// The logo with a text chunk of the longest length a chunk may have after its
// header, its data a hole in the file.
void lay_out_logo_with_a_longest_chunk(Folder &folder) {
  const std::string logo = logo_bytes();
  folder.copy(font_file);
  write_sparse(folder, logo_file, logo.substr(0, 33) + be32(longest_png_chunk) + "tEXt", longest_png_chunk,
               be32(0) + logo.substr(33));
}

// The font with its cmap table moved to a hole of 2 GiB after its end.
void lay_out_font_with_a_2_gib_cmap(Folder &folder) {
  const std::string font = font_bytes();
  folder.copy(logo_file);
  write_sparse(folder, font_file,
               font_with_table("cmap", static_cast<uint32_t>(font.size()), static_cast<uint32_t>(two_gib)),
               two_gib, "");
}

std::string over_the_cap(std::uint64_t size) {
  return "the file has " + std::to_string(size) + " bytes, more than the 16777216 a data file may have\n";
}

struct FailureCase {
  const char *what;
  void (*lay_out)(Folder &);
  std::string said;
  // Not redundant: the cases that leave it out would otherwise be missing an
  // initializer, which g++'s -Wmissing-field-initializers reports.
  Environment env = {};  // NOLINT(readability-redundant-member-init)
  void (*before)() = nullptr;
  // This build's alone: Windows has no FIFOs (Wine shows one as no file at
  // all) and its SDL loads no libGL.
  bool linux_only = false;
  // The line goes on with the largest texture's size, which only the program can tell.
  bool then_largest_texture = false;
  // A real font that the program takes: it starts silently and draws its
  // lines in their colours where they go.
  bool starts_with_its_font = false;
  // The Windows build's libraries take the file and draw the reference
  // frame with it: they decode PNG files without libpng, which checks the
  // image data's own checksum, and lay out text without HarfBuzz, which
  // applies a font's substitutions.
  bool draws_off_linux = false;
  // The line goes on with where the line would end, which follows from the
  // line and the font: past the window's edge (its width, or its height),
  // and before the given coordinate, then ", past the window's <edge>".
  struct EndsPast {
    int edge;
    int before;
  };
  std::optional<EndsPast> then_ends_past = std::nullopt;
  // Or this line, where the font library cannot draw the glyph at all.
  std::string or_said = {};  // NOLINT(readability-redundant-member-init)
};

// Where the caption ends in Terminus's largest size, 16 pixels a character.
int terminus_caption_end() { return caption_x + 16 * static_cast<int>(std::string_view(caption).size()); }

const FailureCase failure_cases[] = {
    {"no data folder here or with the program", [](Folder &) {},
     cannot_open_font + "No such file or directory" + subject.no_data_hint + "\n"},
    {"font missing", [](Folder &f) { f.copy(logo_file); }, cannot_open_font + "No such file or directory\n"},
    // What is wrong is the folder, not the files in it.
    {.what = "data a file",
     .lay_out = [](Folder &f) { std::ofstream(f.path() / "data") << "not a folder\n"; },
     .said = "main_windows: cannot read the data folder " + subject.data + ": not a folder\n"},
    {.what = "data a symbolic link to itself",
     .lay_out = [](Folder &f) { fs::create_directory_symlink("data", f.path() / "data"); },
     .said = "main_windows: cannot read the data folder " + subject.data + ": Too many levels of symbolic links\n",
     .linux_only = true},
    {"font a pipe",
     [](Folder &f) {
       f.make_fifo(font_file);
       f.copy(logo_file);
     },
     cannot_open_font + "not a regular file\n",
     {},
     nullptr,
     true},
    {"font a folder", [](Folder &f) { f.make_folder(font_file); }, cannot_open_font + "not a regular file\n"},
    {"font not a font",
     [](Folder &f) {
       f.write(font_file, "not a font\n");
       f.copy(logo_file);
     },
     cannot_open_font + "Couldn't load font file\n"},
    {"font cut inside its table directory", [](Folder &f) { lay_out_font(f, font_bytes(20)); }, cut_short},
    {"font cut to 1000 bytes", [](Folder &f) { lay_out_font(f, font_bytes(1000)); }, cut_short},
    {"font cut to 4274 bytes", [](Folder &f) { lay_out_font(f, font_bytes(4274)); }, cut_short},
    {"font without its last byte", [](Folder &f) { lay_out_font(f, font_bytes(font_bytes().size() - 1)); },
     cut_short},
    {"font with a table past 4 GiB", [](Folder &f) { lay_out_font(f, font_with_wrapping_table()); },
     cut_short},
    // The font library opens these, and then draws nothing or boxes.
    {.what = "font collection cut short",
     .lay_out = [](Folder &f) { lay_out_font(f, font_as_collection().substr(0, 4000)); },
     .said = cut_short},
    {.what = "font of version 0x00020000 cut short",
     .lay_out = [](Folder &f) { lay_out_font(f, std::string("\0\2\0\0", 4) + font_bytes(4000).substr(4)); },
     .said = cut_short},
    {.what = "font with loca laid over glyf",
     .lay_out = [](Folder &f) { lay_out_font(f, font_with_table("loca", font_table_offset("glyf"), {})); },
     .said = cannot_open_font + "the font cannot load its glyph for " + first_letter_of_caption + "\n"},
    {.what = "font with glyf of length 0",
     .lay_out = [](Folder &f) { lay_out_font(f, font_with_table("glyf", {}, 0)); },
     .said = cannot_open_font + "the font draws nothing for " + first_letter_of_caption + "\n"},
    {.what = "font whose glyphs leave no ink",
     .lay_out = [](Folder &f) { lay_out_damaged_font(f, "font_no_ink.ttf"); },
     .said = cannot_open_font + "the font draws nothing for " + first_letter_of_caption + "\n"},
    {.what = "font whose shaping turns every glyph into the space",
     .lay_out = [](Folder &f) { lay_out_damaged_font(f, "font_shaped_to_space.ttf"); },
     .said = cannot_open_font + "the font draws nothing for " + first_letter_of_caption + "\n",
     .draws_off_linux = true},
    {.what = "font whose colour glyphs are transparent",
     .lay_out = [](Folder &f) { lay_out_damaged_font(f, "font_transparent_colour.ttf"); },
     .said = cannot_open_font + "the font draws nothing for " + first_letter_of_caption + "\n"},
    // Each character is drawn alone, and compared with the font's .notdef box.
    {.what = "font without the caption's letters",
     .lay_out = [](Folder &f) { lay_out_damaged_font(f, "font_without_caption_letters.ttf"); },
     .said = cannot_open_font + "the font has no glyph for " + first_letter_of_caption + "\n"},
    {.what = "font mapping the caption's letters to notdef",
     .lay_out = [](Folder &f) { lay_out_damaged_font(f, "font_caption_letters_as_notdef.ttf"); },
     .said = cannot_open_font + "the font has no glyph for " + first_letter_of_caption + "\n"},
    // As a colour-emoji font: its boxes would also run far out of the window.
    {.what = "font without the caption's letters and with wide boxes",
     .lay_out = [](Folder &f) { lay_out_damaged_font(f, "font_without_letters_wide_boxes.ttf"); },
     .said = cannot_open_font + "the font has no glyph for " + first_letter_of_caption + "\n"},
    {.what = "font whose shaping turns every glyph into notdef",
     .lay_out = [](Folder &f) { lay_out_damaged_font(f, "font_shaped_to_notdef.ttf"); },
     .said = cannot_open_font + "the font has no glyph for " + first_letter_of_caption + "\n",
     .draws_off_linux = true},
    {.what = "font whose caption letters but the first are blank",
     .lay_out = [](Folder &f) { lay_out_damaged_font(f, "font_caption_partly_blank.ttf"); },
     .said = cannot_open_font + "the font draws nothing for " + second_letter_of_caption + "\n"},
    {.what = "font whose digits are blank",
     .lay_out = [](Folder &f) { lay_out_damaged_font(f, "font_blank_digits.ttf"); },
     .said = cannot_open_font + "the font draws nothing for \"0\" in \"FPS:0123456789\"\n"},
    {.what = "font without the colon and the digits",
     .lay_out = [](Folder &f) { lay_out_damaged_font(f, "font_without_colon_and_digits.ttf"); },
     .said = cannot_open_font + "the font has no glyph for \":\" in \"FPS:0123456789\"\n"},
    {.what = "font whose hinting program fails",
     .lay_out = [](Folder &f) { lay_out_damaged_font(f, "font_failing_hinting.ttf"); },
     .said = cannot_open_font + "the font's hinting program fails on " + first_letter_of_caption + "\n"},
    // Only HarfBuzz applies GPOS; every layout reads the old kern table.
    {.what = "font whose GPOS kerning piles the glyphs on one spot",
     .lay_out = [](Folder &f) { lay_out_damaged_font(f, "font_kerned_onto_one_spot.ttf"); },
     .said = cannot_open_font + "the font piles up " + quoted_caption + ": " + second_letter +
             " ends no further right than what is before it\n",
     .draws_off_linux = true},
    {.what = "font whose kern table piles the glyphs on one spot",
     .lay_out = [](Folder &f) { lay_out_damaged_font(f, "font_kern_table_onto_one_spot.ttf"); },
     .said = cannot_open_font + "the font piles up " + quoted_caption + ": " + second_letter +
             " ends no further right than what is before it\n"},
    // The line at its place: the caption from its x to the window's right
    // edge, and down from its y to the bottom; once bounded by twice the window.
    {.what = "font whose spaces end the caption a little past the window",
     .lay_out = [](Folder &f) { lay_out_damaged_font(f, "font_wide_spaces.ttf"); },
     .said = cannot_open_font + quoted_caption + " would end at x = ",
     .then_ends_past = FailureCase::EndsPast{window_width, 2 * window_width}},
    // Where the ink ends depends on how the font library measures it; Debian
    // testing's cannot draw such a glyph at all.
    {.what = "font whose outlines are 15000 units wide",
     .lay_out = [](Folder &f) { lay_out_damaged_font(f, "font_wide_outlines.ttf"); },
     .said = cannot_open_font + quoted_caption + " would end at x = ",
     .then_ends_past = FailureCase::EndsPast{window_width, INT32_MAX},
     .or_said = cannot_open_font + "\"" + caption[0] + "\" cannot be drawn: Couldn't find glyph\n"},
    {.what = "font whose lines run off the window's bottom",
     .lay_out = [](Folder &f) { lay_out_damaged_font(f, "font_tall_lines.ttf"); },
     .said = cannot_open_font + quoted_caption + " would end at y = ",
     .then_ends_past = FailureCase::EndsPast{window_height, caption_y + window_height}},
    {.what = "font whose every advance is 65535",
     .lay_out = [](Folder &f) { lay_out_damaged_font(f, "font_widest_advances.ttf"); },
     .said = cannot_open_font + quoted_caption + " would end at x = ",
     .then_ends_past = FailureCase::EndsPast{window_width, INT32_MAX}},
    {.what = "font of 16 units to the em",
     .lay_out = [](Folder &f) { lay_out_damaged_font(f, "font_tiny_em.ttf"); },
     .said = cannot_open_font + quoted_caption + " would end at x = ",
     .then_ends_past = FailureCase::EndsPast{window_width, INT32_MAX}},
    // Real fonts, from Debian's packages: each is taken, or refused for what
    // it would draw wrong.
    {.what = "DejaVu Sans",
     .lay_out = [](Folder &f) { lay_out_real_font(f, {"truetype/dejavu/DejaVuSans.ttf"}); },
     .said = "",
     .starts_with_its_font = true},
    {.what = "Liberation Serif",
     .lay_out = [](Folder &f) { lay_out_real_font(f, {"truetype/liberation/LiberationSerif-Regular.ttf"}); },
     .said = "",
     .starts_with_its_font = true},
    {.what = "Noto Sans Mono",
     .lay_out = [](Folder &f) { lay_out_real_font(f, {"truetype/noto/NotoSansMono-Regular.ttf"}); },
     .said = "",
     .starts_with_its_font = true},
    // Bitmap-only: the font library takes its largest size, 16 by 32 pixels,
    // for any size asked of it, and the caption would be cut at the edge.
    // Debian 12 and 13 ship its sizes in one file, later releases a file a size.
    {.what = "Terminus, bitmap-only",
     .lay_out =
         [](Folder &f) {
           lay_out_real_font(f, {"opentype/terminus/terminus-normal.otb", "opentype/terminus/ter-u32n_unicode.otb"});
         },
     .said = terminus_caption_end() > window_width ? cannot_open_font + quoted_caption + " would end at x = " +
                                                         std::to_string(terminus_caption_end()) +
                                                         ", past the window's " + std::to_string(window_width) + "\n"
                                                   : "",
     .starts_with_its_font = terminus_caption_end() <= window_width},
    {.what = "font a WOFF file inflating to 20 MiB",
     .lay_out = [](Folder &f) { lay_out_damaged_font(f, "font_inflating.woff"); },
     // Inflated, it is the font with one more table: its record and its 20 MiB of zeros.
     .said = cannot_open_font + "the font would have " +
             std::to_string(font_bytes().size() + 16 + std::size_t{20} * 1024 * 1024) +
             " bytes once inflated, more than the 16777216 a data file may have\n"},
    // FreeType inflates it, then refuses it for its missing header table.
    {.what = "font a WOFF file without a head table",
     .lay_out = [](Folder &f) { lay_out_damaged_font(f, "font_woff_without_head.woff"); },
     .said = cannot_open_font + "Couldn't load font file\n"},
    {.what = "font a sparse file with a cmap of 2 GiB",
     .lay_out = lay_out_font_with_a_2_gib_cmap,
     .said = cannot_open_font + over_the_cap(font_bytes().size() + two_gib)},
    {"logo missing", [](Folder &f) { f.copy(font_file); }, cannot_load_logo + "No such file or directory\n"},
    {"logo a pipe",
     [](Folder &f) {
       f.copy(font_file);
       f.make_fifo(logo_file);
     },
     cannot_load_logo + "not a regular file\n",
     {},
     nullptr,
     true},
    {"logo not a picture",
     [](Folder &f) {
       f.copy(font_file);
       f.write(logo_file, "not a picture\n");
     },
     cannot_load_logo + "not a PNG file\n"},
    // libpng loops for ever on a chunk that runs past the end of the file.
    {.what = "logo cut short just after a small chunk's start",
     .lay_out = [](Folder &f) { lay_out_logo(f, logo_bytes().substr(0, 33) + be32(4) + "gAMA"); },
     .said = cannot_load_logo + "the file is cut short\n"},
    {.what = "logo cut inside IHDR",
     .lay_out = [](Folder &f) { lay_out_logo(f, logo_cut_inside("IHDR")); },
     .said = cannot_load_logo + "the file is cut short\n"},
    {.what = "logo cut inside IDAT",
     .lay_out = [](Folder &f) { lay_out_logo(f, logo_cut_inside("IDAT")); },
     .said = cannot_load_logo + "the file is cut short\n"},
    {.what = "logo cut inside IEND",
     .lay_out = [](Folder &f) { lay_out_logo(f, logo_cut_inside("IEND")); },
     .said = cannot_load_logo + "the file is cut short\n"},
    {.what = "logo with a bad checksum in IHDR",
     .lay_out = [](Folder &f) { lay_out_logo(f, logo_with_bad_checksum("IHDR")); },
     .said = cannot_load_logo + "chunk IHDR is damaged\n"},
    // libpng only warns of it, on stderr, and the program would start.
    {.what = "logo with a bad checksum in an ancillary chunk",
     .lay_out =
         [](Folder &f) {
           std::string text = png_chunk("tEXt", std::string("Comment\0damaged", 15));
           text.back() = static_cast<char>(text.back() + 1);
           lay_out_logo(f, logo_with_chunk(text));
         },
     .said = cannot_load_logo + "chunk tEXt is damaged\n"},
    {.what = "logo whose image data has a wrong Adler-32",
     .lay_out = [](Folder &f) { lay_out_damaged_logo(f, "logo_wrong_adler.png"); },
     .said = cannot_load_logo + "libpng: IDAT: incorrect data check\n",
     .draws_off_linux = true},
    {.what = "logo of bit depth 3",
     .lay_out = [](Folder &f) { lay_out_damaged_logo(f, "logo_bad_header_fields.png"); },
     .said = cannot_load_logo + "chunk IHDR is damaged\n"},
    {.what = "logo whose first chunk is not IHDR",
     .lay_out = [](Folder &f) { lay_out_logo(f, logo_with_chunk_first(png_chunk("tEXt", "Comment"))); },
     .said = cannot_load_logo + "chunk IHDR is not first\n"},
    {.what = "logo with a chunk whose name is not letters",
     .lay_out = [](Folder &f) { lay_out_logo(f, logo_with_chunk(png_chunk("t3Xt", "Comment"))); },
     .said = cannot_load_logo + "a chunk's name is damaged\n"},
    {.what = "logo without image data",
     .lay_out = [](Folder &f) { lay_out_logo(f, logo_without("IDAT")); },
     .said = cannot_load_logo + "there is no image data\n"},
    {.what = "logo with a second IHDR",
     .lay_out = [](Folder &f) { lay_out_logo(f, logo_with_chunk(logo_bytes().substr(8, 25))); },
     .said = cannot_load_logo + "chunk IHDR comes twice\n"},
    // libpng refuses one before the image data and reads nothing after it.
    {.what = "logo with an unknown critical chunk before its image data",
     .lay_out = [](Folder &f) { lay_out_logo(f, logo_with_chunk(png_chunk("QUUX", "what"))); },
     .said = cannot_load_logo + "chunk QUUX is unknown and marked critical\n"},
    {.what = "logo with an unknown critical chunk after its image data",
     .lay_out = [](Folder &f) { lay_out_logo(f, logo_with_chunk_after_its_data(png_chunk("QUUX", "what"))); },
     .said = cannot_load_logo + "chunk QUUX is unknown and marked critical\n"},
    // Each decodes whole, and would draw no logo at all.
    {.what = "logo of RGBA pixels of alpha 0",
     .lay_out = [](Folder &f) { lay_out_damaged_logo(f, "logo_transparent_rgba.png"); },
     .said = cannot_load_logo + "the logo has no visible pixel\n"},
    {.what = "logo of grey and alpha pixels of alpha 0",
     .lay_out = [](Folder &f) { lay_out_damaged_logo(f, "logo_transparent_grey_alpha.png"); },
     .said = cannot_load_logo + "the logo has no visible pixel\n"},
    {.what = "logo of a palette whose one colour is transparent",
     .lay_out = [](Folder &f) { lay_out_damaged_logo(f, "logo_transparent_palette.png"); },
     .said = cannot_load_logo + "the logo has no visible pixel\n"},
    {.what = "logo a sparse file with a chunk of 2 GiB",
     .lay_out = lay_out_logo_with_a_longest_chunk,
     .said = cannot_load_logo + over_the_cap(logo_bytes().size() + 12 + longest_png_chunk)},
    // The image library decodes these by their content, whatever their name
    // says, and would spend gigabytes on them, or crash.
    {.what = "logo a JPEG file",
     .lay_out =
         [](Folder &f) {
           // Start of image, then a frame of 65000x65000 in three components, then its end.
           constexpr char jpeg[] =
               "\xFF\xD8\xFF\xC0\x00\x11\x08\xFD\xE8\xFD\xE8\x03"
               "\x01\x22\x00\x02\x11\x01\x03\x11\x01\xFF\xD9";
           lay_out_logo(f, std::string(jpeg, sizeof jpeg - 1));
         },
     .said = cannot_load_logo + "not a PNG file\n"},
    {.what = "logo an SVG file",
     .lay_out =
         [](Folder &f) {
           lay_out_logo(f, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30000\" height=\"30000\"/>\n");
         },
     .said = cannot_load_logo + "not a PNG file\n"},
    {.what = "logo of 65536x65536",
     .lay_out =
         [](Folder &f) {
           f.copy(font_file);
           f.write(logo_file, png_header(65536, 65536));
         },
     .said = cannot_load_logo + "65536x65536 is larger than the largest texture, ",
     .then_largest_texture = true},
    // SDL_Init fails on it too, and the window only for that same reason.
    {"no such video driver",
     [](Folder &) {},
     "main_windows: cannot create the window and its renderer: bogus not available\n",
     {{"SDL_VIDEODRIVER", "bogus"}}},
    // SDL_Init fails on the sound, the window on the missing libGL: the one to fix first.
    {"no libGL after no sound",
     [](Folder &) {},
     "main_windows: cannot create the window and its renderer: Failed loading /no/such/libGL.so.1: "
     "/no/such/libGL.so.1: cannot open shared object file: No such file or directory "
     "(after SDL_Init failed: Audio target 'no-such-driver' not available)\n",
     {{"SDL_AUDIODRIVER", "no-such-driver"}, {"SDL_OPENGL_LIBRARY", "/no/such/libGL.so.1"}},
     nullptr,
     true},
    // The Wayland client library, which SDL tries next, would complain of
    // the missing runtime folder first.
    {"no display and no XDG_RUNTIME_DIR",
     [](Folder &) {},
     no_display_found,
     {{"DISPLAY", std::nullopt},
      {"WAYLAND_DISPLAY", std::nullopt},
      {"SDL_VIDEODRIVER", std::nullopt},
      {"XDG_RUNTIME_DIR", std::nullopt}},
     nullptr,
     true},
    // Its line goes nowhere, and nothing it or the libraries open takes stderr's place.
    {"stderr closed", [](Folder &f) { f.copy(logo_file); }, "", {}, [] { close(STDERR_FILENO); }},
};

// Started in folder, the program shows the reference frame, ends with 0 on
// Escape, and has printed nothing.
void expect_it_starts_silently_with_the_reference_frame(Screen &screen, const Folder &folder) {
  const Pixels want = reference_frame(8);
  ASSERT_FALSE(want.empty()) << SDL_GetError();
  Program program(folder.path());
  const Window window = screen.window_of(program.pid(), hang_bound);
  ASSERT_NE(window, 0u) << program.stderr_text();
  // The first frame may not be presented yet when the window shows.
  FrameCheck check = check_frame(screen.pixels_of(window), want);
  for (auto until = std::chrono::steady_clock::now() + hang_bound;
       !check.matches() && std::chrono::steady_clock::now() < until;) {
    std::this_thread::sleep_for(100ms);
    check = check_frame(screen.pixels_of(window), want);
  }
  EXPECT_EQ(check.wrong, 0);
  EXPECT_GT(check.magenta_digits, 0);
  ASSERT_EQ(type_keys(window, "Escape"), 0);
  EXPECT_EQ(program.exited(hang_bound), 0);
  EXPECT_EQ(program.stderr_text(), "");
}

std::vector<FailureCase> failure_cases_where(bool linux_only) {
  std::vector<FailureCase> picked;
  std::copy_if(std::begin(failure_cases), std::end(failure_cases), std::back_inserter(picked),
               [linux_only](const FailureCase &c) { return c.linux_only == linux_only; });
  return picked;
}

// Whether text is start, then a coordinate past the window's edge and before
// before, then ", past the window's <edge>".
bool says_it_ends_past(const std::string &text, const std::string &start, FailureCase::EndsPast past) {
  const std::string end = ", past the window's " + std::to_string(past.edge) + "\n";
  if (!text.starts_with(start) || !text.ends_with(end) || text.size() <= start.size() + end.size()) {
    return false;
  }
  const std::string at = text.substr(start.size(), text.size() - start.size() - end.size());
  return at.find_first_not_of("0123456789") == std::string::npos && at.size() < 12 &&
         std::stoll(at) > past.edge && std::stoll(at) < past.before;
}

// Started in folder with a font other than the project's, the program shows
// its window, draws the caption in red and the read-out in magenta each at
// its place, ends with 0 on Escape, and has printed nothing.
void expect_it_starts_silently_with_its_font(Screen &screen, const Folder &folder) {
  Program program(folder.path());
  const Window window = screen.window_of(program.pid(), hang_bound);
  ASSERT_NE(window, 0u) << program.stderr_text();
  const auto shows = [](const Pixels &shown, SDL_Rect where, Uint32 colour) {
    for (int y = where.y; y < where.y + where.h; ++y) {
      for (int x = where.x; x < where.x + where.w; ++x) {
        if (pixel_at(shown, x, y) == colour) {
          return true;
        }
      }
    }
    return false;
  };
  constexpr Uint32 shown_caption_colour =
      0xFF000000u | Uint32{caption_r} << 16 | Uint32{caption_g} << 8 | Uint32{caption_b};
  const SDL_Rect caption_room{caption_x, caption_y, window_width - caption_x, window_height - caption_y};
  const SDL_Rect readout_room{readout_x, readout_y, window_width - readout_x, caption_y - readout_y};
  Pixels shown = screen.pixels_of(window);
  for (auto until = std::chrono::steady_clock::now() + hang_bound;
       std::chrono::steady_clock::now() < until &&
       !(shown.size() == std::size_t{window_width} * window_height &&
         shows(shown, caption_room, shown_caption_colour) &&
         shows(shown, readout_room, shown_readout_colour));
       shown = screen.pixels_of(window)) {
    std::this_thread::sleep_for(100ms);
  }
  // One screenshot for each font, beside the program's own, to look at.
  const fs::path shot = subject.screenshot.parent_path() /
                        (case_name(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".png");
  save_png(shown, shot.c_str());
  ASSERT_EQ(shown.size(), std::size_t{window_width} * window_height);
  EXPECT_TRUE(shows(shown, caption_room, shown_caption_colour)) << "no caption: see " << shot;
  EXPECT_TRUE(shows(shown, readout_room, shown_readout_colour)) << "no read-out: see " << shot;
  ASSERT_EQ(type_keys(window, "Escape"), 0);
  EXPECT_EQ(program.exited(hang_bound), 0);
  EXPECT_EQ(program.stderr_text(), "");
}

class StartUpFailure : public EndToEnd, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StartUpFailure, SaysWhatFailedAndEndsWithOne) {
  const FailureCase &c = GetParam();
  if (c.linux_only && !subject.native) {
    GTEST_SKIP() << "this build's own";
  }
  const std::string said =
      c.then_largest_texture ? c.said + programs_largest_texture().text() + "\n" : c.said;
  Folder folder;
  c.lay_out(folder);
  if (c.draws_off_linux && !subject.native) {
    expect_it_starts_silently_with_the_reference_frame(screen_, folder);
    return;
  }
  if (c.starts_with_its_font) {
    expect_it_starts_silently_with_its_font(screen_, folder);
    return;
  }
  Program program(folder.path(), c.env, c.before);
  EXPECT_EQ(program.exited(hang_bound), 1);
  const std::string text = program.stderr_text();
  if (!c.or_said.empty() && text == c.or_said) {
    return;
  }
  if (c.then_ends_past) {
    EXPECT_TRUE(says_it_ends_past(text, said, *c.then_ends_past)) << text;
  } else {
    EXPECT_EQ(text, said);
  }
}

INSTANTIATE_TEST_SUITE_P(Everywhere, StartUpFailure, ::testing::ValuesIn(failure_cases_where(false)),
                         NamedByWhat());
INSTANTIATE_TEST_SUITE_P(OnLinux, StartUpFailure, ::testing::ValuesIn(failure_cases_where(true)),
                         NamedByWhat());

struct VariantCase {
  const char *what;  // the variant, made from data/ by make_data_variants.py at build time
  const char *in_place_of;
};

class ValidVariant : public EndToEnd, public ::testing::WithParamInterface<VariantCase> {};

TEST_P(ValidVariant, StartsAsTheOriginalDoes) {
  Folder folder;
  folder.copy(font_file);
  folder.copy(logo_file);
  fs::copy_file(fs::path(MW_DATA_VARIANTS) / GetParam().what, folder.path() / "data" / GetParam().in_place_of,
                fs::copy_options::overwrite_existing);
  expect_it_starts_silently_with_the_reference_frame(screen_, folder);
}

INSTANTIATE_TEST_SUITE_P(DataFiles, ValidVariant,
                         ::testing::Values(VariantCase{"font.ttc", font_file},
                                           VariantCase{"font.woff", font_file},
                                           VariantCase{"font_signature_past_the_end.ttf", font_file},
                                           VariantCase{"logo_interlaced.png", logo_file},
                                           VariantCase{"logo_16_bit.png", logo_file},
                                           VariantCase{"logo_ancillary_chunks.png", logo_file},
                                           // libpng warns of these, and the program must not pass it on.
                                           VariantCase{"logo_icc_profile_warned_of.png", logo_file},
                                           VariantCase{"logo_gamma_against_srgb.png", logo_file}),
                         NamedByWhat());

// The limit is the renderer's, whatever it is (16384 on Mesa's software GL,
// 32768 on many GPUs): a logo one pixel wider or taller than the largest
// texture is refused before it is decoded, one exactly that wide or tall starts.
TEST_F(EndToEnd, ALogoAsLargeAsTheLargestTextureStartsAndOnePixelMoreIsRefused) {
  const TextureSize largest = programs_largest_texture();
  ASSERT_GT(largest.w, 0u);
  ASSERT_GT(largest.h, 0u);
  if (subject.native) {
    // A limit the program gets wrong would move the boundary with it.
    EXPECT_EQ(largest.text(), sdls_largest_texture());
  }
  for (const TextureSize logo : {TextureSize{largest.w + 1, 1}, TextureSize{1, largest.h + 1}}) {
    SCOPED_TRACE(logo.text());
    Folder folder;
    folder.copy(font_file);
    folder.write(logo_file, png_header(logo.w, logo.h));
    Program program(folder.path());
    EXPECT_EQ(program.exited(hang_bound), 1);
    EXPECT_EQ(program.stderr_text(), cannot_load_logo + logo.text() + too_large + largest.text() + "\n");
  }
  for (const TextureSize logo : {TextureSize{largest.w, 1}, TextureSize{1, largest.h}}) {
    SCOPED_TRACE(logo.text());
    Folder folder;
    folder.copy(font_file);
    write_real_png(folder, logo.w, logo.h);
    Program program(folder.path());
    const Window window = screen_.window_of(program.pid(), hang_bound);
    ASSERT_NE(window, 0u) << program.stderr_text();
    screen_.request_close(window);
    EXPECT_EQ(program.exited(hang_bound), 0);
    EXPECT_EQ(program.stderr_text(), "");
  }
}

// A logo within the largest texture's sides may still have more pixels than
// the program takes: refused by its header, before anything is decoded.
// The largest logo within the largest texture's sides whose pixels the
// program still takes too many of, and what it says of it.
TextureSize logo_of_too_many_pixels() {
  const TextureSize largest = programs_largest_texture();
  return {std::min(largest.w, 16384u), std::min(largest.h, 16384u)};
}
std::string says_too_many_pixels(TextureSize logo) {
  return cannot_load_logo + logo.text() + " is " + std::to_string(std::uint64_t{logo.w} * logo.h) +
         " pixels, more than the 16777216 the logo may have\n";
}

TEST_F(EndToEnd, ALogoOfMorePixelsThanTheProgramTakesIsRefused) {
  const TextureSize logo = logo_of_too_many_pixels();
  ASSERT_GT(std::uint64_t{logo.w} * logo.h, std::uint64_t{16777216})
      << "the largest texture is " << programs_largest_texture().text();
  Folder folder;
  folder.copy(font_file);
  folder.write(logo_file, png_header(logo.w, logo.h));
  Program program(folder.path());
  EXPECT_EQ(program.exited(hang_bound), 1);
  EXPECT_EQ(program.stderr_text(), says_too_many_pixels(logo));
}

// The program as a user gets it, with its data wherever it was put: this
// build installed by cmake --install into a prefix of its own, and laid out
// as the Windows zip is, data/ beside the program; the zip itself under Wine.
struct Installed {
  std::string how;
  std::vector<std::string> command;
};

std::vector<Installed> installed_programs(Folder &prefix, Folder &zip) {
  if (!subject.native) {
    return {{"the program's own folder", subject.command}};
  }
  const std::string install =
      std::string(MW_CMAKE) + " --install " + MW_BINARY_DIR + " --prefix " + prefix.path().string() + " >&2";
  EXPECT_EQ(std::system(install.c_str()), 0);
  zip.copy(font_file);
  zip.copy(logo_file);
  fs::copy_file(MW_PROGRAM, zip.path() / "main_windows");
  return {{"installed", {(prefix.path() / "bin" / "main_windows").string()}},
          {"data beside it", {(zip.path() / "main_windows").string()}}};
}

// A logo of the right size that is not the program's: white all over.
void write_other_logo(Folder &folder) {
  SDL_Surface *white = SDL_CreateRGBSurfaceWithFormat(0, 199, 99, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(white, nullptr) << SDL_GetError();
  SDL_FillRect(white, nullptr, SDL_MapRGBA(white->format, 255, 255, 255, 255));
  folder.write(logo_file, "");
  EXPECT_EQ(IMG_SavePNG(white, (folder.path() / "data" / logo_file).c_str()), 0) << SDL_GetError();
  SDL_FreeSurface(white);
}

TEST_F(EndToEnd, TheInstalledProgramReadsItsOwnDataFromAnyFolderEvenOneWithADataFolder) {
  // Where it starts, a data/ folder that is not its own: it must be passed over.
  const struct {
    const char *what;
    void (*lay_out)(Folder &);
  } folders[] = {
      {"no data folder", [](Folder &) {}},
      {"an empty data folder", [](Folder &f) { fs::create_directories(f.path() / "data"); }},
      {"a data folder of other files", [](Folder &f) { f.write("notes.txt", "not the program's\n"); }},
      {"a data folder with another font and logo",
       [](Folder &f) {
         f.write(font_file, "not a font\n");
         write_other_logo(f);
       }},
  };
  Folder prefix, zip;
  for (const Installed &installed : installed_programs(prefix, zip)) {
    for (const auto &where : folders) {
      SCOPED_TRACE(installed.how + ", started from a folder with " + where.what);
      Folder elsewhere;
      where.lay_out(elsewhere);
      Program program(elsewhere.path(), {}, nullptr, installed.command);
      const Window window = screen_.window_of(program.pid(), hang_bound);
      ASSERT_NE(window, 0u) << program.stderr_text();
      EXPECT_EQ(frame_shown(screen_, window).wrong, 0) << "see " << subject.screenshot;
      ASSERT_EQ(type_keys(window, "Escape"), 0);
      EXPECT_EQ(program.exited(hang_bound), 0);
      EXPECT_EQ(program.stderr_text(), "");
    }
  }
}

// Who runs the program cannot always read its files. Root reads anything, so
// as root the program runs as the unprivileged user "nobody".
void as_nobody() {
  if (geteuid() == 0) {
    const passwd *nobody = getpwnam("nobody");
    if (nobody == nullptr || setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 ||
        setuid(nobody->pw_uid) != 0) {
      _exit(126);
    }
  }
}

TEST_F(EndToEnd, AnUnreadableDataFileSaysPermissionDenied) {
  if (!subject.native) {
    GTEST_SKIP() << "Wine runs a program only as the owner of its prefix";
  }
  Folder folder;
  folder.copy(font_file);
  folder.copy(logo_file);
  // A copy of the program beside its data, started from there: the build
  // tree may lie where "nobody" cannot go, under a home or a private folder.
  fs::copy_file(MW_PROGRAM, folder.path() / "main_windows");
  fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(folder.path() / "data",
                  fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const fs::path font = folder.path() / "data" / font_file;
  fs::permissions(font, fs::perms::none);
  // Asked as the program's user: it must not be able to read the font, and
  // must be able to start the program at all (which then fails on its video
  // driver, before the font); the system's libraries may lie out of its reach.
  const std::vector<std::string> copy{"./main_windows"};
  Program reads(folder.path(), {}, [] {
    as_nobody();
    _exit(access((std::string("data/") + font_file).c_str(), R_OK) != 0 ? 0 : 125);
  });
  if (reads.exited(hang_bound) != 0) {
    GTEST_SKIP() << "no user at hand who cannot read the font";
  }
  Program starts(folder.path(), {{"SDL_VIDEODRIVER", "bogus"}}, as_nobody, copy);
  if (starts.exited(hang_bound) != 1) {
    GTEST_SKIP() << "the unprivileged user cannot start the program here: " << starts.stderr_text();
  }
  // "nobody" has no home for the sound server's client to keep its settings in.
  Program program(folder.path(), {{"SDL_AUDIODRIVER", "dummy"}}, as_nobody, copy);
  EXPECT_EQ(program.exited(hang_bound), 1);
  // The copy reads the data beside it, by its full path.
  EXPECT_EQ(program.stderr_text(),
            "main_windows: cannot open font " + font.string() + ": Permission denied\n");
}

// A desktop session without a display still has its runtime folder.
Environment no_display_environment(const fs::path &runtime) {
  return {{"DISPLAY", std::nullopt},
          {"WAYLAND_DISPLAY", std::nullopt},
          {"SDL_VIDEODRIVER", std::nullopt},
          {"XDG_RUNTIME_DIR", runtime.string()}};
}

TEST_F(EndToEnd, WithoutADisplayItSaysSoAndEndsWithOne) {
  if (!subject.native) {
    GTEST_SKIP() << "the X11 video driver and its fallback are this build's own";
  }
  Folder runtime;
  fs::permissions(runtime.path(), fs::perms::owner_all, fs::perm_options::replace);
  // Also where SDL 2's fallback cannot even make its invisible OpenGL window.
  for (const char *egl : {"", "/no/such/libEGL.so"}) {
    SCOPED_TRACE(egl);
    auto env = no_display_environment(runtime.path());
    if (*egl != '\0') {
      env["SDL_VIDEO_EGL_DRIVER"] = egl;
    }
    Program program(MW_SOURCE_DIR, env);
    EXPECT_EQ(program.exited(hang_bound), 1);
    EXPECT_EQ(program.stderr_text(), no_display_found);
  }
}

// The frames the offscreen driver has saved in folder, as SDL names them
// when asked to (SDL_window<id>-<frame, 8 digits>.bmp), by frame number.
std::map<int, fs::path> saved_frames(const fs::path &folder) {
  std::map<int, fs::path> frames;
  for (const auto &entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    const std::size_t dash = name.rfind('-');
    if (name.starts_with("SDL_window") && name.ends_with(".bmp") && dash != std::string::npos) {
      frames[std::atoi(name.c_str() + dash + 1)] = entry.path();
    }
  }
  return frames;
}

TEST_F(EndToEnd, RunsWithoutADisplayWhenAskedTo) {
  if (!subject.native) {
    GTEST_SKIP() << "the X11 video driver and its fallback are this build's own";
  }
  Folder runtime, folder;
  fs::permissions(runtime.path(), fs::perms::owner_all, fs::perm_options::replace);
  folder.copy(font_file);
  folder.copy(logo_file);
  auto env = no_display_environment(runtime.path());
  env["SDL_VIDEODRIVER"] = "offscreen";
  // SDL's software renderer presents through the window's own surface (not
  // one that SDL would put on a texture of another renderer), which the
  // offscreen driver saves as a picture in the working folder, frame by frame.
  env["SDL_RENDER_DRIVER"] = "software";
  env["SDL_FRAMEBUFFER_ACCELERATION"] = "0";
  env["SDL_VIDEO_OFFSCREEN_SAVE_FRAMES"] = "1";
  Program program(folder.path(), env);
  // The third frame saved: the second is whole.
  for (const auto until = std::chrono::steady_clock::now() + hang_bound;
       saved_frames(folder.path()).size() < 3 && std::chrono::steady_clock::now() < until &&
       !program.exited(0ms);) {
    std::this_thread::sleep_for(10ms);
  }
  // Each frame saved is half a megabyte: the program goes first.
  kill(program.pid(), SIGTERM);
  EXPECT_EQ(program.exited(hang_bound), 0);
  EXPECT_EQ(program.stderr_text(), "");
  const std::map<int, fs::path> frames = saved_frames(folder.path());
  ASSERT_TRUE(frames.contains(2)) << frames.size() << " frames saved";
  const Pixels want = reference_frame(2);
  ASSERT_FALSE(want.empty()) << SDL_GetError();
  const Pixels second = load_frame(frames.at(2).c_str());
  const fs::path shot = fs::path(MW_BINARY_DIR) / "offscreen-frame.png";
  save_png(second, shot.c_str());
  const FrameCheck check = check_frame(second, want);
  EXPECT_EQ(check.wrong, 0) << "see " << shot;
  EXPECT_GT(check.magenta_digits, 0) << "the read-out shows a number";
}

// The failure lines that the README and docs/program.md show, from a code
// block's lines that start with the program's name.
std::vector<std::string> documented_failure_lines() {
  std::vector<std::string> lines;
  for (const char *page : {"README.md", "docs/program.md"}) {
    std::ifstream file(fs::path(MW_SOURCE_DIR) / page);
    for (std::string line; std::getline(file, line);) {
      const std::size_t start = line.find_first_not_of(' ');
      if (start != std::string::npos && start >= 4 && line.compare(start, 14, "main_windows: ") == 0) {
        lines.push_back(line.substr(start) + "\n");
      }
    }
  }
  return lines;
}

// What the program says for a row of the table, as the row's test reads it:
// measured where the row only knows how the line starts.
std::string line_of_row(const FailureCase &c) {
  if (c.then_largest_texture) {
    return c.said + programs_largest_texture().text() + "\n";
  }
  if (!c.then_ends_past) {
    return c.said;
  }
  Folder folder;
  c.lay_out(folder);
  Program program(folder.path(), c.env, c.before);
  program.exited(hang_bound);
  return program.stderr_text();
}

// A pattern of line in which what follows from src/look.hpp may be another
// value: the caption and its characters, the data files' names, the window's
// sides and where a line would end. The docs' examples were written for one
// look and stay true of another; any other word or number must be the same.
std::string as_literal(const std::string &text) {
  return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

std::regex shape_of(const std::string &line) {
  static const std::vector<std::pair<std::regex, std::string>> looks = {
      {std::regex(as_literal(quoted_caption)), "@caption@"},
      {std::regex("\"[^\"]\" in "), "@character@"},
      {std::regex(as_literal(font_file)), "@name@"},
      {std::regex(as_literal(logo_file)), "@name@"},
      {std::regex("(at [xy] = |the window's )[0-9]+"), "$1@number@"}};
  const std::vector<std::pair<std::string, std::string>> patterns = {{"@caption@", "\"[^\"]+\""},
                                                                     {"@character@", "\"[^\"]\" in "},
                                                                     {"@name@", "[^ /:]+"},
                                                                     {"@number@", "[0-9]+"}};
  std::string marked = line;
  for (const auto &[value, mark] : looks) {
    marked = std::regex_replace(marked, value, mark);
  }
  std::string pattern = as_literal(marked);
  for (const auto &[mark, any] : patterns) {
    for (std::size_t at = 0; (at = pattern.find(mark, at)) != std::string::npos; at += any.size()) {
      pattern.replace(at, mark.size(), any);
    }
  }
  return std::regex(pattern);
}

// Every failure line the docs show is one that a test has the program give:
// the table's rows and the lines the other tests check, by the program in
// its build folder (an installed copy names its data by the full path).
TEST(Docs, ShowOnlyFailureLinesTheProgramGives) {
  if (!subject.native) {
    GTEST_SKIP() << "the docs show this build's lines";
  }
  std::vector<std::string> given = {cannot_open_font + "Permission denied\n", no_display_found_sdl2,
                                    no_display_found_sdl3, says_too_many_pixels(logo_of_too_many_pixels())};
  for (const FailureCase &c : failure_cases) {
    if (!c.starts_with_its_font) {
      given.push_back(line_of_row(c));
    }
  }
  std::vector<std::regex> shapes;
  std::transform(given.begin(), given.end(), std::back_inserter(shapes), shape_of);
  const std::vector<std::string> shown = documented_failure_lines();
  EXPECT_GE(shown.size(), 10u) << "the docs' failure lines were not found";
  for (const std::string &line : shown) {
    EXPECT_TRUE(std::any_of(shapes.begin(), shapes.end(),
                            [&line](const std::regex &shape) { return std::regex_match(line, shape); }))
        << "no test gives: " << line;
  }
}

}  // namespace
