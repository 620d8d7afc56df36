#pragma once
// What tests do to a window from outside, as another X client. Include after gtest: Xlib's
// macros (None, Bool, Status) clash with names in it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "gfx/Rect.h"
#include "gfx/Surface.h"

// What the server shows of the window in r. Xvfb's visual is 0x00RRGGBB.
inline Surface ReadWindow(Display* d, Window w, const Rect& r) {
  Surface s(r.width(), r.height());
  XImage* image = XGetImage(d, w, r.left, r.top, unsigned(r.width()), unsigned(r.height()), AllPlanes, ZPixmap);
  if (!image) return s;
  for (int y = 0; y < r.height(); ++y)
    for (int x = 0; x < r.width(); ++x) s.at(x, y) = Pixel(XGetPixel(image, x, y) & 0xFFFFFF);
  XDestroyImage(image);
  return s;
}

// The part r of a picture, to hold against what ReadWindow gives.
inline Surface Crop(const Surface& s, const Rect& r) {
  Surface out(r.width(), r.height());
  for (int y = 0; y < r.height(); ++y)
    for (int x = 0; x < r.width(); ++x) out.at(x, y) = s.at(r.left + x, r.top + y);
  return out;
}

// Asks the window to close, as a window manager's close button does.
inline void SendDeleteWindow(Display* d, Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XSync(d, False);
}
