// The check that an open font draws the lines the program shows: by drawing
// them once, as each frame does, before the first frame.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "SDL.h"
#include "SDL_ttf.h"

// A line of text as the frame draws it: its text, its colour, and where its
// top-left corner goes.
struct ShownText {
  std::string text;
  SDL_Color colour;
  SDL_Point at;
};

struct WindowSize {
  int width;
  int height;
};

// Why font cannot draw shown with renderer in a window of that size, or
// nothing when it can. Each character but the space, drawn alone, must be a
// glyph of the font's own ("the font has no glyph for "S" in "SDL ON
// ANDROID""), not the .notdef it draws for what it lacks, and leave ink that
// shows on black ("the font draws nothing for "7" in ..."); the line, drawn
// at its place, must end within the window (""SDL ON ANDROID" would end at x
// = 336, past the window's 320"), with its characters side by side, not piled
// on one spot; and the whole line must show on black and become a texture.
std::optional<std::string> why_text_cannot_be_shown(TTF_Font *font, SDL_Renderer *renderer,
                                                    const ShownText &shown, WindowSize window);

// The lines the frame shows, as start-up checks them: the caption, and the
// read-out with every digit it may show, "FPS:0123456789", each in its
// colour at its place.
std::vector<ShownText> shown_lines();
