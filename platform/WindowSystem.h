#pragma once
#include <memory>
#include <string>

#include "ui/WindowBackend.h"

// The window system this program runs on: X11 on Linux, Win32 on Windows. Nothing, with `error`
// saying why, when there is none to show the window on.
std::unique_ptr<WindowBackend> OpenWindowSystem(std::string& error);
