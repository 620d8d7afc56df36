#pragma once
#include "platform/win32/Win32Headers.h"

// Whether the tests run under Wine rather than Windows.
inline bool UnderWine() { return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr; }
