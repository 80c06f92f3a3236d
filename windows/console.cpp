// On Windows a console program that is not started from a console, as on a
// double-click in Explorer, gets a new console of its own: an empty window
// beside the program for the whole run, and the only place its start-up
// failure would be written, gone the moment the program ends.
#include "console.hpp"

#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

// Whether stderr went to the console that was let go, and so reaches no one.
bool failures_in_a_box = false;

// The failure the box shows once the program has torn down, so that no empty
// window stands beside it.
std::string failure;

void show_box() {
  // The libraries' reasons are UTF-8.
  const int size = MultiByteToWideChar(CP_UTF8, 0, failure.c_str(), -1, nullptr, 0);
  std::wstring text(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, failure.c_str(), -1, text.data(), size);
  MessageBoxW(nullptr, text.c_str(), L"main_windows", MB_OK | MB_ICONERROR);
}

}  // namespace

void leave_own_console() {
  // A console shared with another process is the one the program was started
  // from (cmd, PowerShell); one whose window is hidden is not in the user's
  // way (Wine gives a program started from a terminal such a console).
  DWORD processes[2];
  if (GetConsoleProcessList(processes, 2) != 1 || IsWindowVisible(GetConsoleWindow()) == FALSE) {
    return;
  }
  DWORD mode = 0;
  failures_in_a_box = GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != FALSE;
  FreeConsole();
}

void show_failure(const std::string &line) {
  if (!failures_in_a_box || !failure.empty()) {
    return;
  }
  failure = line;
  std::atexit(show_box);
}
