#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "gfx/Rect.h"
#include "gfx/ScaleRule.h"
#include "gfx/Surface.h"
#include "ui/Notice.h"

class TForm;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
constexpr int ButtonBit(TMouseButton button) { return 1 << int(button); }

// The keys the program answers; every other key is TKey::Other (its raw fields still tell it).
enum class TKey { Other, F5, Up, Down, PageUp, PageDown, Home, End };

// What the system tells the window. Coordinates are client pixels.
struct WindowEvent {
  // ColorsChanged: the system's colour scheme changed (gfx/Color.h holds the new one), so every
  // control is painted again.
  enum class Kind {
    MouseDown, MouseUp, MouseMove, Wheel, Resize, Close, Expose, KeyDown, KeyUp, FocusIn, FocusOut, ColorsChanged
  };
  Kind kind = Kind::Expose;
  int x = 0;
  int y = 0;
  TMouseButton button = TMouseButton::mbLeft;
  int wheelDelta = 0;      // Wheel: +1 a notch away from the user, -1 towards
  int width = 0;           // Resize: the new client size
  int height = 0;
  Rect area;               // Expose: the part to show again
  int buttons = -1;        // MouseMove: the buttons held (ButtonBit each); -1 when not known
  // KeyDown, KeyUp: the key, and the system's own account of it for whoever forwards keys on.
  TKey key = TKey::Other;
  unsigned sysKey = 0;     // X keysym / Windows virtual key
  unsigned sysCode = 0;    // X keycode / Windows scan code
  unsigned modifiers = 0;  // X state mask / Windows modifier keys held
  std::string text;        // UTF-8 of what the key types, if anything
  std::string sysName;     // the system's name of the key (X: its keysym's, e.g. "F5")
  bool repeat = false;     // KeyDown: the key is held and repeats
};

// The frame the system adds around the client area: outer = client + (across, down).
struct FrameExtents {
  int across = 8;
  int down = 27;
};

// The one main window as the platform gives it. Implemented in platform/ (X11, Win32, headless).
class WindowBackend {
 public:
  virtual ~WindowBackend() = default;

  // Makes the system window, still hidden: outer top-left at (left, top), the given client
  // size and title. Width is fixed (no resizing across, no maximise); the height is free.
  // Returns false when there is no window system to show it on.
  virtual bool Create(int left, int top, int clientWidth, int clientHeight, std::string_view title) = 0;
  virtual void Show() = 0;
  // Asks the system for a new client size; a Resize event follows when it is granted.
  virtual void SetClientSize(int clientWidth, int clientHeight) = 0;
  // Shows the part `dirty` of the client surface (its pixels, which are design pixels unless
  // DrawScale says otherwise).
  virtual void Present(const Surface& client, const Rect& dirty) = 0;
  // The scale, in 120ths, that the form draws its surface at: 120 where the backend shows design
  // pixels itself (at 1x, or enlarged in blocks at a whole scale); the window's own scale where
  // that is not whole, the surface then holding the window's pixels. It may change with a Resize.
  virtual int DrawScale() const { return kScaleUnit; }
  // The next event, waiting at most timeoutMs (negative: no limit); nothing when it timed out.
  virtual std::optional<WindowEvent> WaitEvent(int timeoutMs) = 0;
  // A modal error box over the main window; returns when the user has answered it.
  virtual void ShowError(std::string_view title, std::string_view message) = 0;
  virtual FrameExtents Frame() const { return {}; }
  // The form whose accessible tree the platform serves, once it is made; null when it goes away.
  virtual void SetAccessibleRoot(TForm*) {}
  // Tells the user `notice` outside the window: through the desktop's notifications (Linux) or
  // the notification area (Windows), and where neither answers, in the program's own notice box,
  // one at a time. A newer notice with the same key replaces the last. Never waits on the window's
  // thread.
  virtual void Notify(const TNotice&) {}
  // The notice with this key no longer stands: the drive has room again, or is gone.
  virtual void Withdraw(std::string_view /*key*/) {}

  // One turn of the program's loop (false once it ends). Windows holds the thread in a loop of its
  // own while the user drags the frame or holds the system menu; from there the backend calls this
  // after each event it queues and every few milliseconds, so that the window still relayouts,
  // repaints and the timers still fire. WaitEvent then hands out only what is queued.
  std::function<bool()> ModalStep;
};
