// How Windows names, looks at and opens files: its narrow file functions
// read a path in the ANSI code page, not as UTF-8, and refuse one past
// MAX_PATH characters, so every path goes to its wide ones, in full.
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "files.hpp"
#include "platform.hpp"
#include "platform/windows_text.hpp"

const char path_separator = '\\';
const char *const null_device = "NUL";

std::wstring wide_of(const std::string &utf8) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(size > 0 ? size : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), size);
  wide.pop_back();
  return wide;
}

namespace {

// A full path, marked \\?\ where it is long, which Windows takes as it is:
// no / and no .. in it.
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

std::string utf8(const std::wstring &wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(size > 0 ? size : 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, text.data(), size, nullptr, nullptr);
  text.pop_back();
  return text;
}

// Why the last open failed, as Windows said it: errno has room only for what
// C knows, and calls a file another program holds "Permission denied".
DWORD last_open_error = 0;

FileStatus status_from(int result, const struct _stat64 &st) {
  if (result != 0) {
    return {errno, false, false, std::nullopt};
  }
  return {
      0, S_ISREG(st.st_mode), S_ISDIR(st.st_mode),
      st.st_size < 0 ? std::nullopt : std::optional<std::uint64_t>(static_cast<std::uint64_t>(st.st_size))};
}

}  // namespace

std::FILE *open_for_reading(const std::string &path) {
  std::FILE *file = _wfopen(windows_path(path).c_str(), L"rb");
  last_open_error = file == nullptr ? GetLastError() : 0;
  return file;
}

// Windows' own words for the last failed open, in the user's language.
std::string why_not_opened() {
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

// SDL opens a file by a UTF-8 path, which it turns into Windows' wide
// characters itself: the same path the program's own opens use.
std::string path_for_libraries(const std::string &path) { return utf8(windows_path(path)); }

FileStatus status_of(const std::string &path) {
  struct _stat64 st = {};
  const int result = _wstat64(windows_path(path).c_str(), &st);
  return status_from(result, st);
}

FileStatus status_of(std::FILE *file) {
  struct _stat64 st = {};
  const int result = _fstat64(_fileno(file), &st);
  return status_from(result, st);
}

bool seek_to(std::FILE *file, std::uint64_t at) {
  return at <= INT64_MAX && _fseeki64(file, static_cast<__int64>(at), SEEK_SET) == 0;
}

// What a user who started the program from inside its zip, which Explorer
// copies out alone, needs to know.
std::string no_data_hint() {
  return " (extract the whole zip first, then start main_windows.exe from its folder)";
}
