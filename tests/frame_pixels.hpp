// A frame of the program's window as the tests read it: one opaque ARGB
// value a pixel, row after row.
#pragma once

#include <cstddef>
#include <vector>

#include "SDL.h"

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
