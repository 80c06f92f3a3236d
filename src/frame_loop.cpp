// The frame loop: one pass a frame, as fast as presenting allows, until an
// event clears the run flag.
#include "app.hpp"

void RUNLOOP() {
  while (LOOPGAME) {
    POLLEVENTS();
    if (!LOOPGAME) {
      break;
    }
    RUNFRAME();
  }
}
