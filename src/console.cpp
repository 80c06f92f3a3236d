// A console or a terminal is where the program is started from, on every
// platform but Windows: stderr reaches the user, and nothing more is needed.
#include "console.hpp"

void LEAVE_OWN_CONSOLE() {}

void SHOW_FAILURE(const std::string & /*line*/) {}
