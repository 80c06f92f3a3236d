// libFuzzer's way through start-up's data checks into the libraries behind
// them: any bytes, read as the font file's and as the logo file's; what the
// checks accept is opened by the real font library and drawn as start-up
// draws it, or decoded by the real image library. What the checks let
// through must not crash, leak, hang or take gigabytes there.
#include <cstddef>
#include <cstdint>

#include "SDL.h"
#include "SDL_image.h"
#include "SDL_ttf.h"
#include "data_checks.hpp"
#include "look.hpp"
#include "text_check.hpp"

namespace {

// The largest texture of Mesa's software renderer.
constexpr uint32_t largest_texture = 16384;

SDL_Renderer *software_renderer() {
  static SDL_Renderer *const renderer = [] {
    SDL_Surface *target =
        SDL_CreateRGBSurfaceWithFormat(0, window_width, window_height, 32, SDL_PIXELFORMAT_RGBA32);
    return target != nullptr ? SDL_CreateSoftwareRenderer(target) : nullptr;
  }();
  return renderer;
}

void open_and_draw_font(const uint8_t *data, size_t size) {
  if (font_damage(in_memory(data, size))) {
    return;
  }
  TTF_Font *font = TTF_OpenFontRW(SDL_RWFromConstMem(data, static_cast<int>(size)), 1, font_points);
  if (font == nullptr) {
    return;
  }
  for (const ShownText &line : shown_lines()) {
    static_cast<void>(
        why_text_cannot_be_shown(font, software_renderer(), line, {window_width, window_height}));
  }
  TTF_CloseFont(font);
}

void load_logo(const uint8_t *data, size_t size) {
  const DataBytes bytes = in_memory(data, size);
  const std::optional<PictureSize> picture = png_size(bytes);
  if (!picture || picture->w > largest_texture || picture->h > largest_texture || pixels_over_cap(*picture) ||
      png_damage(bytes)) {
    return;
  }
  SDL_Texture *logo =
      IMG_LoadTexture_RW(software_renderer(), SDL_RWFromConstMem(data, static_cast<int>(size)), 1);
  SDL_DestroyTexture(logo);
}

}  // namespace

// The sanitizer runtime looks this hook up by its reserved name.
// NOLINTBEGIN(bugprone-reserved-identifier)

// FreeType 2.12 loses the 80-byte stream of a WOFF font that it inflated and
// then refused, as in the sanitizer build (tests/sanitizer_defaults.cpp).
extern "C" const char *__lsan_default_suppressions() { return "leak:libfreetype.so.6\n"; }

// NOLINTEND(bugprone-reserved-identifier)

extern "C" int LLVMFuzzerInitialize(int * /*argc*/, char *** /*argv*/) {
  if (TTF_Init() != 0 || software_renderer() == nullptr) {
    __builtin_trap();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > largest_data_file) {
    return 0;
  }
  open_and_draw_font(data, size);
  load_logo(data, size);
  return 0;
}
