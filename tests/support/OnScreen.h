#pragma once
// Include after gtest, as XClient.h.
#include <X11/Xlib.h>

#include "gfx/Rect.h"

// The part of window w, in its own coordinates, that lies on the screen. The server reads back
// nothing else of a window: a larger window (a scaled one on a small test screen) is compared
// there only.
inline Rect OnScreen(Display* d, Window w) {
  XWindowAttributes a{};
  XGetWindowAttributes(d, w, &a);
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  const Rect screen = Rect::FromSize(-x, -y, DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d)));
  return Rect{0, 0, a.width, a.height}.intersected(screen);
}
