// The frame loop in a browser: a loop that never returned would freeze the
// page, so the browser calls one pass per animation frame instead.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdlib>

#include "SDL.h"
#include "app.hpp"
#include "look.hpp"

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

// WebKitGTK smooths a WebGL canvas that is shown larger than its backing
// store, whatever its image-rendering says. With WebGL the backing store is
// the canvas's shown size in device pixels, and SDL scales the program's
// frame into it, nearest-neighbour, so that no browser scales it. SDL's
// software renderer draws into a 2D canvas of the frame's own size, which
// every browser shows as image-rendering says. The page calls this each
// time it fits the canvas.
extern "C" EMSCRIPTEN_KEEPALIVE void fit_frame() {
  SDL_RendererInfo info{};
  if (RENDER == nullptr || SDL_GetRendererInfo(RENDER, &info) != 0 ||
      (info.flags & SDL_RENDERER_ACCELERATED) == 0) {
    return;
  }
  double shown_width = 0;
  double shown_height = 0;
  emscripten_get_element_css_size("#canvas", &shown_width, &shown_height);
  const double ratio = emscripten_get_device_pixel_ratio();
  // SDL's window is its canvas's backing store, and its renderer draws the
  // program's window, logically, into it.
  SDL_SetWindowSize(WINDOW, static_cast<int>(std::lround(shown_width * ratio)),
                    static_cast<int>(std::lround(shown_height * ratio)));
  SDL_RenderSetLogicalSize(RENDER, window_width, window_height);
}

// Does not return: main's own teardown is never reached, one_pass runs it.
void run_loop() {
  // The text drawn each frame, and the logo made before, scale as pixels.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetTextureScaleMode(IMAGE, SDL_ScaleModeNearest);
  fit_frame();
  emscripten_set_main_loop(one_pass, 0, 1);
}
