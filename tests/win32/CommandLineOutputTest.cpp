// quenlow.exe started as Explorer or a shortcut starts it: no console, no standard handles. The
// answer to its command line then shows in a message box, and the program ends with the answer's
// status once the box is closed.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/win32/Win32Headers.h"

namespace {

using namespace std::chrono_literals;

// The system's message box: a dialog of class #32770 whose text is the static control 0xFFFF.
HWND FindBox(DWORD process) {
  HWND found = nullptr;
  for (HWND w = FindWindowExA(nullptr, nullptr, "#32770", "Quenlow"); w && !found;
       w = FindWindowExA(nullptr, w, "#32770", "Quenlow")) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == process) found = w;
  }
  return found;
}

struct Boxed {
  std::string text;
  DWORD status = 0;
};

// Starts quenlow.exe with `option` detached, with nothing inherited, reads the box and presses OK.
Boxed RunBoxed(const std::string& option) {
  std::string command = "\"" QUENLOW_BINARY_DIR "/quenlow.exe\" " + option;
  STARTUPINFOA si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;  // and every handle none
  PROCESS_INFORMATION pi{};
  Boxed out;
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &si, &pi)) {
    ADD_FAILURE() << "cannot start " << command << ": error " << GetLastError();
    return out;
  }
  HWND box = nullptr;
  for (auto end = std::chrono::steady_clock::now() + 60s; !box && std::chrono::steady_clock::now() < end;) {
    box = FindBox(pi.dwProcessId);
    if (!box) std::this_thread::sleep_for(100ms);
  }
  if (box) {
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), DWORD(WAIT_TIMEOUT)) << "the program waits for the box";
    char text[4096] = "";
    GetDlgItemTextA(box, 0xFFFF, text, sizeof(text));
    out.text = text;
    PostMessageA(box, WM_COMMAND, IDOK, 0);
  } else {
    ADD_FAILURE() << "no message box appeared";
    TerminateProcess(pi.hProcess, 99);
  }
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 30000), DWORD(WAIT_OBJECT_0));
  GetExitCodeProcess(pi.hProcess, &out.status);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return out;
}

TEST(CommandLineOutput, WithNoConsoleAndNoHandlesAMessageBoxShowsTheAnswer) {
  struct Case {
    const char* option;
    std::string text;  // the box's text begins so
    DWORD status;
  };
  const Case cases[] = {
      {"--version", "quenlow " QUENLOW_VERSION "\r\n", 0},
      {"--help", "Usage: quenlow [--warn-at PERCENT] [--warn-below SIZE]\r\n", 0},
      {"--bogus", "quenlow: unknown option or argument; try 'quenlow --help'\r\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    const Boxed b = RunBoxed(c.option);
    EXPECT_EQ(b.text.substr(0, c.text.size()), c.text) << b.text;
    EXPECT_EQ(b.status, c.status);
  }
}

}  // namespace
