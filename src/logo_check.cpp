// The check that the logo, once decoded, shows anything at all.
#include "logo_check.hpp"

namespace {

// Whether any pixel of a surface of 32-bit ARGB has an alpha above 0.
bool any_alpha(const SDL_Surface *argb) {
  for (int y = 0; y < argb->h; ++y) {
    const auto *row = reinterpret_cast<const Uint32 *>(static_cast<const Uint8 *>(argb->pixels) +
                                                       static_cast<std::ptrdiff_t>(y) * argb->pitch);
    for (int x = 0; x < argb->w; ++x) {
      if ((row[x] & 0xFF000000u) != 0) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

std::optional<std::string> why_logo_shows_nothing(SDL_Surface *decoded) {
  // Converted as a texture is made of it: a colour key, and a palette's
  // alpha, become each pixel's own alpha.
  SDL_Surface *argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
  if (argb == nullptr) {
    return std::string("the logo cannot be converted: ") + SDL_GetError();
  }
  const bool shows = any_alpha(argb);
  SDL_FreeSurface(argb);
  if (shows) {
    return std::nullopt;
  }
  return "the logo has no visible pixel";
}
