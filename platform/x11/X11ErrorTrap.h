#pragma once
#include "platform/x11/X11Headers.h"

// Catches the X errors of the requests made while it lives, instead of Xlib's default handler,
// which ends the program. Requests that another server may refuse (a shared-memory attach over a
// remote connection, a focus change racing the window manager) run inside one.
class X11ErrorTrap {
 public:
  explicit X11ErrorTrap(Display* display) : FDisplay(display) {
    XSync(FDisplay, False);
    FTrapped = 0;
    FPrevious = XSetErrorHandler(&Handler);
  }
  ~X11ErrorTrap() {
    XSync(FDisplay, False);
    XSetErrorHandler(FPrevious);
  }
  X11ErrorTrap(const X11ErrorTrap&) = delete;
  X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

  // Waits for the server to answer everything sent so far; true when any of it failed.
  bool Failed() {
    XSync(FDisplay, False);
    return FTrapped != 0;
  }

 private:
  static int Handler(Display*, XErrorEvent* e) {
    FTrapped = e->error_code;
    return 0;
  }

  Display* FDisplay;
  int (*FPrevious)(Display*, XErrorEvent*) = nullptr;
  static inline int FTrapped = 0;
};
