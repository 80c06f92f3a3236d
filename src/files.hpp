// The files the program touches before the libraries do: its standard streams,
// the folder of its data files and the files themselves.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

// What stands between a folder and what it holds in the paths the program
// shows, as each platform writes them.
#ifdef _WIN32
constexpr char PATH_SEPARATOR = '\\';
#else
constexpr char PATH_SEPARATOR = '/';
#endif

// Opens each of the standard streams that is closed on the null device, so
// that no file opened later takes its number and receives what is written to it.
void OPEN_STANDARD_STREAMS();

// Opens the file at PATH, a UTF-8 path, for reading bytes, or gives nothing.
// Every file the program checks is opened here, so that each platform's way
// of naming files lives in one place.
std::FILE *OPEN_FOR_READING(const std::string &PATH);

// Why the last OPEN_FOR_READING gave nothing: on Windows in Windows' own
// words, in the user's language; elsewhere strerror's.
std::string why_not_opened();

// The size in bytes of the open file OPENED, in 64 bits on every platform.
std::optional<std::uint64_t> FILE_SIZE(std::FILE *OPENED);

// Reads exactly N bytes at AT, a 64-bit offset on every platform, of the open
// file OPENED into INTO, or gives false.
bool READ_AT(std::FILE *OPENED, std::uint64_t AT, unsigned char *INTO, std::size_t N);

// Whether PATH is a folder; asked without a slash at its end, which
// Windows' stat() refuses.
bool IS_FOLDER(const std::string &PATH);

// The data installed with the program, found from PROGRAM_FOLDER (its own
// folder, ending in its separator): ../share/main_windows/data/ when that
// folder is a bin/ folder of an installed tree (never on Windows), or data/
// beside the program as in the Windows zip. With its separator at its end;
// nothing when neither is there.
std::optional<std::string> INSTALLED_DATA(const std::string &PROGRAM_FOLDER);

// The data folder the build was configured to install, with its separator at
// its end: for a program that cannot tell where it is. Nothing when it is
// not there, or where the program is not installed into a fixed tree.
std::optional<std::string> CONFIGURED_DATA();

// Why PATH cannot be read as a data file ("No such file or directory",
// "Permission denied", "not a regular file"), or nothing when it can. On
// Windows, a file missing with its folder ends with a hint to extract the
// whole zip: the program was started without any data folder.
std::optional<std::string> UNREADABLE(const char *PATH);
