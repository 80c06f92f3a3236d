// What the platforms do each in their own way, beneath the program's files
// and its catch of stderr. Which file of src/platform/ gives these on which
// platform is the table of platforms in CMakeLists.txt; no other file of src/
// asks which platform it is on.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// files_<platform>.cpp: how the platform looks at files and opens them, and
// the path, the reason and the library path of files.hpp.

// Where a standard stream that is closed is opened instead.
extern const char *const null_device;

// What one look at a path, or at an open file, tells.
struct FileStatus {
  int error = 0;  // errno's word when there was nothing to look at, else 0
  bool regular = false;
  bool folder = false;
  std::optional<std::uint64_t> size;
};
FileStatus status_of(const std::string &path);
FileStatus status_of(std::FILE *file);

// Puts the open file at at, a 64-bit offset on every platform.
bool seek_to(std::FILE *file, std::uint64_t at);

// What the failure line of a data file that is missing with its folder adds
// for a user who started the program without any data folder, if anything.
std::string no_data_hint();

// data_folders_<platform>.cpp: where the data installed with the program may
// be, found from program_folder (its own folder, ending in its separator),
// in the order looked at.
std::vector<std::string> installed_data_folders(const std::string &program_folder);

// stderr_pipe_<platform>.cpp: a pipe, and a copy of stderr, that stay the
// program's own (a process a library starts must not inherit them, or it
// would hold the pipe, and the program's stderr, open for its whole life),
// and that change no byte on the way.
bool make_pipe(int ends[2]);
int copy_of_stderr();
