// The files the program touches before the libraries do: its standard streams,
// the folder of its data files and the files themselves. How each platform
// names, looks at and opens them is in src/platform/.
#include "files.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform.hpp"

void open_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    struct stat st = {};
    if (fstat(fd, &st) != 0 && errno == EBADF) {
      // The lowest free number is this one: the ones below it are open.
      open(null_device, fd == 0 ? O_RDONLY : O_WRONLY);
    }
  }
}

std::optional<std::uint64_t> file_size(std::FILE *file) { return status_of(file).size; }

bool read_at(std::FILE *file, std::uint64_t at, unsigned char *into, std::size_t n) {
  return seek_to(file, at) && std::fread(into, 1, n, file) == n;
}

bool is_folder(const std::string &path) { return status_of(path).folder; }

std::optional<std::string> installed_data(const std::string &program_folder) {
  for (const std::string &folder : installed_data_folders(program_folder)) {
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
  const std::string hint = no_data_hint();
  if (hint.empty()) {
    return "";
  }
  const std::size_t end = path.rfind(path_separator);
  return end != std::string::npos && !is_folder(path.substr(0, end)) ? hint : "";
}

}  // namespace

std::optional<std::string> why_unreadable(const std::string &path) {
  // The libraries would wait forever on a pipe, and say of a missing file
  // only that they could not open it.
  const FileStatus status = status_of(path);
  if (status.error != 0) {
    return std::strerror(status.error) + no_data_hint_for(path);
  }
  if (!status.regular) {
    return "not a regular file";
  }
  return std::nullopt;
}

std::optional<std::string> why_data_folder_is_unusable(const std::string &folder) {
  const FileStatus status = status_of(folder.substr(0, folder.size() - 1));
  if (status.error != 0) {
    return status.error == ENOENT ? std::nullopt : std::optional<std::string>(std::strerror(status.error));
  }
  if (!status.folder) {
    return "not a folder";
  }
  return std::nullopt;
}
