// A frame of the program's window as the tests and the benchmarks read it:
// one opaque ARGB value a pixel, row after row; a frame in memory to draw one
// on; and the check of a shown frame against the one the drawing code makes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "SDL.h"
#include "SDL_image.h"
#include "SDL_ttf.h"
#include "app.hpp"
#include "frame_timing.hpp"
#include "look.hpp"

// The data file named NAME of the project's own data/.
inline std::string source_data(const char *name) { return std::string(MW_SOURCE_DIR) + "/data/" + name; }

using Pixels = std::vector<Uint32>;

inline Uint32 pixel_at(const Pixels &pixels, int x, int y) {
  return pixels[static_cast<std::size_t>(y) * window_width + static_cast<std::size_t>(x)];
}

// What RENDERER has drawn, as a screen shows it: the renderer's own alpha
// channel is never seen. Empty when it cannot be read.
inline Pixels read_back(SDL_Renderer *renderer) {
  Pixels pixels(static_cast<std::size_t>(window_width) * window_height);
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), window_width * 4) !=
      0) {
    return {};
  }
  for (Uint32 &pixel : pixels) {
    pixel |= 0xFF000000;
  }
  return pixels;
}

inline bool save_png(const Pixels &pixels, const char *path) {
  SDL_Surface *s =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Uint32 *>(pixels.data()), window_width, window_height, 32,
                                         window_width * 4, SDL_PIXELFORMAT_ARGB8888);
  const bool saved = s != nullptr && IMG_SavePNG(s, path) == 0;
  SDL_FreeSurface(s);
  return saved;
}

// A frame-sized picture read from a file, as a screen shows it; empty when
// the file cannot be read or is not of the window's size.
inline Pixels load_frame(const char *path) {
  SDL_Surface *loaded = IMG_Load(path);
  SDL_Surface *argb = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
  SDL_FreeSurface(loaded);
  Pixels pixels;
  if (argb != nullptr && argb->w == window_width && argb->h == window_height) {
    for (int y = 0; y < window_height; ++y) {
      const auto *row = reinterpret_cast<const Uint32 *>(static_cast<const Uint8 *>(argb->pixels) +
                                                         static_cast<std::ptrdiff_t>(y) * argb->pitch);
      for (int x = 0; x < window_width; ++x) {
        pixels.push_back(row[x] | 0xFF000000);
      }
    }
  }
  SDL_FreeSurface(argb);
  return pixels;
}

// Points the program's RENDER and FONT, and IMAGE if asked, at SDL's software
// renderer over a frame-sized memory surface, the program's font and its
// logo; releases them all again when it goes.
class SoftwareFrame {
 public:
  explicit SoftwareFrame(bool with_logo = false) {
    TTF_Init();
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, window_width, window_height, 32, SDL_PIXELFORMAT_ARGB8888);
    RENDER = SDL_CreateSoftwareRenderer(surface_);
    FONT = TTF_OpenFont(source_data(font_file).c_str(), font_points);
    if (with_logo) {
      IMAGE = IMG_LoadTexture(RENDER, source_data(logo_file).c_str());
    }
    ready_ = RENDER != nullptr && FONT != nullptr && (!with_logo || IMAGE != nullptr);
  }
  ~SoftwareFrame() {
    TTF_CloseFont(FONT);
    if (IMAGE != nullptr) {
      SDL_DestroyTexture(IMAGE);
    }
    SDL_DestroyRenderer(RENDER);
    SDL_FreeSurface(surface_);
    TTF_Quit();
    FONT = nullptr;
    IMAGE = nullptr;
    RENDER = nullptr;
  }
  SoftwareFrame(const SoftwareFrame &) = delete;
  SoftwareFrame &operator=(const SoftwareFrame &) = delete;

  // Whether all it was asked for could be had; SDL_GetError says why not.
  bool ready() const { return ready_; }

 private:
  SDL_Surface *surface_ = nullptr;
  bool ready_ = false;
};

// The frame the program draws, made with its own drawing code on SDL's
// software renderer, with the read-out showing FPS. Empty when it cannot be made.
inline Pixels reference_frame(int32_t fps) {
  const SoftwareFrame frame(true);
  if (!frame.ready()) {
    return {};
  }
  MS_PREV_ = static_cast<int32_t>(SDL_GetTicks());
  LASTFPSCOUNT = fps;
  FPSCOUNT = 0;
  run_frame();
  return read_back(RENDER);
}

// Where the read-out's digits go: right of "FPS:" to the window's edge.
inline SDL_Rect readout_digits() {
  TTF_Init();
  TTF_Font *font = TTF_OpenFont(source_data(font_file).c_str(), font_points);
  int prefix_w = 0, text_h = 0;
  TTF_SizeText(font, "FPS:", &prefix_w, &text_h);
  TTF_CloseFont(font);
  TTF_Quit();
  return {readout_x + prefix_w, readout_y, window_width - readout_x - prefix_w, text_h};
}

constexpr Uint32 shown_black = 0xFF000000;
constexpr Uint32 shown_readout_colour =
    0xFF000000u | Uint32{readout_r} << 16 | Uint32{readout_g} << 8 | Uint32{readout_b};

// How a shown frame compares with the reference. The read-out's digits change
// from frame to frame: beyond "FPS:" they are only checked for being magenta
// or black, and some must be magenta.
struct FrameCheck {
  int wrong = 0;           // pixels that differ from the reference
  int magenta_digits = 0;  // magenta pixels of the digits
  bool matches() const { return wrong == 0 && magenta_digits > 0; }
};

inline FrameCheck check_frame(const Pixels &shown, const Pixels &want) {
  FrameCheck check;
  if (shown.size() != want.size() || want.empty()) {
    check.wrong = window_width * window_height;
    return check;
  }
  const SDL_Rect digits = readout_digits();
  for (int y = 0; y < window_height; ++y) {
    for (int x = 0; x < window_width; ++x) {
      const Uint32 got = pixel_at(shown, x, y);
      const SDL_Point p = {x, y};
      if (SDL_PointInRect(&p, &digits)) {
        check.wrong += got != shown_black && got != shown_readout_colour;
        check.magenta_digits += got == shown_readout_colour;
      } else {
        check.wrong += got != pixel_at(want, x, y);
      }
    }
  }
  return check;
}
