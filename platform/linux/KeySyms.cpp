/*
 * Maps navigation keysyms to the keys the UI knows; the keypad's variants, sent while Num Lock is
 * off, count as the same keys, and unlisted keysyms become Other.
 */
#include "platform/linux/KeySyms.h"

#include <xkbcommon/xkbcommon-keysyms.h>

TKey KeyOfKeysym(std::uint32_t sym) {
  switch (sym) {
    case XKB_KEY_F5: return TKey::F5;
    case XKB_KEY_Up:
    case XKB_KEY_KP_Up: return TKey::Up;
    case XKB_KEY_Down:
    case XKB_KEY_KP_Down: return TKey::Down;
    case XKB_KEY_Prior:
    case XKB_KEY_KP_Prior: return TKey::PageUp;
    case XKB_KEY_Next:
    case XKB_KEY_KP_Next: return TKey::PageDown;
    case XKB_KEY_Home:
    case XKB_KEY_KP_Home: return TKey::Home;
    case XKB_KEY_End:
    case XKB_KEY_KP_End: return TKey::End;
    default: return TKey::Other;
  }
}
