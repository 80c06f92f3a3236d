// Starts main_windows.exe as Explorer does on a double-click, or from a
// console, and checks what a user would see:
//
//   launch double-click-fails PROGRAM LINE   a box of the program says LINE
//                                            and stays until it is closed;
//                                            then the program ends with 1
//   launch double-click-runs PROGRAM         its window shows; closed, the
//                                            program ends with 0
//   launch from-console-fails PROGRAM LINE   LINE is written in the console
//                                            it shares; no box shows; then
//                                            the program ends with 1
//   launch captured-fails PROGRAM LINE       the same, in a new console of
//                                            its own with stderr on a pipe:
//                                            LINE on the pipe
//   launch from-elsewhere-runs PACKAGE       copies of the folder PACKAGE,
//                                            under names no code page holds
//                                            and a long one, each started by
//                                            its full path from C:\ and from
//                                            a folder with a data\ of its
//                                            own: each shows its window and
//                                            ends with 0 on Escape
//
//   launch console-shows-its-folder PACKAGE  its program and logo in C:\テスト,
//                                            started from a console: the
//                                            line read back names テスト
//   launch alone-in-temp-fails PACKAGE line  its program alone in a temporary
//                                            folder, double-clicked: its box
//                                            says line
//   launch semicolon-folder-runs PACKAGE     a copy in a folder with a ';' in
//                                            its name, started from C:\,
//                                            shows its frame and ends with 0
//   launch held-font-fails PACKAGE           a copy whose font is held open,
//                                            shared with no one: the line
//                                            gives Windows' sharing violation
//
// While a double-clicked program shows its box or its window, no console
// belongs to it and none is on the screen. Every wait has a time limit, and
// the program is ended when a check fails.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "look.hpp"

namespace {

// Bounds that only a hang reaches, on a busy machine of two cores too: Wine
// takes seconds to bring a program up, and about three to end it.
constexpr DWORD starts_within = 180000;
constexpr DWORD ends_within = 180000;
constexpr DWORD stays_for = 2000;
constexpr const char *box_class = "#32770";
constexpr const char *sdl_window_class = "SDL_app";
// The class of a console's window on Windows, and under Wine.
constexpr const char *console_classes[] = {"ConsoleWindowClass", "WineConsoleClass"};

struct Search {
  DWORD pid;  // 0: of any process
  const char *name;
  HWND found;
};

// A visible top-level window of class name that process pid shows, or null.
HWND window_of(DWORD pid, const char *name) {
  Search search{pid, name, nullptr};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        // NOLINTNEXTLINE(performance-no-int-to-ptr): the callback's context comes as an integer
        auto *s = reinterpret_cast<Search *>(param);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        char window_class[64] = "";
        GetClassNameA(window, window_class, sizeof window_class);
        if ((s->pid == 0 || owner == s->pid) && IsWindowVisible(window) &&
            std::strcmp(window_class, s->name) == 0) {
          s->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The window once it shows; null when the program ends or the time is up first.
HWND await_window(const PROCESS_INFORMATION &program, const char *name) {
  for (DWORD waited = 0; waited < starts_within; waited += 100) {
    if (HWND window = window_of(program.dwProcessId, name)) {
      return window;
    }
    if (WaitForSingleObject(program.hProcess, 100) == WAIT_OBJECT_0) {
      return nullptr;
    }
  }
  return nullptr;
}

// The exit status once the program has ended within the time, or -1.
long exit_status(const PROCESS_INFORMATION &program, DWORD within) {
  DWORD status = 0;
  if (WaitForSingleObject(program.hProcess, within) != WAIT_OBJECT_0 ||
      GetExitCodeProcess(program.hProcess, &status) == FALSE) {
    return -1;
  }
  return static_cast<long>(status);
}

// Says what failed and ends the program.
int fail(const PROCESS_INFORMATION &program, const std::string &why) {
  std::printf("FAILED: %s\n", why.c_str());
  TerminateProcess(program.hProcess, 255);
  WaitForSingleObject(program.hProcess, ends_within);
  return 1;
}

PROCESS_INFORMATION open_as_explorer_does(const std::string &program) {
  const std::string folder = program.substr(0, program.find_last_of('\\'));
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  // NO_UI: a failure to start is reported here, not in a dialog that would wait.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = "open";
  info.lpFile = program.c_str();
  info.lpDirectory = folder.c_str();
  info.nShow = SW_SHOWNORMAL;
  PROCESS_INFORMATION started{};
  if (ShellExecuteExA(&info) == FALSE || info.hProcess == nullptr) {
    std::printf("cannot start %s: error %lu\n", program.c_str(), GetLastError());
    return started;
  }
  started.hProcess = info.hProcess;
  started.dwProcessId = GetProcessId(info.hProcess);
  std::printf("started %s in %s as process %lu\n", program.c_str(), folder.c_str(), started.dwProcessId);
  return started;
}

// Why the user would see a console of the program, or nothing when none.
std::string console_seen(DWORD pid) {
  FreeConsole();  // attaching to another's console needs none of one's own
  if (AttachConsole(pid) != FALSE) {
    FreeConsole();
    return "the program has a console";
  }
  for (const char *name : console_classes) {
    if (window_of(0, name) != nullptr) {
      return std::string("a console window (") + name + ") is on the screen";
    }
  }
  std::printf("no console belongs to the program (AttachConsole: error %lu), none is on the screen\n",
              GetLastError());
  return "";
}

// The text of a message box: that of its static control with text.
std::string text_of(HWND box) {
  std::string text;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM param) -> BOOL {
        char name[64] = "";
        char got[1024] = "";
        GetClassNameA(child, name, sizeof name);
        if (std::strcmp(name, "Static") == 0 && GetWindowTextA(child, got, sizeof got) > 0) {
          // NOLINTNEXTLINE(performance-no-int-to-ptr): the callback's context comes as an integer
          *reinterpret_cast<std::string *>(param) = got;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&text));
  return text;
}

int double_click_fails(const std::string &program_path, const std::string &line) {
  const PROCESS_INFORMATION program = open_as_explorer_does(program_path);
  if (program.hProcess == nullptr) {
    return 1;
  }
  const HWND box = await_window(program, box_class);
  if (box == nullptr) {
    return fail(program, "no message box showed; status " + std::to_string(exit_status(program, 0)));
  }
  const std::string said = text_of(box);
  std::printf("the box says: %s\n", said.c_str());
  if (said != line) {
    return fail(program, "the box should say: " + line);
  }
  if (const std::string seen = console_seen(program.dwProcessId); !seen.empty()) {
    return fail(program, seen);
  }
  if (window_of(program.dwProcessId, sdl_window_class) != nullptr) {
    return fail(program, "the program's empty window stands beside the box");
  }
  if (WaitForSingleObject(program.hProcess, stays_for) != WAIT_TIMEOUT || !IsWindowVisible(box)) {
    return fail(program, "the box did not stay until it was closed");
  }
  PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  const long status = exit_status(program, ends_within);
  std::printf("OK clicked; the program ended with %ld\n", status);
  return status == 1 ? 0 : fail(program, "want status 1");
}

int double_click_runs(const std::string &program_path) {
  const PROCESS_INFORMATION program = open_as_explorer_does(program_path);
  if (program.hProcess == nullptr) {
    return 1;
  }
  const HWND window = await_window(program, sdl_window_class);
  if (window == nullptr) {
    return fail(program, "no window showed; status " + std::to_string(exit_status(program, 0)));
  }
  std::printf("its window shows\n");
  if (const std::string seen = console_seen(program.dwProcessId); !seen.empty()) {
    return fail(program, seen);
  }
  PostMessageA(window, WM_CLOSE, 0, 0);
  const long status = exit_status(program, ends_within);
  std::printf("closed; the program ended with %ld\n", status);
  return status == 0 ? 0 : fail(program, "want status 0");
}

// The program started with these standard handles, inherited, and creation FLAGS.
PROCESS_INFORMATION start(const std::string &program_path, HANDLE in, HANDLE out, HANDLE err, DWORD flags) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  const std::string folder = program_path.substr(0, program_path.find_last_of('\\'));
  std::string command = "\"" + program_path + "\"";
  PROCESS_INFORMATION program{};
  if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, flags, nullptr, folder.c_str(),
                     &startup, &program) == FALSE) {
    std::printf("cannot start %s: error %lu\n", program_path.c_str(), GetLastError());
  } else {
    std::printf("started %s as process %lu\n", program_path.c_str(), program.dwProcessId);
  }
  return program;
}

// The program ends with 1, showing no box, and SAID(), read once it has
// ended, holds line.
template <typename Said>
int fails_without_a_box(const PROCESS_INFORMATION &program, const std::string &line, Said said) {
  if (program.hProcess == nullptr) {
    return 1;
  }
  if (await_window(program, box_class) != nullptr) {
    return fail(program, "a message box showed");
  }
  const long status = exit_status(program, ends_within);
  const std::string text = said();
  std::printf("the program ended with %ld and said: %s\n", status,
              text.substr(0, text.find_last_not_of(' ') + 1).c_str());
  if (text.find(line) == std::string::npos) {
    return fail(program, "want the line: " + line);
  }
  return status == 1 ? 0 : fail(program, "want status 1");
}

// text in UTF-8, for the log: the console's code page would drop what it lacks.
std::string utf8_of(const std::wstring &text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(size > 0 ? size : 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8.data(), size, nullptr, nullptr);
  utf8.pop_back();
  return utf8;
}

// The characters of the console's screen buffer, row after row, in UTF-8:
// read as the console's own code page, a name in another script would be lost.
std::string screen_text(HANDLE console) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(console, &info);
  std::wstring text(static_cast<size_t>(info.dwSize.X) * static_cast<size_t>(info.dwSize.Y), L' ');
  DWORD read = 0;
  ReadConsoleOutputCharacterW(console, text.data(), static_cast<DWORD>(text.size()), COORD{0, 0}, &read);
  text.resize(read);
  return utf8_of(text);
}

SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};

// Started in a console of the tool's own, which it shares, as it shares cmd's.
int from_console_fails(const std::string &program_path, const std::string &line) {
  FreeConsole();
  if (AllocConsole() == FALSE) {
    std::printf("cannot make a console: error %lu\n", GetLastError());
    return 1;
  }
  const auto open = [](const char *name) {
    return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                       OPEN_EXISTING, 0, nullptr);
  };
  const HANDLE out = open("CONOUT$");
  const PROCESS_INFORMATION program = start(program_path, open("CONIN$"), out, out, 0);
  return fails_without_a_box(program, line, [out] { return screen_text(out); });
}

// Started in a new console of its own, with stderr on a pipe, as by a tool
// that reads what it says.
int captured_fails(const std::string &program_path, const std::string &line) {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  CreatePipe(&read, &write, &inherited, 0);
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  const PROCESS_INFORMATION program = start(program_path, nullptr, write, write, CREATE_NEW_CONSOLE);
  CloseHandle(write);
  return fails_without_a_box(program, line, [read] {
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(read, buffer, sizeof buffer, &got, nullptr) != FALSE && got > 0) {
      text.append(buffer, got);
    }
    return text;
  });
}

// UTF-8 text in Windows' wide characters.
std::wstring wide_of(const char *utf8) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(size > 0 ? size : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), size);
  wide.pop_back();
  return wide;
}

// A path as Windows takes it past MAX_PATH characters.
std::wstring long_form(const std::wstring &path) { return L"\\\\?\\" + path; }

// Copies the folder FROM, with everything in it, to TO.
bool copy_folder(const std::wstring &from, const std::wstring &to) {
  if (CreateDirectoryW(long_form(to).c_str(), nullptr) == FALSE && GetLastError() != ERROR_ALREADY_EXISTS) {
    return false;
  }
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(long_form(from + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    return false;
  }
  bool copied = true;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") {
      continue;
    }
    const std::wstring source = from + L"\\" + name;
    const std::wstring target = to + L"\\" + name;
    copied = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                 ? copy_folder(source, target)
                 : CopyFileW(long_form(source).c_str(), long_form(target).c_str(), FALSE) != FALSE;
  } while (copied && FindNextFileW(search, &found) != FALSE);
  FindClose(search);
  return copied;
}

// Whether WINDOW shows the program's frame, as read from the screen: the
// red caption and the magenta read-out (a window that fails to start shows
// only black).
bool shows_frame(HWND window) {
  constexpr int width = window_width;
  constexpr int height = window_height;
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  BITMAPINFO format{};
  format.bmiHeader = {sizeof format.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void *bits = nullptr;
  const HDC screen = GetDC(nullptr);
  const HDC copy = CreateCompatibleDC(screen);
  const HBITMAP picture = CreateDIBSection(screen, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  SelectObject(copy, picture);
  BitBlt(copy, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
  int red = 0;
  int magenta = 0;
  const auto *pixels = static_cast<const DWORD *>(bits);
  for (int at = 0; at < width * height; ++at) {
    red += (pixels[at] & 0xFFFFFF) == 0xFF0000 ? 1 : 0;
    magenta += (pixels[at] & 0xFFFFFF) == 0xFF00FF ? 1 : 0;
  }
  DeleteDC(copy);
  DeleteObject(picture);
  ReleaseDC(nullptr, screen);
  std::printf("the window shows %d red and %d magenta pixels\n", red, magenta);
  return red > 100 && magenta > 20;
}

// The program at PROGRAM started by its full path with WORKING_FOLDER as its
// working folder, as from a console there: its window shows, and Escape ends
// it with 0.
int runs_from(const std::wstring &program_path, const std::wstring &working_folder) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  std::wstring command = L"\"" + program_path + L"\"";
  PROCESS_INFORMATION program{};
  std::printf("starting %s from %s (%zu characters)\n", utf8_of(program_path).c_str(),
              utf8_of(working_folder).c_str(), program_path.size());
  if (CreateProcessW(program_path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                     working_folder.c_str(), &startup, &program) == FALSE) {
    std::printf("FAILED: cannot start it: error %lu\n", GetLastError());
    return 1;
  }
  const HWND window = await_window(program, sdl_window_class);
  if (window == nullptr) {
    return fail(program, "no window showed; status " + std::to_string(exit_status(program, 0)));
  }
  bool shown = false;
  for (DWORD waited = 0; !shown && waited < starts_within && exit_status(program, 500) == -1; waited += 500) {
    shown = shows_frame(window);
  }
  if (!shown) {
    return fail(program, "its frame did not show; status " + std::to_string(exit_status(program, 0)));
  }
  // The physical key, as the keyboard sends it: scan code 1.
  PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  PostMessageW(window, WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0010001));
  const long status = exit_status(program, ends_within);
  std::printf("its frame showed; Escape ended it with %ld\n", status);
  return status == 0 ? 0 : fail(program, "want status 0");
}

// The folders it is copied to: names in no single code page, and one whose
// full path is 240 characters.
std::vector<std::wstring> folders_elsewhere() {
  const std::wstring parent = L"C:\\users\\Jos\u00e9 N\u00fa\u00f1ez";
  std::wstring long_folder = L"C:\\long-";
  long_folder.append(240 - long_folder.size(), L'x');
  return {parent, parent + L"\\\u65e5\u672c\u8a9e\u306e\u30d5\u30a9\u30eb\u30c0",
          L"C:\\\U0001F3AE games \U0001F600", long_folder};
}

int from_elsewhere_runs(const std::string &package) {
  // Where the narrow file functions fail: they read paths in this code page.
  std::printf("the ANSI code page is %u\n", GetACP());
  if (GetACP() != 1252) {
    std::printf("FAILED: want the Western code page, 1252\n");
    return 1;
  }
  const std::wstring from(package.begin(), package.end());
  int failed = 0;
  for (const std::wstring &folder : folders_elsewhere()) {
    if (!copy_folder(from, folder)) {
      std::printf("FAILED: cannot copy %s to %s: error %lu\n", package.c_str(), utf8_of(folder).c_str(),
                  GetLastError());
      return 1;
    }
    failed += runs_from(folder + L"\\main_windows.exe", L"C:\\");
  }
  // A working folder whose data\ is not the program's: a font that is none.
  const std::wstring other = L"C:\\users\\Jos\u00e9 N\u00fa\u00f1ez\\projects";
  CreateDirectoryW(other.c_str(), nullptr);
  CreateDirectoryW((other + L"\\data").c_str(), nullptr);
  const HANDLE font = CreateFileW((other + L"\\data\\" + wide_of(font_file)).c_str(), GENERIC_WRITE, 0,
                                  nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(font, "not a font\n", 11, &written, nullptr);
  CloseHandle(font);
  failed += runs_from(folders_elsewhere()[1] + L"\\main_windows.exe", other);
  return failed == 0 ? 0 : 1;
}

// PATH in the ANSI code page, as the narrow calls that start the program
// take it: the names below are in the code page of the locale they run in.
std::string ansi(const std::wstring &path) {
  const int size = WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(size > 0 ? size : 1), '\0');
  WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, text.data(), size, nullptr, nullptr);
  text.pop_back();
  return text;
}

// Windows' own words for ERROR, in the user's language, its line end dropped.
std::wstring system_message(DWORD error) {
  wchar_t text[512] = L"";
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                text, 512, nullptr);
  while (length > 0 && (text[length - 1] == L'\n' || text[length - 1] == L'\r' || text[length - 1] == L' ')) {
    --length;
  }
  return {text, length};
}

// The program and its logo, without the font, in a folder named in Japanese:
// its line, read back from the console it shares, names the folder.
int console_shows_its_folder(const std::string &package) {
  const std::wstring from(package.begin(), package.end());
  const std::wstring folder = L"C:\\\u30c6\u30b9\u30c8";
  CreateDirectoryW(folder.c_str(), nullptr);
  CreateDirectoryW((folder + L"\\data").c_str(), nullptr);
  if (CopyFileW((from + L"\\main_windows.exe").c_str(), (folder + L"\\main_windows.exe").c_str(), FALSE) ==
          FALSE ||
      CopyFileW((from + L"\\data\\" + wide_of(logo_file)).c_str(),
                (folder + L"\\data\\" + wide_of(logo_file)).c_str(), FALSE) == FALSE) {
    std::printf("FAILED: cannot copy the program to %s: error %lu\n", utf8_of(folder).c_str(),
                GetLastError());
    return 1;
  }
  // The code page whose console would garble the name written as UTF-8.
  std::printf("the ANSI code page is %u\n", GetACP());
  if (GetACP() != 932) {
    std::printf("FAILED: want the Japanese code page, 932\n");
    return 1;
  }
  return from_console_fails(ansi(folder + L"\\main_windows.exe"),
                            utf8_of(L"main_windows: cannot open font " + folder + L"\\data\\" +
                                    wide_of(font_file) + L": No such file or directory"));
}

// The exe alone in a temporary folder, as Explorer runs it from inside the
// zip: its own box says line.
int alone_in_temp_fails(const std::string &package, const std::string &line) {
  const std::wstring from(package.begin(), package.end());
  wchar_t temp[MAX_PATH] = L"";
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"main_windows-alone";
  CreateDirectoryW(folder.c_str(), nullptr);
  if (CopyFileW((from + L"\\main_windows.exe").c_str(), (folder + L"\\main_windows.exe").c_str(), FALSE) ==
      FALSE) {
    std::printf("FAILED: cannot copy the program to %s: error %lu\n", utf8_of(folder).c_str(),
                GetLastError());
    return 1;
  }
  return double_click_fails(ansi(folder + L"\\main_windows.exe"), line);
}

// A copy of the folder PACKAGE in a folder whose name has a ';', which once
// cut the search path for DLLs, started from C:\.
int semicolon_folder_runs(const std::string &package) {
  const std::wstring folder = L"C:\\main_windows; a copy";
  if (!copy_folder(std::wstring(package.begin(), package.end()), folder)) {
    std::printf("FAILED: cannot copy %s to %s: error %lu\n", package.c_str(), utf8_of(folder).c_str(),
                GetLastError());
    return 1;
  }
  return runs_from(folder + L"\\main_windows.exe", L"C:\\");
}

// A copy of the folder PACKAGE whose font another program holds open,
// sharing nothing: the line gives Windows' reason, a sharing violation.
int held_font_fails(const std::string &package) {
  const std::wstring folder = L"C:\\held";
  if (!copy_folder(std::wstring(package.begin(), package.end()), folder)) {
    std::printf("FAILED: cannot copy %s to %s: error %lu\n", package.c_str(), utf8_of(folder).c_str(),
                GetLastError());
    return 1;
  }
  const std::wstring font = folder + L"\\data\\" + wide_of(font_file);
  const HANDLE held = CreateFileW(font.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (held == INVALID_HANDLE_VALUE) {
    std::printf("FAILED: cannot hold %s open: error %lu\n", utf8_of(font).c_str(), GetLastError());
    return 1;
  }
  const std::string line =
      utf8_of(L"main_windows: cannot open font " + font + L": " + system_message(ERROR_SHARING_VIOLATION));
  const int failed = captured_fails(ansi(folder + L"\\main_windows.exe"), line);
  CloseHandle(held);
  return failed;
}

}  // namespace

int main(int argc, char *argv[]) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  const std::string mode = argc > 2 ? argv[1] : "";
  if (mode == "double-click-fails" && argc == 4) {
    return double_click_fails(argv[2], argv[3]);
  }
  if (mode == "double-click-runs" && argc == 3) {
    return double_click_runs(argv[2]);
  }
  if (mode == "from-console-fails" && argc == 4) {
    return from_console_fails(argv[2], argv[3]);
  }
  if (mode == "captured-fails" && argc == 4) {
    return captured_fails(argv[2], argv[3]);
  }
  if (mode == "from-elsewhere-runs" && argc == 3) {
    return from_elsewhere_runs(argv[2]);
  }
  if (mode == "console-shows-its-folder" && argc == 3) {
    return console_shows_its_folder(argv[2]);
  }
  if (mode == "alone-in-temp-fails" && argc == 4) {
    return alone_in_temp_fails(argv[2], argv[3]);
  }
  if (mode == "semicolon-folder-runs" && argc == 3) {
    return semicolon_folder_runs(argv[2]);
  }
  if (mode == "held-font-fails" && argc == 3) {
    return held_font_fails(argv[2]);
  }
  std::printf(
      "usage: launch double-click-fails|double-click-runs|from-console-fails|captured-fails PROGRAM "
      "[LINE]\n"
      "       launch from-elsewhere-runs|console-shows-its-folder|semicolon-folder-runs|held-font-fails "
      "PACKAGE\n"
      "       launch alone-in-temp-fails PACKAGE LINE\n");
  return 2;
}
