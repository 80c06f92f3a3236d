// The files the program touches before the libraries do: its standard streams,
// the folder of its data files and the files themselves.
#include "files.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

// How each platform names and opens files.
#ifdef _WIN32
#include <io.h>
#include <windows.h>

namespace {

constexpr const char *NULL_DEVICE = "NUL";
// Beside a program in C:\bin, C:\share could be anyone's.
constexpr bool INSTALL_TREES = false;
constexpr bool DATA_BESIDE = true;
using FileStatus = struct _stat64;

std::wstring WIDE(const std::string &utf8) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(size > 0 ? size : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), size);
  wide.pop_back();
  return wide;
}

// Windows' narrow file functions read a path in the ANSI code page, not as
// UTF-8, and refuse one past MAX_PATH characters unless it is a full path
// marked \\?\, which Windows takes as it is: no / and no .. in it.
std::wstring WINDOWS_PATH(const std::string &path) {
  const std::wstring wide = WIDE(path);
  std::wstring full(GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr), L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length == 0 || length >= full.size()) {
    return wide;
  }
  full.resize(length);
  if (full.size() < MAX_PATH) {
    return full;
  }
  return full.rfind(L"\\\\", 0) == 0 ? L"\\\\?\\UNC\\" + full.substr(2) : L"\\\\?\\" + full;
}

std::FILE *OPEN_PATH(const std::string &path) { return _wfopen(WINDOWS_PATH(path).c_str(), L"rb"); }

int STATUS_OF(const std::string &path, FileStatus *status) {
  return _wstat64(WINDOWS_PATH(path).c_str(), status);
}

int STATUS_OF(std::FILE *file, FileStatus *status) { return _fstat64(_fileno(file), status); }

}  // namespace
#else
#include <unistd.h>

namespace {

constexpr const char *NULL_DEVICE = "/dev/null";
#ifdef __EMSCRIPTEN__
// A page has no folder of its own: its data/ is where it starts.
constexpr bool INSTALL_TREES = false;
constexpr bool DATA_BESIDE = false;
#else
constexpr bool INSTALL_TREES = true;
constexpr bool DATA_BESIDE = true;
#endif
using FileStatus = struct stat;

std::FILE *OPEN_PATH(const std::string &path) { return std::fopen(path.c_str(), "rb"); }

int STATUS_OF(const std::string &path, FileStatus *status) { return stat(path.c_str(), status); }

int STATUS_OF(std::FILE *file, FileStatus *status) { return fstat(fileno(file), status); }

}  // namespace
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

std::FILE *OPEN_FOR_READING(const std::string &PATH) { return OPEN_PATH(PATH); }

std::optional<std::uint64_t> FILE_SIZE(std::FILE *OPENED) {
  FileStatus st{};
  if (STATUS_OF(OPENED, &st) != 0 || st.st_size < 0) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(st.st_size);
}

bool IS_FOLDER(const std::string &PATH) {
  FileStatus st{};
  return STATUS_OF(PATH, &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::string> INSTALLED_DATA(const std::string &PROGRAM_FOLDER) {
  std::vector<std::string> folders;
  if (INSTALL_TREES && PROGRAM_FOLDER.ends_with("/bin/")) {
    folders.push_back(PROGRAM_FOLDER + "../share/main_windows/data");
  }
  if (DATA_BESIDE) {
    folders.push_back(PROGRAM_FOLDER + "data");
  }
  for (const std::string &folder : folders) {
    if (IS_FOLDER(folder)) {
      return folder + PATH_SEPARATOR;
    }
  }
  return std::nullopt;
}

std::optional<std::string> CONFIGURED_DATA() {
#ifdef MW_CONFIGURED_DATA
  if (IS_FOLDER(MW_CONFIGURED_DATA)) {
    return std::string(MW_CONFIGURED_DATA) + PATH_SEPARATOR;
  }
#endif
  return std::nullopt;
}

std::optional<std::string> UNREADABLE(const char *PATH) {
  // The libraries would wait forever on a pipe, and say of a missing or
  // unreadable file only that they could not open it.
  FileStatus st{};
  if (STATUS_OF(PATH, &st) != 0) {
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

namespace {

uint32_t BIG_ENDIAN_AT(const unsigned char *at) {
  return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | uint32_t{at[3]};
}

uint16_t BIG_ENDIAN_16_AT(const unsigned char *at) { return static_cast<uint16_t>(at[0] << 8 | at[1]); }

// A font's offset table (version, number of tables, three search hints), then
// one record for each table: tag, checksum, offset, length.
constexpr std::size_t OFFSET_TABLE = 12;
constexpr std::size_t TABLE_RECORD = 16;

// The versions of a single TrueType or OpenType font; a collection ("ttcf")
// and anything else are left to the font library.
bool SFNT_VERSION(uint32_t version) {
  return version == 0x00010000 || version == 0x74727565 /* true */ || version == 0x4F54544F /* OTTO */;
}

// Whether every table the directory lists lies within a file of SIZE bytes.
bool TABLES_WITHIN(const std::vector<unsigned char> &directory, std::uint64_t size) {
  for (std::size_t at = OFFSET_TABLE; at < directory.size(); at += TABLE_RECORD) {
    // In 64 bits, so that an offset and a length near 4 GiB cannot wrap around.
    const std::uint64_t end =
        std::uint64_t{BIG_ENDIAN_AT(&directory[at + 8])} + BIG_ENDIAN_AT(&directory[at + 12]);
    if (end > size) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<PictureSize> PNG_SIZE(const char *PATH) {
  // Signature, then the header chunk's length and name, then width and height.
  constexpr unsigned char START[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                       0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  std::array<unsigned char, 24> bytes{};
  std::FILE *file = OPEN_FOR_READING(PATH);
  if (file == nullptr) {
    return std::nullopt;
  }
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  if (got != bytes.size() || std::memcmp(bytes.data(), START, sizeof START) != 0) {
    return std::nullopt;
  }
  return PictureSize{BIG_ENDIAN_AT(&bytes[16]), BIG_ENDIAN_AT(&bytes[20])};
}

std::optional<std::string> FONT_DAMAGE(const char *PATH) {
  // The font library takes a font's tables from where its directory says they
  // are: a file cut short opens without complaint and then draws no text.
  std::FILE *file = OPEN_FOR_READING(PATH);
  if (file == nullptr) {
    return std::nullopt;
  }
  const std::optional<std::uint64_t> size = FILE_SIZE(file);
  if (!size) {
    std::fclose(file);
    return std::nullopt;
  }
  std::vector<unsigned char> directory(OFFSET_TABLE);
  std::size_t got = std::fread(directory.data(), 1, OFFSET_TABLE, file);
  const bool font = got >= 4 && SFNT_VERSION(BIG_ENDIAN_AT(directory.data()));
  if (font && got == OFFSET_TABLE) {
    directory.resize(OFFSET_TABLE + TABLE_RECORD * BIG_ENDIAN_16_AT(&directory[4]));
    got += std::fread(directory.data() + OFFSET_TABLE, 1, directory.size() - OFFSET_TABLE, file);
  }
  std::fclose(file);
  if (!font) {
    return std::nullopt;
  }
  if (got < directory.size() || !TABLES_WITHIN(directory, *size)) {
    return "the file is cut short";
  }
  return std::nullopt;
}
