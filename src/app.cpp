// Application shell: the program's state, its start-up, frame loop and teardown.
#include "app.hpp"

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "SDL_image.h"
#include "console.hpp"
#include "data_checks.hpp"
#include "drawing.hpp"
#include "files.hpp"
#include "frame_timing.hpp"
#include "wayland_log.hpp"

SDL_Window *WINDOW = nullptr;
SDL_Renderer *RENDER = nullptr;
TTF_Font *FONT = nullptr;
SDL_Texture *IMAGE = nullptr;
bool LOOPGAME = false;
SDL_Event EVENT;

namespace {

constexpr Uint32 SUBSYSTEMS = SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK |
                              SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER;
constexpr int WINDOW_WIDTH = 320;
constexpr int WINDOW_HEIGHT = 480;
constexpr Uint32 WINDOW_FLAGS = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
constexpr const char *FONT_FILE = "pf_ronda_seven.ttf";
constexpr int FONT_POINTS = 18;
constexpr const char *LOGO_FILE = "SDL_logo.png";
constexpr const char *CAPTION = "SDL ON ANDROID";

// Says on stderr what could not be had and why, and in a box where stderr
// reaches no one; start-up then gives up.
bool FAILED(const std::string &what, const std::string &why) {
  const std::string line = "main_windows: " + what + ": " + why;
  write_failure(line);
  SHOW_FAILURE(line);
  return false;
}

// Without a display SDL falls back to a driver that shows nothing, and the
// program would run unseen forever; running that way must be asked for.
bool HEADLESS() {
  const char *driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || (SDL_strcmp(driver, "offscreen") != 0 && SDL_strcmp(driver, "dummy") != 0)) {
    return false;
  }
  const char *asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return asked == nullptr || SDL_strcasestr(asked, driver) == nullptr;
}

// The folder of the data files, with its separator: the data installed with
// the program, wherever it was started from, so that a data/ folder where it
// happens to start (a home folder, /tmp, a project) cannot stand in for it;
// data/ in the working directory only when it has none of its own, as in its
// build folder run from the source tree, and then with the path it always had.
std::string DATA() {
  char *program_folder = SDL_GetBasePath();
  const std::optional<std::string> own =
      program_folder != nullptr ? INSTALLED_DATA(program_folder) : CONFIGURED_DATA();
  SDL_free(program_folder);
  return own.value_or(std::string("data") + PATH_SEPARATOR);
}

// Why the window could not be made, from its own reason and SDL_Init's, if
// that failed before it. When the two differ, the window's (a missing libGL,
// say) is the one to act on and comes first; a window that failed only
// because video would not start, as in SDL_Init, says that once.
std::string WINDOW_FAILURE(const std::string &window_error, const std::optional<std::string> &init_error) {
  if (!init_error || *init_error == window_error) {
    return window_error;
  }
  return window_error + " (after SDL_Init failed: " + *init_error + ")";
}

void DISPATCH() {
  switch (EVENT.type) {
    case SDL_QUIT:
      LOOPGAME = false;
      break;
    case SDL_KEYDOWN:
      // The physical key, so that Escape ends the program under any layout.
      if (EVENT.key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
        LOOPGAME = false;
      }
      break;
    default:
      break;
  }
}

using DataCheck = std::function<std::optional<std::string>(const DataBytes &)>;

// The data file at PATH opened once: CHECK reads it, then the library is
// given the same file, so that what was checked is what is loaded. Nothing,
// with WHY set, when it cannot be opened or CHECK refuses it.
SDL_RWops *CHECKED_FILE(const std::string &path, const DataCheck &check, std::string &why) {
  std::FILE *file = OPEN_FOR_READING(path);
  if (file == nullptr) {
    why = why_not_opened();
    return nullptr;
  }
  std::optional<std::string> refused;
  if (const std::optional<std::uint64_t> size = FILE_SIZE(file)) {
    refused = check({*size, [file](std::uint64_t at, unsigned char *into, std::size_t n) {
                       return READ_AT(file, at, into, n);
                     }});
  }
  SDL_RWops *opened = nullptr;
  if (!refused) {
    std::rewind(file);
    opened = SDL_RWFromFP(file, SDL_TRUE);
  }
  if (opened == nullptr) {
    why = refused.value_or(SDL_GetError());
    std::fclose(file);
  }
  return opened;
}

// A picture larger than any texture can only fail, and only after the image
// library has spent many seconds and gigabytes decoding it, if it does not
// crash first. The size in a PNG file's header tells in advance.
std::optional<std::string> TOO_LARGE(const DataBytes &bytes) {
  const std::optional<PictureSize> size = PNG_SIZE(bytes);
  SDL_RendererInfo info{};
  if (!size || SDL_GetRendererInfo(RENDER, &info) != 0) {
    return std::nullopt;
  }
  // A limit of 0 is no limit.
  const auto over = [](uint32_t side, int most) { return most > 0 && side > static_cast<uint32_t>(most); };
  if (!over(size->w, info.max_texture_width) && !over(size->h, info.max_texture_height)) {
    return std::nullopt;
  }
  return std::to_string(size->w) + "x" + std::to_string(size->h) + " is larger than the largest texture, " +
         std::to_string(info.max_texture_width) + "x" + std::to_string(info.max_texture_height);
}

// The logo's checks: its size first, then its chunks.
std::optional<std::string> LOGO_REFUSED(const DataBytes &bytes) {
  if (auto why = TOO_LARGE(bytes)) {
    return why;
  }
  return PNG_DAMAGE(bytes);
}

// A font whose glyphs are damaged, or that lacks one, opens and then draws
// nothing, or boxes. Every character the program shows must have its glyph,
// which must load and, but for the space, leave ink.
std::optional<std::string> CANNOT_DRAW() {
  // The caption, then the read-out: "FPS:" and every digit it may show.
  for (const char c : std::string(CAPTION) + "FPS:0123456789") {
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    const auto ch = static_cast<Uint32>(static_cast<unsigned char>(c));
    const bool drawn = TTF_GlyphIsProvided32(FONT, ch) != 0 &&
                       TTF_GlyphMetrics32(FONT, ch, &minx, &maxx, &miny, &maxy, &advance) == 0 &&
                       (c == ' ' || (maxx > minx && maxy > miny));
    if (!drawn) {
      return std::string("the font cannot draw \"") + c + "\"";
    }
  }
  return std::nullopt;
}

}  // namespace

bool STARTUP() {
  OPEN_STANDARD_STREAMS();
  LEAVE_OWN_CONSOLE();
  QUIET_UNASKED_WAYLAND();
  // Not fatal: it fails when no audio device can be opened, which this
  // program never uses, and the window call brings video up by itself.
  // Its reason is kept for when the window cannot be made either.
  std::optional<std::string> init_error;
  if (SDL_Init(SUBSYSTEMS) != 0) {
    init_error = SDL_GetError();
  }
  const bool made =
      SDL_CreateWindowAndRenderer(WINDOW_WIDTH, WINDOW_HEIGHT, WINDOW_FLAGS, &WINDOW, &RENDER) == 0;
  // Taken at once: asking for the video driver below sets an error of its own.
  const std::string window_error = made ? "" : SDL_GetError();
  if (HEADLESS()) {
    return FAILED("no display found",
                  std::string("SDL fell back to its ") + SDL_GetCurrentVideoDriver() + " video driver");
  }
  if (!made) {
    return FAILED("cannot create the window and its renderer", WINDOW_FAILURE(window_error, init_error));
  }
  if (TTF_Init() != 0) {
    return FAILED("cannot start the font library", SDL_GetError());
  }
  const std::string data = DATA();
  const std::string font_path = data + FONT_FILE;
  const std::string font_failed = "cannot open font " + font_path;
  if (const auto why = UNREADABLE(font_path.c_str())) {
    return FAILED(font_failed, *why);
  }
  std::string why_not;
  SDL_RWops *font_file = CHECKED_FILE(font_path, FONT_DAMAGE, why_not);
  if (font_file == nullptr) {
    return FAILED(font_failed, why_not);
  }
  FONT = TTF_OpenFontRW(font_file, 1, FONT_POINTS);
  if (FONT == nullptr) {
    return FAILED(font_failed, SDL_GetError());
  }
  if (const auto why = CANNOT_DRAW()) {
    return FAILED(font_failed, *why);
  }
  const std::string logo_path = data + LOGO_FILE;
  const std::string logo_failed = "cannot load logo " + logo_path;
  if (const auto why = UNREADABLE(logo_path.c_str())) {
    return FAILED(logo_failed, *why);
  }
  SDL_RWops *logo_file = CHECKED_FILE(logo_path, LOGO_REFUSED, why_not);
  if (logo_file == nullptr) {
    return FAILED(logo_failed, why_not);
  }
  IMAGE = IMG_LoadTextureTyped_RW(RENDER, logo_file, 1, "PNG");
  if (IMAGE == nullptr) {
    return FAILED(logo_failed, SDL_GetError());
  }
  LOOPGAME = true;
  return true;
}

void POLLEVENTS() {
  while (LOOPGAME && SDL_PollEvent(&EVENT) > 0) {
    DISPATCH();
  }
}

void RUNFRAME() {
  TIMERUPDATE();
  SDL_RenderClear(RENDER);
  DRAW(IMAGE, 0, 80, 199, 99);
  RENDERTEXT(CAPTION, 100, 185, 255, 0, 0);
  DRAWFPS();
  SDL_RenderPresent(RENDER);
}

void TEARDOWN() {
  TTF_CloseFont(FONT);
  TTF_Quit();
  SDL_DestroyTexture(IMAGE);
  SDL_DestroyRenderer(RENDER);
  SDL_DestroyWindow(WINDOW);
  SDL_Quit();
  FONT = nullptr;
  IMAGE = nullptr;
  RENDER = nullptr;
  WINDOW = nullptr;
}
