#include "platform/win32/Win32SystemColors.h"

#include "platform/win32/Win32Headers.h"

TColor SystemSchemeColor(int element) {
  // The program's own GetSysColor holds the name in C++ (Win32Headers.h): the system's is taken
  // from user32 by hand.
  using GetSysColorCall = DWORD(WINAPI*)(int);
  static const auto systemColor = reinterpret_cast<GetSysColorCall>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetSysColor")));
  if (!systemColor) return GetSysColor(element);
  const COLORREF c = systemColor(element);
  return RGB(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

void LoadSystemColors() {
  for (int element = 0; element < kSysColorCount; ++element) SetSysColor(element, SystemSchemeColor(element));
}
