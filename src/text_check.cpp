// The check that an open font draws the lines the program shows.
#include "text_check.hpp"

namespace {

// Whether any pixel of surface, blended onto the black the frame is cleared
// to, is not black: transparent glyphs and glyphs in black show nothing.
bool shows_on_black(SDL_Surface *surface) {
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
    return false;
  }
  bool shows = false;
  for (int y = 0; y < surface->h && !shows; ++y) {
    const auto *row = reinterpret_cast<const Uint32 *>(static_cast<const Uint8 *>(surface->pixels) +
                                                       static_cast<std::ptrdiff_t>(y) * surface->pitch);
    for (int x = 0; x < surface->w && !shows; ++x) {
      Uint8 r = 0, g = 0, b = 0, a = 0;
      SDL_GetRGBA(row[x], surface->format, &r, &g, &b, &a);
      shows = a > 0 && (r > 0 || g > 0 || b > 0);
    }
  }
  if (SDL_MUSTLOCK(surface)) {
    SDL_UnlockSurface(surface);
  }
  return shows;
}

std::string quoted(const std::string &text) { return "\"" + text + "\""; }

// Why the rendered line cannot be shown: no ink, or no texture made of it.
std::optional<std::string> why_surface_cannot_show(SDL_Surface *surface, SDL_Renderer *renderer,
                                                   const std::string &text) {
  if (!shows_on_black(surface)) {
    return "the font draws nothing for " + quoted(text);
  }
  SDL_Texture *texture = SDL_CreateTextureFromSurface(renderer, surface);
  if (texture == nullptr) {
    return quoted(text) + " cannot be made a texture: " + SDL_GetError();
  }
  SDL_DestroyTexture(texture);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> why_text_cannot_be_shown(TTF_Font *font, SDL_Renderer *renderer,
                                                    const ShownText &shown, TextBound bound) {
  // The size first, which lays the line out without drawing it: a line too
  // large for any window would cost gigabytes to render.
  int w = 0, h = 0;
  if (TTF_SizeText(font, shown.text.c_str(), &w, &h) != 0) {
    return quoted(shown.text) + " cannot be laid out: " + SDL_GetError();
  }
  if (w > bound.width) {
    return quoted(shown.text) + " would be " + std::to_string(w) + " pixels wide";
  }
  if (h > bound.height) {
    return quoted(shown.text) + " would be " + std::to_string(h) + " pixels tall";
  }
  SDL_Surface *surface = TTF_RenderText_Blended(font, shown.text.c_str(), shown.colour);
  if (surface == nullptr) {
    return quoted(shown.text) + " cannot be drawn: " + SDL_GetError();
  }
  std::optional<std::string> why = why_surface_cannot_show(surface, renderer, shown.text);
  SDL_FreeSurface(surface);
  return why;
}
