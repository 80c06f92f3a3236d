// The files the program touches before the libraries do: its standard streams,
// the folder of its data files and the files themselves.
#include "files.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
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
  std::FILE *file = std::fopen(PATH, "rb");
  if (file == nullptr) {
    return std::strerror(errno);
  }
  std::fclose(file);
  return std::nullopt;
}

namespace {

uint32_t BIG_ENDIAN_AT(const std::array<unsigned char, 24> &bytes, std::size_t at) {
  return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 |
         uint32_t{bytes[at + 3]};
}

}  // namespace

std::optional<PictureSize> PNG_SIZE(const char *PATH) {
  // Signature, then the header chunk's length and name, then width and height.
  constexpr unsigned char START[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                       0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  std::array<unsigned char, 24> bytes{};
  std::FILE *file = std::fopen(PATH, "rb");
  if (file == nullptr) {
    return std::nullopt;
  }
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  if (got != bytes.size() || std::memcmp(bytes.data(), START, sizeof START) != 0) {
    return std::nullopt;
  }
  return PictureSize{BIG_ENDIAN_AT(bytes, 16), BIG_ENDIAN_AT(bytes, 20)};
}
