// A console or a terminal is where the program is started from, on every
// platform but Windows: stderr reaches the user, and nothing more is needed.
#include "console.hpp"

#include <cstdio>

void LEAVE_OWN_CONSOLE() {}

void write_failure(const std::string &line) { std::fprintf(stderr, "%s\n", line.c_str()); }

void SHOW_FAILURE(const std::string & /*line*/) {}
