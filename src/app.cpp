// Application shell: the program's state, its start-up, frame loop and teardown.
#include "app.hpp"

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "SDL_image.h"
#include "console.hpp"
#include "data_checks.hpp"
#include "drawing.hpp"
#include "files.hpp"
#include "frame_timing.hpp"
#include "logo_check.hpp"
#include "look.hpp"
#include "stderr_capture.hpp"
#include "text_check.hpp"

SDL_Window *WINDOW = nullptr;
SDL_Renderer *RENDER = nullptr;
TTF_Font *FONT = nullptr;
SDL_Texture *IMAGE = nullptr;
bool LOOPGAME = false;
SDL_Event EVENT;

namespace {

constexpr Uint32 subsystems = SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK |
                              SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER;
constexpr Uint32 window_flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;

// What start-up could not have, and why.
struct Failure {
  std::string what;
  std::string why;
  // Whether the library that failed may have said more on stderr than in
  // SDL's error: libpng says what is wrong there, SDL_image only that it failed.
  bool libpng_may_say_why = false;
};

// The reason in libpng's last error line among what the libraries printed,
// or nothing when it printed none.
std::optional<std::string> libpng_reason(const std::string &printed) {
  constexpr std::string_view prefix = "libpng error: ";
  const std::size_t at = printed.rfind(prefix);
  if (at == std::string::npos || (at > 0 && printed[at - 1] != '\n')) {
    return std::nullopt;
  }
  const std::size_t from = at + prefix.size();
  const std::string reason = printed.substr(from, printed.find_first_of("\r\n", from) - from);
  return "libpng: " + reason;
}

// Says on stderr what could not be had and why, and in a box where stderr
// reaches no one.
void report(const Failure &failure) {
  const std::string line = "main_windows: " + failure.what + ": " + failure.why;
  write_failure(line);
  show_failure(line);
}

// Without a display SDL falls back to a driver that shows nothing, and the
// program would run unseen forever; running that way must be asked for.
bool on_a_fallback_driver_unasked() {
  const char *driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || (SDL_strcmp(driver, "offscreen") != 0 && SDL_strcmp(driver, "dummy") != 0)) {
    return false;
  }
  const char *asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return asked == nullptr || SDL_strcasestr(asked, driver) == nullptr;
}

// An SDL that does not fall back to a driver that shows nothing (SDL 3,
// under sdl2-compat) starts no video driver at all where there is no
// display, unless one was asked for.
bool no_video_driver_unasked() {
  return SDL_GetCurrentVideoDriver() == nullptr && SDL_GetHint(SDL_HINT_VIDEODRIVER) == nullptr;
}

// The folder of the data files, with its separator: the data installed with
// the program, wherever it was started from, so that a data/ folder where it
// happens to start (a home folder, /tmp, a project) cannot stand in for it;
// data/ in the working directory only when it has none of its own, as in its
// build folder run from the source tree, and then with the path it always had.
std::string data_folder() {
  char *program_folder = SDL_GetBasePath();
  const std::optional<std::string> own =
      program_folder != nullptr ? installed_data(program_folder) : configured_data();
  SDL_free(program_folder);
  return own.value_or(std::string("data") + path_separator);
}

// Why the window could not be made, from its own reason and SDL_Init's, if
// that failed before it. When the two differ, the window's (a missing libGL,
// say) is the one to act on and comes first; a window that failed only
// because video would not start, as in SDL_Init, says that once.
std::string why_window_failed(const std::string &window_error, const std::optional<std::string> &init_error) {
  if (!init_error || *init_error == window_error) {
    return window_error;
  }
  return window_error + " (after SDL_Init failed: " + *init_error + ")";
}

void dispatch() {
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

// Why the data file at path is refused: it cannot be read, or check, given
// its bytes, refuses it; nothing when the library may have it. The library
// opens it again by its path.
std::optional<std::string> why_data_is_refused(const std::string &path, const DataCheck &check) {
  if (auto why = why_unreadable(path)) {
    return why;
  }
  std::FILE *file = open_for_reading(path);
  if (file == nullptr) {
    return why_not_opened();
  }
  std::optional<std::string> refused;
  if (const std::optional<std::uint64_t> size = file_size(file)) {
    // By its size first, before anything in it is read.
    refused = size_over_cap(*size);
    if (!refused) {
      refused = check({*size, [file](std::uint64_t at, unsigned char *into, std::size_t n) {
                         return read_at(file, at, into, n);
                       }});
    }
  }
  std::fclose(file);
  return refused;
}

// A picture larger than any texture can only fail, and only after the image
// library has spent many seconds and gigabytes decoding it, if it does not
// crash first. The size in a PNG file's header tells in advance.
std::optional<std::string> why_logo_is_too_large(const DataBytes &bytes) {
  const std::optional<PictureSize> size = png_size(bytes);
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

// The logo's checks: its sides first, then its pixels, then its chunks.
std::optional<std::string> why_logo_is_refused(const DataBytes &bytes) {
  if (auto why = why_logo_is_too_large(bytes)) {
    return why;
  }
  if (const std::optional<PictureSize> size = png_size(bytes)) {
    if (auto why = pixels_over_cap(*size)) {
      return why;
    }
  }
  return png_damage(bytes);
}

// A font that opens may still draw boxes, nothing, blank space from its
// shaping rules, glyphs piled on one spot, or lines too large for the window.
// The lines are drawn once as each frame draws them, each made a texture.
std::optional<std::string> why_font_cannot_draw() {
  for (const ShownText &line : shown_lines()) {
    if (auto why = why_text_cannot_be_shown(FONT, RENDER, line, {window_width, window_height})) {
      return why;
    }
  }
  return std::nullopt;
}

// Checks the font at path, opens it and checks that it draws the lines shown;
// nothing when FONT is open and draws them, else why not.
std::optional<Failure> why_font_fails(const std::string &path) {
  const std::string cannot_open_font = "cannot open font " + path;
  if (auto why = why_data_is_refused(path, font_damage)) {
    return Failure{cannot_open_font, *why};
  }
  FONT = TTF_OpenFont(path_for_libraries(path).c_str(), font_points);
  if (FONT == nullptr) {
    return Failure{cannot_open_font, SDL_GetError()};
  }
  if (auto why = why_font_cannot_draw()) {
    return Failure{cannot_open_font, *why};
  }
  return std::nullopt;
}

// Checks the logo at path, decodes it once to see that it shows, and loads it
// as IMAGE; nothing when IMAGE is loaded, else why not. libpng may say more
// on stderr than the image library says of a decode that failed.
std::optional<Failure> why_logo_fails(const std::string &path) {
  const std::string cannot_load_logo = "cannot load logo " + path;
  if (auto why = why_data_is_refused(path, why_logo_is_refused)) {
    return Failure{cannot_load_logo, *why};
  }
  SDL_Surface *decoded = IMG_Load(path_for_libraries(path).c_str());
  if (decoded == nullptr) {
    return Failure{cannot_load_logo, SDL_GetError(), true};
  }
  const std::optional<std::string> shows_nothing = why_logo_shows_nothing(decoded);
  SDL_FreeSurface(decoded);
  if (shows_nothing) {
    return Failure{cannot_load_logo, *shows_nothing};
  }
  IMAGE = IMG_LoadTexture(RENDER, path_for_libraries(path).c_str());
  if (IMAGE == nullptr) {
    return Failure{cannot_load_logo, SDL_GetError(), true};
  }
  return std::nullopt;
}

// Brings up the libraries, the window with its renderer, the font and the
// logo, in that order; nothing when all came up, else the first thing that
// could not be had and why.
std::optional<Failure> why_start_up_fails() {
  // Not fatal: it fails when no audio device can be opened, which this
  // program never uses, and the window call brings video up by itself.
  // Its reason is kept for when the window cannot be made either.
  std::optional<std::string> init_error;
  if (SDL_Init(subsystems) != 0) {
    init_error = SDL_GetError();
  }
  const bool made =
      SDL_CreateWindowAndRenderer(window_width, window_height, window_flags, &WINDOW, &RENDER) == 0;
  // Taken at once: asking for the video driver below sets an error of its own.
  const std::string window_error = made ? "" : SDL_GetError();
  if (on_a_fallback_driver_unasked()) {
    return Failure{"no display found",
                   std::string("SDL fell back to its ") + SDL_GetCurrentVideoDriver() + " video driver"};
  }
  if (!made && no_video_driver_unasked()) {
    return Failure{"no display found", window_error};
  }
  if (!made) {
    return Failure{"cannot create the window and its renderer", why_window_failed(window_error, init_error)};
  }
  if (TTF_Init() != 0) {
    return Failure{"cannot start the font library", SDL_GetError()};
  }
  const std::string data = data_folder();
  if (auto why = why_data_folder_is_unusable(data)) {
    return Failure{"cannot read the data folder " + data, *why};
  }
  if (auto failure = why_font_fails(data + font_file)) {
    return failure;
  }
  return why_logo_fails(data + logo_file);
}

}  // namespace

bool start_up() {
  open_standard_streams();
  leave_own_console();
  // What the libraries print while they start (a video driver's complaint,
  // libpng's warnings and errors) is theirs to the program, never the user's:
  // a good start prints nothing, a failed one the program's line alone.
  catch_stderr();
  std::optional<Failure> failure = why_start_up_fails();
  const std::string printed = caught_stderr();
  if (failure) {
    if (failure->libpng_may_say_why) {
      failure->why = libpng_reason(printed).value_or(failure->why);
    }
    report(*failure);
    return false;
  }
  LOOPGAME = true;
  return true;
}

void poll_events() {
  while (LOOPGAME && SDL_PollEvent(&EVENT) > 0) {
    dispatch();
  }
}

void run_frame() {
  TIMERUPDATE();
  SDL_RenderClear(RENDER);
  DRAW(IMAGE, logo_x, logo_y, logo_w, logo_h);
  RENDERTEXT(caption, caption_x, caption_y, caption_r, caption_g, caption_b);
  draw_fps();
  SDL_RenderPresent(RENDER);
}

void tear_down() {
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
