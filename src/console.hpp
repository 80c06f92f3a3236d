// Where the program's user reads why it could not start. From a console (or
// a terminal) that is stderr. On Windows a console program started any other
// way, by a double-click in Explorer say, gets a console window of its own,
// which stands empty beside the program and closes with it, taking the line
// along: there the program lets that console go and shows failures in a box.
#pragma once

#include <string>

// Lets go of a console that was made for this program alone and that the
// user sees. Does nothing anywhere else.
void leave_own_console();

// Writes line, a start-up failure, on stderr with its line end: on Windows
// as wide characters when stderr is a console, which would show UTF-8 bytes
// in its own code page; as UTF-8 everywhere else.
void write_failure(const std::string &line);

// Shows line, a start-up failure already written on stderr, in a message box
// that stays until it is closed, when stderr was the console let go: at the
// program's exit, once its window has gone. Does nothing anywhere else.
void show_failure(const std::string &line);
