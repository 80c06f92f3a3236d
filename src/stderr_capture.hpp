// What the libraries print on stderr while the program starts: SDL's video
// drivers, the Wayland client library, libpng. Their lines would stand beside
// the program's own, or be all that a good start prints; they are caught in
// memory instead, and the program says in its own line what it needs of them.
#pragma once

#include <string>

// From now on, what is written on stderr goes into memory, drained as it
// comes so that no writer can block on it; the last few kilobytes are kept.
// Does nothing where stderr cannot be caught (a browser without threads).
void catch_stderr();

// Ends the catch, stderr writing where it did before, and gives what it caught.
std::string caught_stderr();
