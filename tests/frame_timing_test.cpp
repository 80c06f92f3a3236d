// The frame counter against sequences of frame ticks, and the read-out text.
#include "frame_timing.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "case_name.hpp"

namespace {

struct Frame {
  Uint32 tick;
  int32_t shown;  // what the read-out shows once this frame is counted
};

struct Sequence {
  const char *what;
  Uint32 window_start;  // 0: the program has just started
  std::vector<Frame> frames;
};

// The counter's state is global and outlives a test, so each test that counts frames calls this
// first; a count left over would shift its expected values.
void reset_counter(Uint32 window_start) {
  TIME_ = 0;
  // The unsigned tick is kept as signed: 0xFFFFFE0C, 500 ms before the wrap, is stored as -500.
  // Tick 0x1F4 is then 1000 ms on and leaves the window open, while 0x1F5 is 1001 ms on and closes
  // it.
  MS_PREV_ = static_cast<int32_t>(window_start);
  FPSCOUNT = 0;
  LASTFPSCOUNT = 0;
}

// clang-format off
const Sequence sequences[] = {
    {"counts up from one during the first window", 0, {{16, 1}, {33, 2}, {50, 3}}},
    {"a window closes only after more than 1000 ms, counting its closing frame", 0,
     {{500, 1}, {1000, 2}, {1001, 3}, {1500, 3}}},
    {"a drop shows after the slow window closes, a rise within the window", 0,
     {{250, 1}, {500, 2}, {750, 3}, {1001, 4},  // a window of 4
      {1600, 4}, {2002, 2},                     // a slow window of 2 keeps 4 until it closes
      {2100, 2}, {2200, 2}, {2300, 3}}},        // the running count overtakes 2
    {"a start-up longer than a second closes the first window at once", 0,
     {{1500, 1}, {2500, 1}, {2501, 2}}},
    {"ticks wrapping at 2^32", 0xFFFFFE0C,
     {{0x000001F4, 1}, {0x000001F5, 2}, {0x00000300, 2}}},
    {"ticks passing 2^31 from its last tick before", 0x7FFFFFFF,
     {{0x800003E7, 1}, {0x800003E8, 2}, {0x80000500, 2}}},
};
// clang-format on

class TickSequence : public ::testing::TestWithParam<Sequence> {};

TEST_P(TickSequence, ReadOutFollowsTheTicks) {
  reset_counter(GetParam().window_start);
  // Frames build on the state the earlier ones left, so their order matters.
  for (const Frame &frame : GetParam().frames) {
    count_frame(frame.tick);
    EXPECT_EQ(GETFPS(), frame.shown) << "at tick " << frame.tick;
  }
}

INSTANTIATE_TEST_SUITE_P(FrameCounter, TickSequence, ::testing::ValuesIn(sequences), NamedByWhat());

TEST(FrameCounter, ClosingAWindowStartsTheNextAtThatFrame) {
  reset_counter(0);
  // 1001 ms after the start is past the limit, so this single frame closes the window: its count
  // of 1 becomes the last count and the running count returns to 0.
  count_frame(1001);
  EXPECT_EQ(FPSCOUNT, 0);
  EXPECT_EQ(LASTFPSCOUNT, 1);
  EXPECT_EQ(MS_PREV_, 1001);
  EXPECT_EQ(TIME_, 1001);
}

TEST(FrameCounter, TimerUpdateCountsAtSdlsTick) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0) << SDL_GetError();
  // Starting the window at the present tick keeps it open for the next frame; from 0, a process
  // older than a second would close it and leave FPSCOUNT at 0.
  reset_counter(SDL_GetTicks());
  const Uint32 before = SDL_GetTicks();
  TIMERUPDATE();
  const Uint32 after = SDL_GetTicks();
  EXPECT_EQ(FPSCOUNT, 1);
  EXPECT_GE(static_cast<Uint32>(TIME_), before);
  EXPECT_LE(static_cast<Uint32>(TIME_), after);
  SDL_QuitSubSystem(SDL_INIT_TIMER);
}

TEST(ReadOut, IsFpsFollowedByTheBareDecimalCount) {
  const struct {
    int32_t last, running;
    const char *text;
  } cases[] = {{0, 0, "FPS:0"}, {0, 1, "FPS:1"}, {60, 7, "FPS:60"}, {3, 12345, "FPS:12345"}};
  // The larger count is shown: 60 beats 7, and 12345 beats 3.
  for (const auto &c : cases) {
    LASTFPSCOUNT = c.last;
    FPSCOUNT = c.running;
    EXPECT_EQ(fps_text(), c.text);
  }
}

}  // namespace
