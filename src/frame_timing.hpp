// Frame timing: counts frames in windows of a little over a second and
// supplies the frame-rate read-out.
#pragma once

#include <cstdint>
#include <string>

#include "SDL.h"

// The tick bookkeeping is marked by an underscore; at the end, since C++
// reserves names that begin with an underscore and a capital.
extern int32_t TIME_;         // tick of the current frame
extern int32_t MS_PREV_;      // tick at which the current counting window began
extern int32_t FPSCOUNT;      // frames so far in the current window
extern int32_t LASTFPSCOUNT;  // frames in the last completed window

// Counts one frame at ticks, SDL's millisecond count.
void count_frame(Uint32 ticks);

// Counts the current frame at the present tick.
void TIMERUPDATE();

// The frame rate the read-out shows: the larger of the last completed count
// and the running one.
int32_t GETFPS();

// "FPS:" followed by GETFPS in decimal.
std::string fps_text();

// Draws the read-out in the top-left corner, in magenta.
void draw_fps();
