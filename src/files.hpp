// The files the program touches before the libraries do: its standard streams,
// the folder of its data files and the files themselves.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

// What stands between a folder and what it holds in the paths the program
// shows, as each platform writes them.
extern const char path_separator;

// Opens each of the standard streams that is closed on the null device, so
// that no file opened later takes its number and receives what is written to it.
void open_standard_streams();

// Opens the file at path, a UTF-8 path, for reading bytes, or gives nothing.
// Every file the program checks is opened here, so that each platform's way
// of naming files lives in one place.
std::FILE *open_for_reading(const std::string &path);

// Why the last open_for_reading gave nothing: on Windows in Windows' own
// words, in the user's language; elsewhere strerror's.
std::string why_not_opened();

// The size in bytes of the open file, in 64 bits on every platform.
std::optional<std::uint64_t> file_size(std::FILE *file);

// Reads exactly n bytes of the open file into into, from at, a 64-bit
// offset on every platform, or gives false.
bool read_at(std::FILE *file, std::uint64_t at, unsigned char *into, std::size_t n);

// Whether path is a folder; asked without a slash at its end, which
// Windows' stat() refuses.
bool is_folder(const std::string &path);

// The data installed with the program, found from program_folder (its own
// folder, ending in its separator): ../share/main_windows/data/ when that
// folder is a bin/ folder of an installed tree (never on Windows), or data/
// beside the program as in the Windows zip. With its separator at its end;
// nothing when neither is there.
std::optional<std::string> installed_data(const std::string &program_folder);

// The data folder the build was configured to install, with its separator at
// its end: for a program that cannot tell where it is. Nothing when it is
// not there, or where the program is not installed into a fixed tree.
std::optional<std::string> configured_data();

// Why the data folder (ending in its separator) is there but cannot hold
// the data files ("Too many levels of symbolic links", "not a folder"), or
// nothing: a folder that is missing is left for each file to say it is
// missing, as the user looks for the file.
std::optional<std::string> why_data_folder_is_unusable(const std::string &folder);

// Why path cannot be read as a data file ("No such file or directory", "not
// a regular file"), or nothing when it may be: what one look at it tells. On
// Windows, a file missing with its folder ends with a hint to extract the
// whole zip: the program was started without any data folder.
std::optional<std::string> why_unreadable(const std::string &path);

// Path as the libraries must be given it to open the same file as
// open_for_reading: on Windows its full form, marked \\?\ where it is long.
std::string path_for_libraries(const std::string &path);
