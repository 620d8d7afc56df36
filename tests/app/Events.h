#pragma once
#include "ui/WindowBackend.h"

// A window-system event of `kind` at the client point (x, y).
inline WindowEvent Event(WindowEvent::Kind kind, int x = 0, int y = 0) {
  WindowEvent e;
  e.kind = kind;
  e.x = x;
  e.y = y;
  return e;
}
