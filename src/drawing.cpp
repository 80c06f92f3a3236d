// Drawing: whole textures into rectangles of the frame, and lines of text.
#include "drawing.hpp"

#include "SDL_ttf.h"
#include "app.hpp"

SDL_Texture *FNTTEXTURE = nullptr;

void DRAW(SDL_Texture *TEX, int32_t X, int32_t Y, int32_t W, int32_t H) {
  const SDL_Rect SRCRECT = {X, Y, W, H};
  SDL_RenderCopy(RENDER, TEX, nullptr, &SRCRECT);
}

void RENDERTEXT(const std::string &TXT, int32_t X, int32_t Y, int32_t R, int32_t G, int32_t B) {
  // SDL_ttf scales the glyphs' alpha by the colour's: the text is opaque.
  const SDL_Color COLOR = {static_cast<Uint8>(R), static_cast<Uint8>(G), static_cast<Uint8>(B),
                           SDL_ALPHA_OPAQUE};
  SDL_Surface *SURF = TTF_RenderText_Blended(FONT, TXT.c_str(), COLOR);
  if (SURF == nullptr) {
    return;  // no font, or a text with no width: nothing to draw
  }
  const SDL_Rect SRCRECT = {X, Y, SURF->w, SURF->h};
  FNTTEXTURE = SDL_CreateTextureFromSurface(RENDER, SURF);
  SDL_RenderCopy(RENDER, FNTTEXTURE, nullptr, &SRCRECT);
  SDL_DestroyTexture(FNTTEXTURE);
  FNTTEXTURE = nullptr;
  SDL_FreeSurface(SURF);
}
