/*
 * Supplies a Win32Backend as the window system and leaves the string argument untouched.
 */
#include "platform/WindowSystem.h"
#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32Headers.h"

std::unique_ptr<WindowBackend> OpenWindowSystem(std::string&) {
  return std::make_unique<Win32Backend>();
}
