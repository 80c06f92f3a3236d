// The files the program touches before the libraries do: its standard streams,
// the folder of its data files and the files themselves.
#include "files.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

// How each platform names and opens files.
#ifdef _WIN32
#include <io.h>
#include <windows.h>

std::wstring wide_of(const std::string &utf8) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(size > 0 ? size : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), size);
  wide.pop_back();
  return wide;
}

namespace {

constexpr const char *null_device = "NUL";
// Beside a program in C:\bin, C:\share could be anyone's.
constexpr bool looks_in_install_trees = false;
constexpr bool looks_beside_program = true;
using FileStatus = struct _stat64;

// Windows' narrow file functions read a path in the ANSI code page, not as
// UTF-8, and refuse one past MAX_PATH characters unless it is a full path
// marked \\?\, which Windows takes as it is: no / and no .. in it.
std::wstring windows_path(const std::string &path) {
  std::wstring wide = wide_of(path);
  std::wstring full(GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr), L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length == 0 || length >= full.size()) {
    return wide;
  }
  full.resize(length);
  if (full.size() < MAX_PATH) {
    return full;
  }
  // A path marked already (the program started by one) stays as it is.
  if (full.rfind(L"\\\\?\\", 0) == 0 || full.rfind(L"\\\\.\\", 0) == 0) {
    return full;
  }
  return full.rfind(L"\\\\", 0) == 0 ? L"\\\\?\\UNC\\" + full.substr(2) : L"\\\\?\\" + full;
}

// Why the last open failed, as Windows said it: errno has room only for what
// C knows, and calls a file another program holds "Permission denied".
DWORD last_open_error = 0;

std::FILE *open_native(const std::string &path) {
  std::FILE *file = _wfopen(windows_path(path).c_str(), L"rb");
  last_open_error = file == nullptr ? GetLastError() : 0;
  return file;
}

std::string utf8(const std::wstring &wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(size > 0 ? size : 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, text.data(), size, nullptr, nullptr);
  text.pop_back();
  return text;
}

// Windows' own words for the last failed open, in the user's language.
std::string reason_of_failed_open() {
  constexpr DWORD from_windows =
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  wchar_t *message = nullptr;
  // With ALLOCATE_BUFFER the buffer argument receives the address of the text.
  const DWORD length = last_open_error == 0
                           ? 0
                           : FormatMessageW(from_windows, nullptr, last_open_error, 0,
                                            reinterpret_cast<wchar_t *>(&message), 0, nullptr);
  if (length == 0) {
    return std::strerror(errno);
  }
  std::wstring reason(message, length);
  LocalFree(message);
  while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' || reason.back() == L' ')) {
    reason.pop_back();
  }
  return utf8(reason);
}

// What a user who started the program from inside its zip, which Explorer
// copies out alone, needs to know.
constexpr const char *no_data_hint =
    " (extract the whole zip first, then start main_windows.exe from its folder)";

// SDL opens a file by a UTF-8 path, which it turns into Windows' wide
// characters itself: the same path the program's own opens use.
std::string library_path(const std::string &path) { return utf8(windows_path(path)); }

int status_of(const std::string &path, FileStatus *status) {
  return _wstat64(windows_path(path).c_str(), status);
}

int status_of(std::FILE *file, FileStatus *status) { return _fstat64(_fileno(file), status); }

}  // namespace
#else
#include <unistd.h>

namespace {

constexpr const char *null_device = "/dev/null";
#ifdef __EMSCRIPTEN__
// A page has no folder of its own: its data/ is where it starts.
constexpr bool looks_in_install_trees = false;
constexpr bool looks_beside_program = false;
#else
constexpr bool looks_in_install_trees = true;
constexpr bool looks_beside_program = true;
#endif
using FileStatus = struct stat;

std::FILE *open_native(const std::string &path) { return std::fopen(path.c_str(), "rb"); }

std::string library_path(const std::string &path) { return path; }

std::string reason_of_failed_open() { return std::strerror(errno); }

constexpr const char *no_data_hint = "";

int status_of(const std::string &path, FileStatus *status) { return stat(path.c_str(), status); }

int status_of(std::FILE *file, FileStatus *status) { return fstat(fileno(file), status); }

}  // namespace
#endif

void open_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    struct stat st = {};
    if (fstat(fd, &st) != 0 && errno == EBADF) {
      // The lowest free number is this one: the ones below it are open.
      open(null_device, fd == 0 ? O_RDONLY : O_WRONLY);
    }
  }
}

std::FILE *open_for_reading(const std::string &path) { return open_native(path); }

std::string why_not_opened() { return reason_of_failed_open(); }

std::optional<std::uint64_t> file_size(std::FILE *file) {
  FileStatus st{};
  if (status_of(file, &st) != 0 || st.st_size < 0) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(st.st_size);
}

bool read_at(std::FILE *file, std::uint64_t at, unsigned char *into, std::size_t n) {
#ifdef _WIN32
  const bool there = at <= INT64_MAX && _fseeki64(file, static_cast<__int64>(at), SEEK_SET) == 0;
#else
  const bool there = at <= INT64_MAX && fseeko(file, static_cast<off_t>(at), SEEK_SET) == 0;
#endif
  return there && std::fread(into, 1, n, file) == n;
}

bool is_folder(const std::string &path) {
  FileStatus st{};
  return status_of(path, &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::string> installed_data(const std::string &program_folder) {
  std::vector<std::string> folders;
  if (looks_in_install_trees && program_folder.ends_with("/bin/")) {
    folders.push_back(program_folder + "../share/main_windows/data");
  }
  if (looks_beside_program) {
    folders.push_back(program_folder + "data");
  }
  for (const std::string &folder : folders) {
    if (is_folder(folder)) {
      return folder + path_separator;
    }
  }
  return std::nullopt;
}

std::optional<std::string> configured_data() {
#ifdef MW_CONFIGURED_DATA
  if (is_folder(MW_CONFIGURED_DATA)) {
    return std::string(MW_CONFIGURED_DATA) + path_separator;
  }
#endif
  return std::nullopt;
}

namespace {

// Said of a missing data file whose folder is missing too: then the program
// found no data folder at all, neither its own nor one where it started.
std::string no_data_hint_for(const std::string &path) {
  if (*no_data_hint == '\0') {
    return "";
  }
  const std::size_t end = path.rfind(path_separator);
  return end != std::string::npos && !is_folder(path.substr(0, end)) ? no_data_hint : "";
}

}  // namespace

std::optional<std::string> why_unreadable(const std::string &path) {
  // The libraries would wait forever on a pipe, and say of a missing file
  // only that they could not open it.
  FileStatus st{};
  if (status_of(path, &st) != 0) {
    const std::string why = std::strerror(errno);
    return why + no_data_hint_for(path);
  }
  if (!S_ISREG(st.st_mode)) {
    return "not a regular file";
  }
  return std::nullopt;
}

std::optional<std::string> why_data_folder_is_unusable(const std::string &folder) {
  FileStatus st{};
  if (status_of(folder.substr(0, folder.size() - 1), &st) != 0) {
    return errno == ENOENT ? std::nullopt : std::optional<std::string>(std::strerror(errno));
  }
  if (!S_ISDIR(st.st_mode)) {
    return "not a folder";
  }
  return std::nullopt;
}

std::string path_for_libraries(const std::string &path) { return library_path(path); }
