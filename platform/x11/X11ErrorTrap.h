#pragma once
#include "platform/x11/X11Headers.h"

// Catches the X errors of the requests made while it lives, instead of Xlib's default handler,
// which ends the program. Requests that another server may refuse (a shared-memory attach over a
// remote connection, a focus change racing the window manager) run inside one. It waits for the
// server only where it must: once for Failed(), and at the end when requests went out since.
class X11ErrorTrap {
 public:
  explicit X11ErrorTrap(Display* display) : FDisplay(display) {
    FFirst = NextRequest(display);
    FTrapped = 0;
    FPrevious = XSetErrorHandler(&Handler);
  }
  ~X11ErrorTrap() {
    if (NextRequest(FDisplay) != FSynced) XSync(FDisplay, False);
    XSetErrorHandler(FPrevious);
  }
  X11ErrorTrap(const X11ErrorTrap&) = delete;
  X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

  // Waits for the server to answer everything sent so far; true when any of it failed.
  bool Failed() {
    XSync(FDisplay, False);
    FSynced = NextRequest(FDisplay);
    return FTrapped != 0;
  }

 private:
  // An error of a request made before the trap is not its to catch: it goes where it would have.
  static int Handler(Display* d, XErrorEvent* e) {
    if (e->serial < FFirst) return FPrevious ? FPrevious(d, e) : 0;
    FTrapped = e->error_code;
    return 0;
  }

  Display* FDisplay;
  unsigned long FSynced = 0;
  static inline unsigned long FFirst = 0;
  static inline int FTrapped = 0;
  static inline int (*FPrevious)(Display*, XErrorEvent*) = nullptr;
};
