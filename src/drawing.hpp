// Drawing: whole textures into rectangles of the frame, and lines of text.
#pragma once

#include <cstdint>
#include <string>

#include "SDL.h"

// Holds the texture of a text only while RENDERTEXT is drawing it.
extern SDL_Texture *FNTTEXTURE;

// Copies the whole of TEX onto RENDER, scaled to W by H at (X, Y).
void DRAW(SDL_Texture *TEX, int32_t X, int32_t Y, int32_t W, int32_t H);

// Draws TXT (Latin-1) in FONT at its natural size with its top-left corner at
// (X, Y); only the low byte of each colour component counts.
void RENDERTEXT(const std::string &TXT, int32_t X, int32_t Y, int32_t R, int32_t G, int32_t B);
