// The files the program touches before the libraries do: its standard streams,
// the folder of its data files and the files themselves.
#include "files.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <io.h>
constexpr const char *NULL_DEVICE = "NUL";
#else
#include <unistd.h>
constexpr const char *NULL_DEVICE = "/dev/null";
#endif

void OPEN_STANDARD_STREAMS() {
  for (int fd = 0; fd <= 2; ++fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0 && errno == EBADF) {
      // The lowest free number is this one: the ones below it are open.
      open(NULL_DEVICE, fd == 0 ? O_RDONLY : O_WRONLY);
    }
  }
}

std::FILE *OPEN_FOR_READING(const std::string &PATH) { return std::fopen(PATH.c_str(), "rb"); }

std::optional<std::uint64_t> FILE_SIZE(std::FILE *OPENED) {
#ifdef _WIN32
  struct _stat64 st {};
  const bool known = _fstat64(_fileno(OPENED), &st) == 0;
#else
  struct stat st {};
  const bool known = fstat(fileno(OPENED), &st) == 0;
#endif
  if (!known || st.st_size < 0) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(st.st_size);
}

bool READ_AT(std::FILE *OPENED, std::uint64_t AT, unsigned char *INTO, std::size_t N) {
#ifdef _WIN32
  const bool there = AT <= INT64_MAX && _fseeki64(OPENED, static_cast<__int64>(AT), SEEK_SET) == 0;
#else
  const bool there = AT <= INT64_MAX && fseeko(OPENED, static_cast<off_t>(AT), SEEK_SET) == 0;
#endif
  return there && std::fread(INTO, 1, N, OPENED) == N;
}

bool IS_FOLDER(const std::string &PATH) {
  struct stat st {};
  return stat(PATH.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::string> INSTALLED_DATA(const std::string &PROGRAM_FOLDER) {
  for (const char *installed : {"../share/main_windows/data", "data"}) {
    const std::string folder = PROGRAM_FOLDER + installed;
    if (IS_FOLDER(folder)) {
      return folder + "/";
    }
  }
  return std::nullopt;
}

std::optional<std::string> UNREADABLE(const char *PATH) {
  // The libraries would wait forever on a pipe, and say of a missing or
  // unreadable file only that they could not open it.
  struct stat st {};
  if (stat(PATH, &st) != 0) {
    return std::strerror(errno);
  }
  if (!S_ISREG(st.st_mode)) {
    return "not a regular file";
  }
  std::FILE *file = OPEN_FOR_READING(PATH);
  if (file == nullptr) {
    return std::strerror(errno);
  }
  std::fclose(file);
  return std::nullopt;
}
