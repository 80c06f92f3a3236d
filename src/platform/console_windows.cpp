// On Windows a console program that is not started from a console, as on a
// double-click in Explorer, gets a new console of its own: an empty window
// beside the program for the whole run, and the only place its start-up
// failure would be written, gone the moment the program ends. And a console
// reads the bytes written to it in its own code page, garbling a UTF-8 line:
// a line for a console goes to it as wide characters.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "console.hpp"
#include "platform/windows_text.hpp"

namespace {

// Whether stderr went to the console that was let go, and so reaches no one.
bool failures_in_a_box = false;

// The failure the box shows once the program has torn down, so that no empty
// window stands beside it.
std::string failure;

// MessageBoxW, not SDL_ShowSimpleMessageBox: under the manifest's Common
// Controls 6, SDL shows a task dialog, not the message box users know.
void show_box() { MessageBoxW(nullptr, wide_of(failure).c_str(), L"main_windows", MB_OK | MB_ICONERROR); }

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

void write_failure(const std::string &line) {
  HANDLE console = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (GetConsoleMode(console, &mode) != FALSE) {
    // CR LF, as the C library's text mode ends the line written elsewhere.
    const std::wstring text = wide_of(line) + L"\r\n";
    DWORD written = 0;
    if (WriteConsoleW(console, text.c_str(), static_cast<DWORD>(text.size()), &written, nullptr) != FALSE) {
      return;
    }
  }
  std::fprintf(stderr, "%s\n", line.c_str());
}

void show_failure(const std::string &line) {
  if (!failures_in_a_box || !failure.empty()) {
    return;
  }
  failure = line;
  std::atexit(show_box);
}
