// Application shell: the program's state, its start-up, frame loop and teardown.
#pragma once

#include "SDL.h"
#include "SDL_ttf.h"

extern SDL_Window *WINDOW;
extern SDL_Renderer *RENDER;
extern TTF_Font *FONT;
extern SDL_Texture *IMAGE;
extern bool LOOPGAME;
extern SDL_Event EVENT;

// Brings up the libraries, the window with its renderer, the font and the
// logo. Returns false, having said on stderr what could not be had (and, on
// Windows when nobody reads stderr, in a message box).
bool start_up();

// Drains the event queue, dispatching each event, and stops reading the
// moment an event clears LOOPGAME.
void poll_events();

// Counts the frame, then clears it, draws the logo, the caption and the
// frame-rate read-out, and presents it.
void run_frame();

// One frame per pass until an event clears LOOPGAME. The loop driver is the
// one piece that differs between platforms.
void run_loop();

// Releases whatever start-up acquired, the font library first, SDL last.
void tear_down();
