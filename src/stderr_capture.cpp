// What the libraries print on stderr while the program starts, caught in memory.
#include "stderr_capture.hpp"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string_view>
#include <utility>

#include "SDL.h"
#include "platform.hpp"

namespace {

// Enough for the last few lines of any library's complaints.
constexpr std::size_t kept_bytes = 4096;

struct Catch {
  int saved_stderr = -1;  // where stderr wrote before
  int from_pipe = -1;
  // The program's own end, on which the end of the catch is marked. A child
  // process a library started may hold stderr's end open for its whole life,
  // so the pipe's closing cannot be waited for.
  int to_pipe = -1;
  std::atomic<bool> ending{false};
  SDL_Thread *drain = nullptr;
  std::string kept;  // written by the drain alone, read once it has ended
};

// Written by the program once stderr is back, and so last of what matters.
constexpr char end_mark = '\0';

Catch active;

int drain_pipe(void * /*unused*/) {
  char buffer[1024];
  for (;;) {
    const auto n = read(active.from_pipe, buffer, sizeof buffer);
    // A signal may land on this thread; SDL's handlers do not restart reads.
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return 0;
    }
    const std::string_view piece(buffer, static_cast<std::size_t>(n));
    const std::size_t mark = active.ending ? piece.find(end_mark) : std::string_view::npos;
    active.kept.append(piece.substr(0, mark));
    if (mark != std::string_view::npos) {
      return 0;
    }
    if (active.kept.size() > kept_bytes) {
      active.kept.erase(0, active.kept.size() - kept_bytes);
    }
  }
}

// Stderr back where it wrote, if it was moved, and the drain ended once it
// has read all that was written before the end mark.
void stop_catching() {
  std::fflush(stderr);
  if (active.saved_stderr >= 0) {
    dup2(active.saved_stderr, STDERR_FILENO);
    close(active.saved_stderr);
  }
  if (active.drain != nullptr) {
    active.ending = true;
    static_cast<void>(write(active.to_pipe, &end_mark, 1));
    SDL_WaitThread(active.drain, nullptr);
  }
  close(active.to_pipe);
  close(active.from_pipe);
  active.saved_stderr = active.from_pipe = active.to_pipe = -1;
  active.ending = false;
  active.drain = nullptr;
}

}  // namespace

void catch_stderr() {
  std::fflush(stderr);
  int ends[2];
  if (!make_pipe(ends)) {
    return;
  }
  active.saved_stderr = copy_of_stderr();
  active.from_pipe = ends[0];
  active.to_pipe = ends[1];
  if (active.saved_stderr >= 0 && dup2(ends[1], STDERR_FILENO) >= 0) {
    // Where no second thread can run (a browser without threads), stderr
    // goes back at once: a pipe nobody drains would block its writer.
    active.drain = SDL_CreateThread(drain_pipe, "stderr", nullptr);
  }
  if (active.drain == nullptr) {
    stop_catching();
  }
}

std::string caught_stderr() {
  if (active.drain == nullptr) {
    return {};
  }
  stop_catching();
  return std::exchange(active.kept, {});
}
