// The catch of stderr's pipe and copy on Windows: the pipe not inherited, and
// binary, so that no line end is changed on the way.
#include <fcntl.h>
#include <io.h>
#include <unistd.h>

#include "platform.hpp"

namespace {

// What the pipe holds before a writer waits for the drain.
constexpr unsigned pipe_bytes = 4096;

}  // namespace

bool make_pipe(int ends[2]) { return _pipe(ends, pipe_bytes, _O_BINARY | _O_NOINHERIT) == 0; }

int copy_of_stderr() { return dup(STDERR_FILENO); }
