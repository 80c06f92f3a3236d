// Linked into every program of the sanitizer build. The leak checker passes
// over what the system libraries keep for the life of the process; anything
// of the program's own that leaks still fails the run.
#include <dlfcn.h>

#include <initializer_list>

// The sanitizer runtimes look these hooks up by their reserved names.
// NOLINTBEGIN(bugprone-reserved-identifier)

// A huge allocation that fails comes back to the library as null, which it
// reports as an error, instead of ending the run.
extern "C" const char *__asan_default_options() { return "detect_leaks=1:allocator_may_return_null=1"; }

// D-Bus keeps its connection's buffers until the process ends, and so does
// Mesa's GLX (Debian 13's Mesa 25 leaves them behind at exit). FreeType 2.12
// (Debian 12's) loses the 80-byte stream of a WOFF font that it inflated and
// then refused; Debian's library names none of its own functions, so the
// suppression can name only the library. A font the program forgets to close
// is still reported: SDL_ttf, not FreeType, allocates it.
extern "C" const char *__lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libGLX_mesa.so\nleak:libfreetype.so.6\n";
}

// Quiet about that, so that the program's stderr stays its own.
extern "C" const char *__lsan_default_options() { return "print_suppressions=0"; }

// NOLINTEND(bugprone-reserved-identifier)

#ifdef MW_GL_DRIVER
// Mesa loads its GL driver when a window is made and unloads it when the
// window goes, and the leak checker would then see what the driver keeps as
// leaks from nowhere. Held from the start, the driver stays, and so does
// what it keeps.
__attribute__((constructor)) static void hold_gl_driver() {
  for (const char *library : {MW_GL_DRIVER, "libEGL_mesa.so.0", "libGLX_mesa.so.0"}) {
    dlopen(library, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
  }
}
#endif
