// The smallest Xlib window program: a 292 x 331 window that fills itself with one rectangle on
// each Expose. The limit that the real program's first frame is measured against.
//
// Built a second time as minimal_x11_faces: linked with everything the real program links, and
// opening its three faces on a thread while the display connects, as the program does. That is
// the start any program drawing this window's text through these libraries pays before it lays
// out, surveys or paints anything.
#ifdef MINIMAL_WITH_FACES
#include <thread>

#include "app/Unit1.h"  // before Xlib, whose macros take names the program's headers use
#endif

#include <X11/Xlib.h>

int main() {
#ifdef MINIMAL_WITH_FACES
  std::thread faces(TForm1::OpenFaces);
#endif
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  const int screen = DefaultScreen(display);
  const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 292, 331, 0, 0, 0);
  // No background: the server paints nothing, so the first picture is the program's own.
  XSetWindowBackgroundPixmap(display, window, None);
  Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, window, &deleteWindow, 1);
  XSelectInput(display, window, ExposureMask);
  XMapWindow(display, window);
  const GC gc = XCreateGC(display, window, 0, nullptr);
  XSetForeground(display, gc, 0x0000ff);
#ifdef MINIMAL_WITH_FACES
  faces.join();
#endif
  for (;;) {
    XEvent e;
    XNextEvent(display, &e);
    if (e.type == Expose && e.xexpose.count == 0) {
      XFillRectangle(display, window, gc, 0, 0, 292, 331);
      XFlush(display);
    } else if (e.type == ClientMessage && Atom(e.xclient.data.l[0]) == deleteWindow) {
      break;
    }
  }
  XCloseDisplay(display);
  return 0;
}
