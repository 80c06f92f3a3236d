// The frame loop in a browser: a loop that never returned would freeze the
// page, so the browser calls one pass per animation frame instead.
#include <emscripten.h>

#include <cstdlib>

#include "SDL.h"
#include "app.hpp"

namespace {

// What one pass of the desktop loop does; when an event has ended the loop,
// the teardown that main would have run, then the exit main would have made.
void one_pass() {
  poll_events();
  if (LOOPGAME) {
    run_frame();
    return;
  }
  emscripten_cancel_main_loop();
  tear_down();
  std::exit(0);
}

}  // namespace

// The page's End button, for a phone that has no Escape key: the quit event
// that closing a desktop window sends, so the program ends as it would there.
extern "C" EMSCRIPTEN_KEEPALIVE void end_program() {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

// Does not return: main's own teardown is never reached, one_pass runs it.
void run_loop() { emscripten_set_main_loop(one_pass, 0, 1); }
