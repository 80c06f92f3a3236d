// Start-up, event dispatch and the frame loop on a real window, with events
// pushed into SDL's own queue.
#include "app.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "case_name.hpp"
#include "frame_timing.hpp"
#include "look.hpp"
#include "sdl_underneath.hpp"

namespace {

class App : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(start_up());
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // what the window's own appearance queued
    FPSCOUNT = 0;
    LASTFPSCOUNT = 0;
  }
  void TearDown() override { tear_down(); }
};

SDL_Event key_event(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat;
  e.key.keysym.scancode = scancode;
  e.key.keysym.sym = sym;
  return e;
}

SDL_Event event_of_type(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

SDL_Event window_event(SDL_WindowEventID id) {
  SDL_Event e = event_of_type(SDL_WINDOWEVENT);  // its window's ID is set once the window is there
  e.window.event = static_cast<Uint8>(id);
  return e;
}

int queued(Uint32 type) { return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, type, type); }

// The one place of these values is src/look.hpp, which everything else takes
// them from; here alone they are written out, so that a change there is a
// change here too, made on purpose.
TEST_F(App, ShowsTheDescribedWindowFromTheDescribedFiles) {
  int w = 0, h = 0;
  SDL_GetWindowSize(WINDOW, &w, &h);
  EXPECT_EQ(std::to_string(w) + "x" + std::to_string(h), "320x480");
  EXPECT_STREQ(caption, "SDL ON ANDROID");
  EXPECT_STREQ(font_file, "pf_ronda_seven.ttf");
  EXPECT_STREQ(logo_file, "SDL_logo.png");
  EXPECT_EQ(font_points, 18);
  // The font the program opened is that file at 18 points: it sets the caption alike.
  TTF_Font *described = TTF_OpenFont(MW_SOURCE_DIR "/data/pf_ronda_seven.ttf", 18);
  ASSERT_NE(described, nullptr) << SDL_GetError();
  int opened_w = 0, opened_h = 0, described_w = 0, described_h = 0;
  TTF_SizeText(FONT, "SDL ON ANDROID", &opened_w, &opened_h);
  TTF_SizeText(described, "SDL ON ANDROID", &described_w, &described_h);
  TTF_CloseFont(described);
  EXPECT_EQ(opened_w, described_w);
  EXPECT_EQ(opened_h, described_h);
  SDL_RWops *logo = SDL_RWFromFile(MW_SOURCE_DIR "/data/SDL_logo.png", "rb");
  EXPECT_NE(logo, nullptr) << SDL_GetError();
  if (logo != nullptr) {
    SDL_RWclose(logo);
  }
}

TEST_F(App, StartsOneFixedUntitledWindowWithoutVsync) {
  int w = 0, h = 0;
  SDL_GetWindowSize(WINDOW, &w, &h);
  EXPECT_EQ(w, window_width);
  EXPECT_EQ(h, window_height);
  EXPECT_STREQ(SDL_GetWindowTitle(WINDOW), "");
  // Shown and OpenGL it would be anyway, with SDL's default renderer on Linux.
  EXPECT_FALSE(SDL_GetWindowFlags(WINDOW) & SDL_WINDOW_RESIZABLE);
  SDL_RendererInfo info{};
  ASSERT_EQ(SDL_GetRendererInfo(RENDER, &info), 0);
  EXPECT_FALSE(info.flags & SDL_RENDERER_PRESENTVSYNC);
  EXPECT_NE(FONT, nullptr);
  EXPECT_NE(IMAGE, nullptr);
  EXPECT_TRUE(LOOPGAME);
}

constexpr Uint32 subsystems = 0x3231;  // timer, audio, video, joystick, haptic, game controller

struct AudioCase {
  const char *what;  // the audio driver asked for
  Uint32 running;
  Uint32 running_over_sdl3;  // under sdl2-compat
};

class StartUp : public ::testing::TestWithParam<AudioCase> {
 protected:
  void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
};

TEST_P(StartUp, BringsUpItsSubsystemsWhetherOrNotAudioStartsAndTeardownReleasesAll) {
  SDL_setenv("SDL_AUDIODRIVER", GetParam().what, 1);
  const int allocations = SDL_GetNumAllocations();
  ASSERT_TRUE(start_up());
  EXPECT_EQ(SDL_WasInit(0), sdl3_underneath() ? GetParam().running_over_sdl3 : GetParam().running);
  EXPECT_EQ(TTF_WasInit(), 1);
  tear_down();
  EXPECT_EQ(SDL_WasInit(0), 0u);
  EXPECT_EQ(TTF_WasInit(), 0);
  EXPECT_EQ(SDL_GetNumAllocations(), allocations) << "SDL memory outlived the teardown";
  EXPECT_EQ(WINDOW, nullptr);
  EXPECT_EQ(RENDER, nullptr);
  EXPECT_EQ(FONT, nullptr);
  EXPECT_EQ(IMAGE, nullptr);
}

INSTANTIATE_TEST_SUITE_P(AudioDrivers, StartUp,
                         ::testing::Values(AudioCase{"dummy", subsystems | SDL_INIT_EVENTS,
                                                     subsystems | SDL_INIT_EVENTS},
                                           // SDL_Init fails and takes back what it started; the
                                           // window brings video up itself. Under sdl2-compat
                                           // the failed SDL_Init leaves the timer marked as
                                           // started, until SDL_Quit.
                                           AudioCase{"no-such-driver", SDL_INIT_VIDEO | SDL_INIT_EVENTS,
                                                     SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_EVENTS}),
                         NamedByWhat());

struct EventCase {
  const char *what;
  SDL_Event event;
  bool ends;
};

class Dispatch : public App, public ::testing::WithParamInterface<EventCase> {};

TEST_P(Dispatch, OnlyQuitAndThePhysicalEscapeKeyEndTheLoop) {
  LOOPGAME = true;
  SDL_Event event = GetParam().event;
  if (event.type == SDL_WINDOWEVENT) {
    event.window.windowID = SDL_GetWindowID(WINDOW);
  }
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  poll_events();
  EXPECT_EQ(LOOPGAME, !GetParam().ends);
  EXPECT_EQ(queued(event.type), 0) << "the event was read";
}

INSTANTIATE_TEST_SUITE_P(
    Events, Dispatch,
    ::testing::Values(
        EventCase{"quit request", event_of_type(SDL_QUIT), true},
        EventCase{"Escape key", key_event(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), true},
        EventCase{"Escape position under another layout", key_event(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_q),
                  true},
        EventCase{"held Escape repeating", key_event(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 1), true},
        EventCase{"Escape symbol on another key", key_event(SDL_KEYDOWN, SDL_SCANCODE_CAPSLOCK, SDLK_ESCAPE),
                  false},
        EventCase{"another key", key_event(SDL_KEYDOWN, SDL_SCANCODE_SPACE, SDLK_SPACE), false},
        EventCase{"Escape released", key_event(SDL_KEYUP, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), false},
        EventCase{"mouse motion", event_of_type(SDL_MOUSEMOTION), false},
        EventCase{"mouse button", event_of_type(SDL_MOUSEBUTTONDOWN), false},
        EventCase{"touch", event_of_type(SDL_FINGERDOWN), false},
        EventCase{"minimised", window_event(SDL_WINDOWEVENT_MINIMIZED), false},
        EventCase{"focus lost", window_event(SDL_WINDOWEVENT_FOCUS_LOST), false}),
    NamedByWhat());

TEST_F(App, AllQueuedEventsAreHandledBeforeTheFrame) {
  std::vector<SDL_Event> events = {key_event(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a),
                                   event_of_type(SDL_MOUSEMOTION),
                                   key_event(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a)};
  for (SDL_Event &e : events) {
    SDL_PushEvent(&e);
  }
  poll_events();
  EXPECT_TRUE(LOOPGAME);
  EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT), 0);
}

TEST_F(App, EventsBehindTheQuitStayUnreadAndNoFrameIsDrawn) {
  std::vector<SDL_Event> events = {event_of_type(SDL_MOUSEMOTION), event_of_type(SDL_QUIT),
                                   key_event(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a),
                                   event_of_type(SDL_FINGERDOWN)};
  for (SDL_Event &e : events) {
    SDL_PushEvent(&e);
  }
  run_loop();
  EXPECT_FALSE(LOOPGAME);
  EXPECT_EQ(queued(SDL_MOUSEMOTION), 0);
  EXPECT_EQ(queued(SDL_KEYDOWN), 1);
  EXPECT_EQ(queued(SDL_FINGERDOWN), 1);
  EXPECT_EQ(FPSCOUNT, 0) << "a frame was counted";
}

// Escape has to arrive while the loop runs, and only once it has drawn frames,
// however slowly a loaded machine draws them. SDL's timer thread cannot read
// the frame count safely, but through SDL's locked queue it can see that a
// marker it left has been taken: each marker taken is a separate pass of the
// loop, and a frame is drawn between any two passes.
constexpr int passes_before_escape = 4;

Uint32 escape_after_passes(Uint32 interval, void *markers_pushed) {
  int &pushed = *static_cast<int *>(markers_pushed);
  if (queued(SDL_USEREVENT) > 0) {
    return interval;
  }
  if (pushed == passes_before_escape) {  // and every one taken
    SDL_Event e = key_event(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    SDL_PushEvent(&e);
    return 0;
  }
  SDL_Event marker = event_of_type(SDL_USEREVENT);
  SDL_PushEvent(&marker);
  ++pushed;
  return interval;
}

TEST_F(App, TheLoopDrawsFramesUntilEscape) {
  int markers_pushed = 0;  // the timer thread's alone until the loop has ended
  const SDL_TimerID timer = SDL_AddTimer(10, escape_after_passes, &markers_pushed);
  ASSERT_NE(timer, 0) << SDL_GetError();
  run_loop();
  SDL_RemoveTimer(timer);
  EXPECT_FALSE(LOOPGAME);
  EXPECT_EQ(markers_pushed, passes_before_escape);
  EXPECT_GT(GETFPS(), 1) << "frames were drawn while waiting";
}

}  // namespace
