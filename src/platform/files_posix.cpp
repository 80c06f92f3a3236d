// How Linux and the web's file system name, look at and open files: as
// POSIX does, the paths as they are.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "files.hpp"
#include "platform.hpp"

// Paths reach the C library unchanged, and both status_of overloads pass their stat result through
// status_from, so a path and an open stream are described alike.
const char path_separator = '/';
const char *const null_device = "/dev/null";

std::FILE *open_for_reading(const std::string &path) { return std::fopen(path.c_str(), "rb"); }

// Reads errno, so call it right after the failed open, before another call overwrites it.
std::string why_not_opened() { return std::strerror(errno); }

std::string path_for_libraries(const std::string &path) { return path; }

namespace {

FileStatus status_from(int result, const struct stat &st) {
  if (result != 0) {
    return {errno, false, false, std::nullopt};
  }
  // A negative size becomes no size, since the cast would make -1 a huge number.
  return {
      0, S_ISREG(st.st_mode), S_ISDIR(st.st_mode),
      st.st_size < 0 ? std::nullopt : std::optional<std::uint64_t>(static_cast<std::uint64_t>(st.st_size))};
}

}  // namespace

FileStatus status_of(const std::string &path) {
  struct stat st = {};
  const int result = stat(path.c_str(), &st);
  return status_from(result, st);
}

FileStatus status_of(std::FILE *file) {
  struct stat st = {};
  const int result = fstat(fileno(file), &st);
  return status_from(result, st);
}

bool seek_to(std::FILE *file, std::uint64_t at) {
  // An offset of 2^63 is refused before the cast could turn it negative.
  return at <= INT64_MAX && fseeko(file, static_cast<off_t>(at), SEEK_SET) == 0;
}

std::string no_data_hint() { return ""; }
