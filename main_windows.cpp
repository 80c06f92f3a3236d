// main_windows: a logo, a caption and a frame-rate read-out, redrawn as fast
// as the renderer allows, until the window is closed or Escape is pressed.
#include "app.hpp"

// SDL's entry shim on Windows needs exactly this signature.
int main(int /*argc*/, char * /*argv*/[]) {
  // Start-up
  if (!start_up()) {
    tear_down();
    return 1;
  }

  // Frame loop
  run_loop();

  // Teardown
  tear_down();
  return 0;
}
