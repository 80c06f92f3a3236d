// Which SDL the tests run on: SDL 2 itself, or sdl2-compat, SDL 2's API over
// SDL 3 (Debian's libsdl2 from forky on), which reports itself as 2.32.50 or
// later. Where the two behave differently, a test states each one's result.
#pragma once

#include "SDL.h"

inline bool sdl3_underneath() {
  SDL_version linked{};
  SDL_GetVersion(&linked);
  return SDL_VERSIONNUM(linked.major, linked.minor, linked.patch) >= SDL_VERSIONNUM(2, 32, 50);
}
