// A frame of the program's window as the tests read it: one opaque ARGB
// value a pixel, row after row; and a frame in memory to draw one on.
#pragma once

#include <cstddef>
#include <vector>

#include "SDL.h"
#include "SDL_image.h"
#include "SDL_ttf.h"
#include "app.hpp"

constexpr int FRAME_W = 320;
constexpr int FRAME_H = 480;

using Pixels = std::vector<Uint32>;

inline Uint32 AT(const Pixels &pixels, int x, int y) {
  return pixels[static_cast<std::size_t>(y) * FRAME_W + static_cast<std::size_t>(x)];
}

// What RENDERER has drawn, as a screen shows it: the renderer's own alpha
// channel is never seen. Empty when it cannot be read.
inline Pixels READBACK(SDL_Renderer *renderer) {
  Pixels pixels(static_cast<std::size_t>(FRAME_W) * FRAME_H);
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), FRAME_W * 4) != 0) {
    return {};
  }
  for (Uint32 &pixel : pixels) {
    pixel |= 0xFF000000;
  }
  return pixels;
}

// Points the program's RENDER and FONT, and IMAGE if asked, at SDL's software
// renderer over a frame-sized memory surface, the program's font and its
// logo; releases them all again when it goes.
class SoftwareFrame {
 public:
  explicit SoftwareFrame(bool with_logo = false) {
    TTF_Init();
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, FRAME_W, FRAME_H, 32, SDL_PIXELFORMAT_ARGB8888);
    RENDER = SDL_CreateSoftwareRenderer(surface_);
    FONT = TTF_OpenFont(MW_SOURCE_DIR "/data/pf_ronda_seven.ttf", 18);
    if (with_logo) {
      IMAGE = IMG_LoadTexture(RENDER, MW_SOURCE_DIR "/data/SDL_logo.png");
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
  bool READY() const { return ready_; }

 private:
  SDL_Surface *surface_ = nullptr;
  bool ready_ = false;
};
