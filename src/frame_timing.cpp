// Frame timing: counts frames in windows of a little over a second and
// supplies the frame-rate read-out.
#include "frame_timing.hpp"

#include "drawing.hpp"
#include "look.hpp"

int32_t TIME_ = 0;
int32_t MS_PREV_ = 0;
int32_t FPSCOUNT = 0;
int32_t LASTFPSCOUNT = 0;

namespace {

constexpr int32_t window_ms = 1000;

// Ticks wrap at 32 bits: unsigned subtraction wraps by definition, and the
// difference read back as signed stays right across both wrap points.
// Comparing the tick less 1000 with the window's start instead would never
// close a window that began on the last tick before 2^31.
int32_t elapsed(int32_t from, int32_t to) {
  return static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
}

}  // namespace

void count_frame(Uint32 ticks) {
  TIME_ = static_cast<int32_t>(ticks);
  FPSCOUNT += 1;
  if (elapsed(MS_PREV_, TIME_) > window_ms) {
    MS_PREV_ = TIME_;
    LASTFPSCOUNT = FPSCOUNT;
    FPSCOUNT = 0;
  }
}

void TIMERUPDATE() { count_frame(SDL_GetTicks()); }

int32_t GETFPS() { return LASTFPSCOUNT > FPSCOUNT ? LASTFPSCOUNT : FPSCOUNT; }

std::string fps_text() { return "FPS:" + std::to_string(GETFPS()); }

void draw_fps() { RENDERTEXT(fps_text(), readout_x, readout_y, readout_r, readout_g, readout_b); }
