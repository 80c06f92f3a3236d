// A console or a terminal is where the program is started from, on every
// platform but Windows: stderr reaches the user, and nothing more is needed.
#include <cstdio>

#include "console.hpp"

void leave_own_console() {}

void write_failure(const std::string &line) { std::fprintf(stderr, "%s\n", line.c_str()); }

void show_failure(const std::string & /*line*/) {}
