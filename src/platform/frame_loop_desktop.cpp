// The frame loop: one pass a frame, as fast as presenting allows, until an
// event clears the run flag.
#include "app.hpp"

void run_loop() {
  while (LOOPGAME) {
    poll_events();
    if (!LOOPGAME) {
      break;
    }
    run_frame();
  }
}
