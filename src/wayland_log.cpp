// What the Wayland client library says on stderr when the program starts.
#include "wayland_log.hpp"

#ifdef __linux__

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using LogHandler = void (*)(const char *format, va_list arguments);

// The library's own handler prints every message on stderr; this one prints
// all but the complaint about XDG_RUNTIME_DIR.
void log_all_but_the_runtime_folder(const char *format, va_list arguments) {
  if (std::strstr(format, "XDG_RUNTIME_DIR") == nullptr) {
    std::vfprintf(stderr, format, arguments);
  }
}

}  // namespace

void quiet_unasked_wayland() {
  if (std::getenv("WAYLAND_DISPLAY") != nullptr || std::getenv("WAYLAND_SOCKET") != nullptr ||
      std::getenv("XDG_RUNTIME_DIR") != nullptr) {
    return;
  }
  // Through the library that Debian's SDL links, so that a program with an
  // SDL built without Wayland loads nothing more. An SDL that loads the
  // library itself, later, in SDL_Init, leaves the complaint as it is.
  void *set_handler = dlsym(RTLD_DEFAULT, "wl_log_set_handler_client");
  if (set_handler != nullptr) {
    reinterpret_cast<void (*)(LogHandler)>(set_handler)(log_all_but_the_runtime_folder);
  }
}

#else

void quiet_unasked_wayland() {}

#endif
