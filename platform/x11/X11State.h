#pragma once
#include <bitset>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "gfx/Rect.h"
#include "platform/x11/X11Headers.h"
#include "platform/x11/X11Image.h"
#include "ui/WindowBackend.h"

class DesktopServices;
class X11NoticeBox;

struct X11Atoms {
  Atom wmProtocols = 0;
  Atom wmDeleteWindow = 0;
  Atom wmTakeFocus = 0;
  Atom netWmPing = 0;
  Atom netWmName = 0;
  Atom netWmIconName = 0;
  Atom utf8String = 0;
  Atom netWmIcon = 0;
  Atom netWmPid = 0;
  Atom netWmWindowType = 0;
  Atom netWmWindowTypeNormal = 0;
  Atom netWmWindowTypeDialog = 0;
  Atom netWmWindowTypeNotification = 0;
  Atom netWmUserTime = 0;
  Atom netWmState = 0;
  Atom netWmStateModal = 0;
  Atom netFrameExtents = 0;
  Atom motifWmHints = 0;
};

// Everything the X11 backend holds. The error box works on it too.
struct X11State {
  std::string displayName;  // empty: $DISPLAY
  bool allowShm = true;
  bool allowRender = true;  // the server may enlarge the picture at a scale
  int scale = 0;  // in 120ths (gfx/ScaleRule.h); 0 until chosen
  std::string error;

  Display* display = nullptr;
  int screen = 0;
  Window root = 0;
  Visual* visual = nullptr;
  int depth = 0;
  Colormap colormap = 0;
  bool ownColormap = false;
  X11Atoms atoms;

  Window window = 0;
  GC gc = nullptr;
  std::unique_ptr<X11Image> image;  // made at the first present
  int width = 0;                    // the client size in the window's pixels, as the server last reported it
  int height = 0;
  int hintedWidth = 0;  // the width the size hints pin, in the window's pixels
  bool mapped = false;
  bool reparented = false;           // a window manager has put the window into its frame
  Point clientOrigin;                // the client area's top-left on the screen
  Point frameOffset;                 // the frame's left and top, from _NET_FRAME_EXTENTS
  Rect exposed;                      // the Expose series so far
  std::deque<WindowEvent> deferred;  // what came for the main window while the error box was up,
                                     // and keys a screen reader let through
  std::bitset<256> keysDown;         // by keycode: a press of a key already down is a repeat
  std::unique_ptr<DesktopServices> desktop;  // the session bus, notifications, the accessible tree
  std::unique_ptr<X11NoticeBox> noticeBox;  // where the desktop shows no notifications
};

// The program's view of one X event; nothing when the event only updates the state, belongs to
// an unfinished Expose series, or is not for the main window.
std::optional<WindowEvent> TranslateEvent(X11State& s, XEvent& e);

// Answers the window manager's _NET_WM_PING; true when e was one.
bool AnswerPing(X11State& s, const XEvent& e);
// Takes the keyboard focus when the window manager offers it (WM_TAKE_FOCUS); true when e was that.
bool AnswerTakeFocus(X11State& s, const XEvent& e);

// Waits until the window is mapped, leaving every other event queued; false on timeout.
bool WaitForMap(Display* display, Window window, int timeoutMs);
