// The built program, run as a user runs it, in a real window on a virtual X
// display: what it shows, how it ends, and what it says when it cannot start.
//
// Another build of it can be put through the same checks: MW_E2E_PROGRAM
// names it, MW_E2E_LAUNCHER what runs it (say wine, for the Windows build),
// MW_E2E_PATIENCE how many times longer it may take to start and to end, and
// MW_E2E_SCREENSHOT where its screenshot goes. It runs from its own folder,
// which holds its data/, and only the checks that make sense off Linux apply.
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
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "SDL_image.h"
#include "app.hpp"
#include "drawing.hpp"
#include "frame_pixels.hpp"
#include "frame_timing.hpp"

// Last: Xlib defines macros such as None and Bool that clash with the rest.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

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
};

Subject SUBJECT_FROM_ENVIRONMENT() {
  const char *program = std::getenv("MW_E2E_PROGRAM");
  if (program == nullptr) {
    return {{MW_PROGRAM}, MW_SOURCE_DIR, fs::path(MW_BINARY_DIR) / "screenshot.png"};
  }
  const char *launcher = std::getenv("MW_E2E_LAUNCHER");
  const char *patience = std::getenv("MW_E2E_PATIENCE");
  const char *screenshot = std::getenv("MW_E2E_SCREENSHOT");
  Subject subject{{},
                  fs::absolute(program).parent_path(),
                  screenshot ? screenshot : "screenshot.png",
                  patience ? std::max(1, std::atoi(patience)) : 1,
                  false};
  if (launcher != nullptr) {
    subject.command.emplace_back(launcher);
  }
  subject.command.emplace_back(fs::absolute(program).string());
  return subject;
}

const Subject SUBJECT = SUBJECT_FROM_ENVIRONMENT();

// How long the program may take to start or to end: two seconds, longer
// under the sanitizers, which slow every allocation and check for leaks at exit.
const std::chrono::milliseconds PROMPTLY = 2s * MW_PATIENCE * SUBJECT.patience;
const std::chrono::milliseconds WINDOW_SHOWS = 5s * MW_PATIENCE * SUBJECT.patience;
// A start-up that fails owes its line within two seconds, four under the sanitizers.
const std::chrono::milliseconds FAILS_PROMPTLY = (MW_PATIENCE > 1 ? 4s : 2s) * SUBJECT.patience;

using Environment = std::map<std::string, std::optional<std::string>>;

// The program running in a child process, its stderr on a pipe. BEFORE runs
// in the child, in the program's folder, just before COMMAND starts.
class Program {
 public:
  explicit Program(const fs::path &dir, const Environment &env = {}, void (*before)() = nullptr,
                   const std::vector<std::string> &command = SUBJECT.command) {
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

  // The exit status once the program has ended by itself within the time, -1 for a signal.
  std::optional<int> EXITED(std::chrono::milliseconds within) {
    const auto until = std::chrono::steady_clock::now() + within;
    while (!status_ && std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      } else {
        std::this_thread::sleep_for(10ms);
      }
    }
    return status_;
  }

  std::string STDERR() {
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(stderr_, buffer, sizeof buffer)) > 0) {
      text.append(buffer, static_cast<size_t>(n));
    }
    // Windows ends its lines with CR LF.
    if (!SUBJECT.native) {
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
class Screen {
 public:
  Screen() : display_(XOpenDisplay(nullptr)) {
    // Windows come and go while the tree is searched (SDL makes a short-lived
    // one while it sets up OpenGL); asking after a gone one is no error here.
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
  }
  ~Screen() {
    if (display_ != nullptr) {
      XCloseDisplay(display_);
    }
  }
  Screen(const Screen &) = delete;
  Screen &operator=(const Screen &) = delete;

  bool OPEN() const { return display_ != nullptr; }

  // The mapped window that the process PID put up, or 0 when none shows within the time.
  Window WINDOW_OF(pid_t pid, std::chrono::milliseconds within) {
    const Atom wm_pid = XInternAtom(display_, "_NET_WM_PID", False);
    const auto until = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < until) {
      Window root = 0, parent = 0, *children = nullptr;
      unsigned count = 0;
      XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count);
      Window found = 0;
      for (unsigned i = 0; i < count && found == 0; ++i) {
        if (PID_OF(children[i], wm_pid) == pid && VIEWABLE(children[i])) {
          found = children[i];
        }
      }
      XFree(children);
      if (found != 0) {
        return found;
      }
      std::this_thread::sleep_for(20ms);
    }
    return 0;
  }

  // The window's width and height, as "WxH".
  std::string SIZE(Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window, &attributes);
    return std::to_string(attributes.width) + "x" + std::to_string(attributes.height);
  }

  // The window's pixels, one ARGB value each.
  Pixels PIXELS(Window window) {
    XImage *image = XGetImage(display_, window, 0, 0, FRAME_W, FRAME_H, AllPlanes, ZPixmap);
    Pixels pixels;
    if (image == nullptr) {
      return pixels;
    }
    for (int y = 0; y < FRAME_H; ++y) {
      for (int x = 0; x < FRAME_W; ++x) {
        pixels.push_back(0xFF000000u | static_cast<Uint32>(XGetPixel(image, x, y) & 0xFFFFFF));
      }
    }
    XDestroyImage(image);
    return pixels;
  }

  // What a window manager sends when the window's close button is clicked.
  void REQUEST_CLOSE(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
  }

 private:
  long PID_OF(Window window, Atom wm_pid) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display_, window, wm_pid, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) == Success &&
        data != nullptr) {
      if (items == 1) {
        pid = *reinterpret_cast<long *>(data);
      }
      XFree(data);
    }
    return pid;
  }

  bool VIEWABLE(Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display_, window, &attributes) != 0 && attributes.map_state == IsViewable;
  }

  Display *display_;
};

// Types keys into the focused window as a keyboard would.
int TYPE(Window window, const std::string &keys) {
  const std::string command =
      "xdotool windowfocus --sync " + std::to_string(window) + " key --delay 50 " + keys;
  return std::system(command.c_str());
}

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(screen_.OPEN()) << "no X display: run under tests/with-xvfb"; }
  Screen screen_;
};

TEST_F(EndToEnd, ShowsLogoCaptionAndReadOutOnBlack) {
  Program program(SUBJECT.home);
  const Window window = screen_.WINDOW_OF(program.pid(), WINDOW_SHOWS);
  ASSERT_NE(window, 0u) << program.STDERR();
  EXPECT_EQ(screen_.SIZE(window), "320x480");
  std::this_thread::sleep_for(1500ms);  // many frames, for the leak check at the end
  const Pixels want = REFERENCE_FRAME(8);
  ASSERT_FALSE(want.empty()) << SDL_GetError();
  Pixels shown = screen_.PIXELS(window);
  // Under Wine a slow renderer may not have presented its first frame yet.
  for (auto until = std::chrono::steady_clock::now() + WINDOW_SHOWS;
       !SUBJECT.native && !CHECK_FRAME(shown, want).MATCHES() && std::chrono::steady_clock::now() < until;
       shown = screen_.PIXELS(window)) {
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_EQ(shown.size(), size_t{FRAME_W} * FRAME_H);
  SAVE_PNG(shown, SUBJECT.screenshot.c_str());
  const FrameCheck check = CHECK_FRAME(shown, want);
  EXPECT_EQ(check.wrong, 0) << "see " << SUBJECT.screenshot;
  EXPECT_GT(check.magenta_digits, 0) << "the read-out shows a number";

  // Ended after many frames: in the sanitizer build this is the leak check of a long run.
  SUBJECT.native ? static_cast<void>(kill(program.pid(), SIGTERM)) : screen_.REQUEST_CLOSE(window);
  EXPECT_EQ(program.EXITED(PROMPTLY), 0);
  EXPECT_EQ(program.STDERR(), "");
}

TEST_F(EndToEnd, EveryWayOfAskingToQuitEndsItWithZero) {
  const struct {
    const char *how;
    bool by_signal;  // a POSIX signal, which only this build's own program takes as a close request
    void (*ask)(Screen &, Program &, Window);
  } ways[] = {
      {"Escape typed", false,
       [](Screen &, Program &, Window window) { ASSERT_EQ(TYPE(window, "Escape"), 0); }},
      {"the close button", false,
       [](Screen &screen, Program &, Window window) { screen.REQUEST_CLOSE(window); }},
      {"SIGTERM", true, [](Screen &, Program &program, Window) { kill(program.pid(), SIGTERM); }},
      {"Ctrl-C", true, [](Screen &, Program &program, Window) { kill(program.pid(), SIGINT); }},
  };
  for (const auto &way : ways) {
    if (way.by_signal && !SUBJECT.native) {
      continue;
    }
    SCOPED_TRACE(way.how);
    Program program(SUBJECT.home);
    const Window window = screen_.WINDOW_OF(program.pid(), WINDOW_SHOWS);
    ASSERT_NE(window, 0u) << program.STDERR();
    way.ask(screen_, program, window);
    EXPECT_EQ(program.EXITED(PROMPTLY), 0);
    EXPECT_EQ(program.STDERR(), "");
  }
}

TEST_F(EndToEnd, OtherKeysDoNothing) {
  Program program(SUBJECT.home);
  const Window window = screen_.WINDOW_OF(program.pid(), WINDOW_SHOWS);
  ASSERT_NE(window, 0u) << program.STDERR();
  ASSERT_EQ(TYPE(window, "space q Return BackSpace"), 0);
  EXPECT_FALSE(program.EXITED(500ms)) << "ended on another key";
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
  void COPY(const char *name) {
    fs::create_directories(path_ / "data");
    fs::copy_file(fs::path(MW_SOURCE_DIR) / "data" / name, path_ / "data" / name);
  }
  void WRITE(const char *name, const std::string &bytes) {
    fs::create_directories(path_ / "data");
    std::ofstream(path_ / "data" / name, std::ios::binary) << bytes;
  }
  void FIFO(const char *name) {
    fs::create_directories(path_ / "data");
    mkfifo((path_ / "data" / name).c_str(), 0644);
  }
  void DIRECTORY(const char *name) { fs::create_directories(path_ / "data" / name); }

 private:
  static inline int next_ = 0;
  fs::path path_;
};

std::string BE32(uint32_t v) {
  return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                     static_cast<char>(v)};
}

// A PNG chunk: its length, TYPE, DATA and their CRC.
std::string PNG_CHUNK(const std::string &type, const std::string &data) {
  const std::string typed = type + data;
  uint32_t crc = 0xFFFFFFFF;
  for (const char byte : typed) {
    crc ^= static_cast<unsigned char>(byte);
    for (int bit = 0; bit < 8; ++bit) {
      crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
    }
  }
  return BE32(static_cast<uint32_t>(data.size())) + typed + BE32(~crc);
}

// A PNG file whose header declares W by H pixels of 8-bit RGBA, every chunk
// whole, but whose picture data is an empty zlib stream: all that a size
// check before decoding may read is right, and the picture is never there.
std::string PNG_HEADER(uint32_t w, uint32_t h) {
  const std::string empty_zlib("\x78\x01\x01\x00\x00\xff\xff\x00\x00\x00\x01", 11);
  return "\x89PNG\r\n\x1a\n" + PNG_CHUNK("IHDR", BE32(w) + BE32(h) + std::string("\x08\x06\x00\x00\x00", 5)) +
         PNG_CHUNK("IDAT", empty_zlib) + PNG_CHUNK("IEND", "");
}

// The project's font, or its first KEEP bytes.
std::string FONT_BYTES(std::size_t keep = std::string::npos) {
  std::ifstream file(fs::path(MW_SOURCE_DIR) / "data" / "pf_ronda_seven.ttf", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {}).substr(0, keep);
}

// The project's font whose first table, by its directory, is LENGTH bytes at
// OFFSET: their sum wraps around in 32 bits to an end within the file.
std::string FONT_WITH_WRAPPING_TABLE() {
  std::string bytes = FONT_BYTES();
  bytes.replace(12 + 8, 8, BE32(0xFFFFFF00) + BE32(0x200));
  return bytes;
}

// A working folder whose font is BYTES and whose logo is whole.
void LAY_OUT_FONT(Folder &folder, const std::string &bytes) {
  folder.WRITE("pf_ronda_seven.ttf", bytes);
  folder.COPY("SDL_logo.png");
}

struct TextureSize {
  uint32_t w = 0, h = 0;
  std::string TEXT() const { return std::to_string(w) + "x" + std::to_string(h); }
};

constexpr const char *REFUSED_LOGO = "main_windows: cannot load logo data/SDL_logo.png: ";
constexpr const char *TOO_LARGE = " is larger than the largest texture, ";

// The largest texture the program's own renderer takes: this build's on this
// display, the Windows program's under Wine. Asked of the program itself, as
// its refusal of a logo declaring the largest size a PNG file can; nothing
// (a size of 0) when it does not refuse it so.
TextureSize PROGRAMS_LARGEST_TEXTURE() {
  static const TextureSize largest = [] {
    constexpr uint32_t PNG_MOST = 0x7FFFFFFF;
    Folder folder;
    folder.COPY("pf_ronda_seven.ttf");
    folder.WRITE("SDL_logo.png", PNG_HEADER(PNG_MOST, PNG_MOST));
    Program program(folder.path());
    program.EXITED(FAILS_PROMPTLY);
    const std::string said = program.STDERR();
    const std::string expected = REFUSED_LOGO + TextureSize{PNG_MOST, PNG_MOST}.TEXT() + TOO_LARGE;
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

// A logo of W by H opaque pixels of one colour, as a real PNG file written by
// SDL_image: a row as wide as the largest texture compresses to little.
void WRITE_REAL_PNG(const Folder &folder, uint32_t w, uint32_t h) {
  SDL_Surface *surface =
      SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(w), static_cast<int>(h), 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(surface, nullptr) << SDL_GetError();
  SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 23, 179, 163, 255));
  fs::create_directories(folder.path() / "data");
  EXPECT_EQ(IMG_SavePNG(surface, (folder.path() / "data" / "SDL_logo.png").c_str()), 0) << IMG_GetError();
  SDL_FreeSurface(surface);
}

TEST_F(EndToEnd, StartUpFailuresSayWhatFailedAndEndWithOne) {
  constexpr const char *FONT_FILE = "pf_ronda_seven.ttf";
  constexpr const char *LOGO_FILE = "SDL_logo.png";
  const std::string font = "main_windows: cannot open font data/pf_ronda_seven.ttf: ";
  const std::string logo = "main_windows: cannot load logo data/SDL_logo.png: ";
  const std::string cut_short = font + "the file is cut short\n";
  const std::string largest = PROGRAMS_LARGEST_TEXTURE().TEXT();
  const struct {
    const char *what;
    void (*lay_out)(Folder &);
    std::string said;
    Environment env = {};
    void (*before)() = nullptr;
    // This build's alone: Windows has no FIFOs (Wine shows one as no file at
    // all), its SDL loads no libGL, and its program has its data beside it.
    bool linux_only = false;
  } cases[] = {
      {"no data folder here or with the program",
       [](Folder &) {},
       font + "No such file or directory\n",
       {},
       nullptr,
       true},
      {"font missing", [](Folder &f) { f.COPY(LOGO_FILE); }, font + "No such file or directory\n"},
      {"font a pipe",
       [](Folder &f) {
         f.FIFO(FONT_FILE);
         f.COPY(LOGO_FILE);
       },
       font + "not a regular file\n",
       {},
       nullptr,
       true},
      {"font a folder", [](Folder &f) { f.DIRECTORY(FONT_FILE); }, font + "not a regular file\n"},
      {"font not a font",
       [](Folder &f) {
         f.WRITE(FONT_FILE, "not a font\n");
         f.COPY(LOGO_FILE);
       },
       font + "Couldn't load font file\n"},
      {"font cut inside its table directory", [](Folder &f) { LAY_OUT_FONT(f, FONT_BYTES(20)); }, cut_short},
      {"font cut to 1000 bytes", [](Folder &f) { LAY_OUT_FONT(f, FONT_BYTES(1000)); }, cut_short},
      {"font cut to 4274 bytes", [](Folder &f) { LAY_OUT_FONT(f, FONT_BYTES(4274)); }, cut_short},
      {"font without its last byte", [](Folder &f) { LAY_OUT_FONT(f, FONT_BYTES(FONT_BYTES().size() - 1)); },
       cut_short},
      {"font with a table past 4 GiB", [](Folder &f) { LAY_OUT_FONT(f, FONT_WITH_WRAPPING_TABLE()); },
       cut_short},
      {"logo missing", [](Folder &f) { f.COPY(FONT_FILE); }, logo + "No such file or directory\n"},
      {"logo a pipe",
       [](Folder &f) {
         f.COPY(FONT_FILE);
         f.FIFO(LOGO_FILE);
       },
       logo + "not a regular file\n",
       {},
       nullptr,
       true},
      {"logo not a picture",
       [](Folder &f) {
         f.COPY(FONT_FILE);
         f.WRITE(LOGO_FILE, "not a picture\n");
       },
       logo + "Unsupported image format\n"},
      {"logo of 65536x65536",
       [](Folder &f) {
         f.COPY(FONT_FILE);
         f.WRITE(LOGO_FILE, PNG_HEADER(65536, 65536));
       },
       logo + "65536x65536 is larger than the largest texture, " + largest + "\n"},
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
      // Its line goes nowhere, and nothing it or the libraries open takes stderr's place.
      {"stderr closed", [](Folder &f) { f.COPY(LOGO_FILE); }, "", {}, [] { close(STDERR_FILENO); }},
  };
  for (const auto &c : cases) {
    if (c.linux_only && !SUBJECT.native) {
      continue;
    }
    SCOPED_TRACE(c.what);
    Folder folder;
    c.lay_out(folder);
    Program program(folder.path(), c.env, c.before);
    EXPECT_EQ(program.EXITED(FAILS_PROMPTLY), 1);
    EXPECT_EQ(program.STDERR(), c.said);
  }
}

// The limit is the renderer's, whatever it is (16384 on Mesa's software GL,
// 32768 on many GPUs): a logo one pixel wider or taller than the largest
// texture is refused before it is decoded, one exactly that wide or tall starts.
TEST_F(EndToEnd, ALogoAsLargeAsTheLargestTextureStartsAndOnePixelMoreIsRefused) {
  const TextureSize largest = PROGRAMS_LARGEST_TEXTURE();
  ASSERT_GT(largest.w, 0u);
  ASSERT_GT(largest.h, 0u);
  for (const TextureSize logo : {TextureSize{largest.w + 1, 1}, TextureSize{1, largest.h + 1}}) {
    SCOPED_TRACE(logo.TEXT());
    Folder folder;
    folder.COPY("pf_ronda_seven.ttf");
    folder.WRITE("SDL_logo.png", PNG_HEADER(logo.w, logo.h));
    Program program(folder.path());
    EXPECT_EQ(program.EXITED(FAILS_PROMPTLY), 1);
    EXPECT_EQ(program.STDERR(), REFUSED_LOGO + logo.TEXT() + TOO_LARGE + largest.TEXT() + "\n");
  }
  for (const TextureSize logo : {TextureSize{largest.w, 1}, TextureSize{1, largest.h}}) {
    SCOPED_TRACE(logo.TEXT());
    Folder folder;
    folder.COPY("pf_ronda_seven.ttf");
    WRITE_REAL_PNG(folder, logo.w, logo.h);
    Program program(folder.path());
    const Window window = screen_.WINDOW_OF(program.pid(), WINDOW_SHOWS);
    ASSERT_NE(window, 0u) << program.STDERR();
    screen_.REQUEST_CLOSE(window);
    EXPECT_EQ(program.EXITED(PROMPTLY), 0);
    EXPECT_EQ(program.STDERR(), "");
  }
}

// The program as a user gets it, with its data wherever it was put: this
// build installed by cmake --install into a prefix of its own, and laid out
// as the Windows zip is, data/ beside the program; the zip itself under Wine.
struct Installed {
  std::string how;
  std::vector<std::string> command;
};

std::vector<Installed> INSTALL(Folder &prefix, Folder &zip) {
  if (!SUBJECT.native) {
    return {{"the program's own folder", SUBJECT.command}};
  }
  const std::string install =
      std::string(MW_CMAKE) + " --install " + MW_BINARY_DIR + " --prefix " + prefix.path().string() + " >&2";
  EXPECT_EQ(std::system(install.c_str()), 0);
  zip.COPY("pf_ronda_seven.ttf");
  zip.COPY("SDL_logo.png");
  fs::copy_file(MW_PROGRAM, zip.path() / "main_windows");
  return {{"installed", {(prefix.path() / "bin" / "main_windows").string()}},
          {"data beside it", {(zip.path() / "main_windows").string()}}};
}

TEST_F(EndToEnd, TheInstalledProgramFindsItsDataFromAnyFolderButTakesTheFoldersOwnFirst) {
  Folder prefix, zip;
  for (const Installed &installed : INSTALL(prefix, zip)) {
    SCOPED_TRACE(installed.how);
    {
      Folder elsewhere;
      Program program(elsewhere.path(), {}, nullptr, installed.command);
      const Window window = screen_.WINDOW_OF(program.pid(), WINDOW_SHOWS);
      ASSERT_NE(window, 0u) << program.STDERR();
      ASSERT_EQ(TYPE(window, "Escape"), 0);
      EXPECT_EQ(program.EXITED(PROMPTLY), 0);
      EXPECT_EQ(program.STDERR(), "");
    }
    // A data/ folder where it starts is the one it reads, as it always was.
    Folder own;
    own.WRITE("pf_ronda_seven.ttf", "not a font\n");
    own.COPY("SDL_logo.png");
    Program program(own.path(), {}, nullptr, installed.command);
    EXPECT_EQ(program.EXITED(FAILS_PROMPTLY), 1);
    EXPECT_EQ(program.STDERR(),
              "main_windows: cannot open font data/pf_ronda_seven.ttf: Couldn't load font file\n");
  }
}

// Who runs the program cannot always read its files. Root reads anything, so
// as root the program runs as the unprivileged user "nobody".
void AS_NOBODY() {
  if (geteuid() == 0) {
    const passwd *nobody = getpwnam("nobody");
    if (nobody == nullptr || setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 ||
        setuid(nobody->pw_uid) != 0) {
      _exit(126);
    }
  }
}

TEST_F(EndToEnd, AnUnreadableDataFileSaysPermissionDenied) {
  if (!SUBJECT.native) {
    GTEST_SKIP() << "Wine runs a program only as the owner of its prefix";
  }
  Folder folder;
  folder.COPY("pf_ronda_seven.ttf");
  folder.COPY("SDL_logo.png");
  // A copy of the program beside its data, started from there: the build
  // tree may lie where "nobody" cannot go, under a home or a private folder.
  fs::copy_file(MW_PROGRAM, folder.path() / "main_windows");
  fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(folder.path() / "data",
                  fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const fs::path font = folder.path() / "data" / "pf_ronda_seven.ttf";
  fs::permissions(font, fs::perms::none);
  // Asked as the program's user: it must not be able to read the font, and
  // must be able to start the program at all (which then fails on its video
  // driver, before the font); the system's libraries may lie out of its reach.
  const std::vector<std::string> copy{"./main_windows"};
  Program reads(folder.path(), {}, [] {
    AS_NOBODY();
    _exit(access("data/pf_ronda_seven.ttf", R_OK) != 0 ? 0 : 125);
  });
  if (reads.EXITED(PROMPTLY) != 0) {
    GTEST_SKIP() << "no user at hand who cannot read the font";
  }
  Program starts(folder.path(), {{"SDL_VIDEODRIVER", "bogus"}}, AS_NOBODY, copy);
  if (starts.EXITED(FAILS_PROMPTLY) != 1) {
    GTEST_SKIP() << "the unprivileged user cannot start the program here: " << starts.STDERR();
  }
  // "nobody" has no home for the sound server's client to keep its settings in.
  Program program(folder.path(), {{"SDL_AUDIODRIVER", "dummy"}}, AS_NOBODY, copy);
  EXPECT_EQ(program.EXITED(FAILS_PROMPTLY), 1);
  EXPECT_EQ(program.STDERR(), "main_windows: cannot open font data/pf_ronda_seven.ttf: Permission denied\n");
}

// A desktop session without a display still has its runtime folder; without
// one, the Wayland client library adds a complaint of its own.
Environment NO_DISPLAY(const fs::path &runtime) {
  return {{"DISPLAY", std::nullopt},
          {"WAYLAND_DISPLAY", std::nullopt},
          {"SDL_VIDEODRIVER", std::nullopt},
          {"XDG_RUNTIME_DIR", runtime.string()}};
}

TEST_F(EndToEnd, WithoutADisplayItSaysSoAndEndsWithOne) {
  if (!SUBJECT.native) {
    GTEST_SKIP() << "the X11 video driver and its fallback are this build's own";
  }
  Folder runtime;
  fs::permissions(runtime.path(), fs::perms::owner_all, fs::perm_options::replace);
  // Also where the fallback cannot even make its invisible OpenGL window.
  for (const char *egl : {"", "/no/such/libEGL.so"}) {
    SCOPED_TRACE(egl);
    auto env = NO_DISPLAY(runtime.path());
    if (*egl != '\0') {
      env["SDL_VIDEO_EGL_DRIVER"] = egl;
    }
    Program program(MW_SOURCE_DIR, env);
    EXPECT_EQ(program.EXITED(FAILS_PROMPTLY), 1);
    EXPECT_EQ(program.STDERR(),
              "main_windows: no display found: SDL fell back to its offscreen video driver\n");
  }
}

TEST_F(EndToEnd, RunsWithoutADisplayWhenAskedTo) {
  if (!SUBJECT.native) {
    GTEST_SKIP() << "the X11 video driver and its fallback are this build's own";
  }
  Folder runtime;
  fs::permissions(runtime.path(), fs::perms::owner_all, fs::perm_options::replace);
  auto env = NO_DISPLAY(runtime.path());
  env["SDL_VIDEODRIVER"] = "offscreen";
  Program program(MW_SOURCE_DIR, env);
  EXPECT_FALSE(program.EXITED(1s)) << program.STDERR();
  kill(program.pid(), SIGTERM);
  EXPECT_EQ(program.EXITED(PROMPTLY), 0);
  EXPECT_EQ(program.STDERR(), "");
}

}  // namespace
