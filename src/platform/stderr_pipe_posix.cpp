// The catch of stderr's pipe and copy on Linux and the web: closed on exec.
#include <fcntl.h>
#include <unistd.h>

#include "platform.hpp"

bool make_pipe(int ends[2]) {
  if (pipe(ends) != 0) {
    return false;
  }
  fcntl(ends[0], F_SETFD, FD_CLOEXEC);
  fcntl(ends[1], F_SETFD, FD_CLOEXEC);
  return true;
}

int copy_of_stderr() { return fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0); }
