#include "platform/WindowSystem.h"
#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32Headers.h"

std::unique_ptr<WindowBackend> OpenWindowSystem(std::string&) {
  // An empty removable drive then fails its query instead of asking for a disk in a system dialog.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  return std::make_unique<Win32Backend>();
}
