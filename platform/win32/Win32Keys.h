#pragma once
#include <cstdint>

#include "ui/WindowBackend.h"

// A key message (WM_KEYDOWN, WM_KEYUP) as the program's event: the keys it acts on by name, every
// key with the system's virtual key, scan code and the modifiers held (MOD_ALT, MOD_CONTROL,
// MOD_SHIFT, MOD_WIN).
WindowEvent KeyEvent(unsigned message, std::uintptr_t wparam, std::intptr_t lparam);
