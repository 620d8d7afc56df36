#include "platform/CommandLineOutput.h"
#include "platform/win32/Win32Headers.h"

namespace {

// Windows consoles and text files end their lines with CR LF.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// False when `handle` is none, or not one that takes the text (a console the program is not
// attached to, a closed handle).
bool WriteAll(HANDLE handle, const std::string& text) {
  if (!handle || handle == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  return WriteFile(handle, text.data(), DWORD(text.size()), &written, nullptr) && written == text.size();
}

}  // namespace

// A GUI program is given no console. Its output redirected to a file or a pipe, it has a valid
// standard handle; started from a console (cmd, PowerShell), it borrows its parent's; started from
// a shortcut or Explorer there is neither, and the text shows in a message box.
int ShowCommandLineAnswer(int status, const std::string& text) {
  const std::string lines = WithCrLf(text);
  if (WriteAll(GetStdHandle(status == 0 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE), lines)) return status;
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    const HANDLE console = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    const bool written = WriteAll(console, lines);
    if (console != INVALID_HANDLE_VALUE) CloseHandle(console);
    FreeConsole();
    if (written) return status;
  }
  MessageBoxA(nullptr, lines.c_str(), "Quenlow",
              MB_OK | MB_SETFOREGROUND | (status == 0 ? MB_ICONINFORMATION : MB_ICONERROR));
  return status;
}
