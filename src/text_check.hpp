// The check that an open font draws the lines the program shows: by drawing
// them once, as each frame does, before the first frame.
#pragma once

#include <optional>
#include <string>

#include "SDL.h"
#include "SDL_ttf.h"

// A line of text as the frame draws it.
struct ShownText {
  std::string text;
  SDL_Color colour;
};

// The largest line a window of window_width by window_height can show: no
// taller than the window, no wider than twice its width. A font that makes a
// line larger than that draws nothing readable and costs a surface and a
// texture of that size every frame.
struct TextBound {
  int width;
  int height;
};

// Why font cannot draw shown with renderer (the font draws nothing for
// "FPS:0123456789"; "FPS:0123456789" would be 330574 pixels wide), or nothing
// when the line renders within bound, leaves ink that shows on black, and
// becomes a texture.
std::optional<std::string> why_text_cannot_be_shown(TTF_Font *font, SDL_Renderer *renderer,
                                                    const ShownText &shown, TextBound bound);
