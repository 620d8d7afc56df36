/*
 * Turns a key message into the program's WindowEvent: the virtual key is looked up in a small
 * table, lParam gives the scan code and repeat flag, and the modifiers come from the thread's
 * keyboard state.
 */
#include "platform/win32/Win32Keys.h"

#include <algorithm>
#include <iterator>

#include "platform/win32/Win32Headers.h"

namespace {

struct KeyName {
  WPARAM vk;
  TKey key;
};
constexpr KeyName kKeys[] = {
    {VK_F5, TKey::F5},         {VK_UP, TKey::Up},     {VK_DOWN, TKey::Down}, {VK_PRIOR, TKey::PageUp},
    {VK_NEXT, TKey::PageDown}, {VK_HOME, TKey::Home}, {VK_END, TKey::End},
};

unsigned HeldModifiers() {
  unsigned m = 0;
  // A key that is down has the top bit set, which makes the SHORT negative.
  if (GetKeyState(VK_MENU) < 0) m |= MOD_ALT;
  if (GetKeyState(VK_CONTROL) < 0) m |= MOD_CONTROL;
  if (GetKeyState(VK_SHIFT) < 0) m |= MOD_SHIFT;
  if (GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0) m |= MOD_WIN;
  return m;
}

}  // namespace

WindowEvent KeyEvent(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  WindowEvent e;
  e.kind = message == WM_KEYUP ? WindowEvent::Kind::KeyUp : WindowEvent::Kind::KeyDown;
  const auto it = std::find_if(std::begin(kKeys), std::end(kKeys), [&](const KeyName& k) { return k.vk == wparam; });
  e.key = it == std::end(kKeys) ? TKey::Other : it->key;
  e.sysKey = unsigned(wparam);
  e.sysCode = unsigned(lparam >> 16) & 0x1FF;  // the scan code, 0x100 for an extended key
  e.modifiers = HeldModifiers();
  // Bit 30 says the key was down before; that holds for a WM_KEYUP too, hence the test of the
  // message.
  e.repeat = message == WM_KEYDOWN && (lparam & (1 << 30)) != 0;
  return e;
}
