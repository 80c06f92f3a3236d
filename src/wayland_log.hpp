// What the Wayland client library says on stderr when the program starts.
#pragma once

// SDL tries Wayland when X11 finds no display. Where nothing names a Wayland
// display and there is no XDG_RUNTIME_DIR to look for the default one in, the
// Wayland client library cannot connect, and says so on stderr before the
// program's own line about the missing display: that one complaint is dropped.
// Every other message of the library, and every other case, is left as it is.
// Does nothing where the library is not loaded, and off Linux.
void quiet_unasked_wayland();
