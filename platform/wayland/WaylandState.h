#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gfx/Surface.h"
#include "platform/wayland/WaylandBuffers.h"
#include "platform/wayland/WaylandDecor.h"
#include "ui/WindowBackend.h"

class DesktopServices;
class WaylandNoticeBox;

struct WaylandOutput {
  wl_output* output = nullptr;
  std::uint32_t name = 0;  // the global's
  int scale = 1;
  bool entered = false;  // the main window is on it
};

// An event and the surface it came for: the main window's, or a box's.
struct WaylandEvent {
  wl_surface* surface = nullptr;
  WindowEvent event;
};

// Everything the Wayland backend holds. The boxes work on it too.
struct WaylandState {
  using Clock = std::chrono::steady_clock;

  std::string error;
  int fixedScale = 0;  // in 120ths, from $QUENLOW_SCALE; 0: as the compositor says

  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  wl_seat* seat = nullptr;
  xdg_wm_base* wmBase = nullptr;
  wp_viewporter* viewporter = nullptr;
  wp_fractional_scale_manager_v1* fractionalScales = nullptr;
  zxdg_decoration_manager_v1* decorations = nullptr;
  std::vector<WaylandOutput> outputs;

  // The main window.
  wl_surface* surface = nullptr;
  xdg_surface* xdgSurface = nullptr;
  xdg_toplevel* toplevel = nullptr;
  wp_viewport* viewport = nullptr;
  wp_fractional_scale_v1* fractionalScale = nullptr;
  zxdg_toplevel_decoration_v1* decoration = nullptr;
  libdecor* decor = nullptr;  // where the compositor draws no frame, libdecor does
  libdecor_frame* decorFrame = nullptr;
  int preferredScale = 0;  // in 120ths, from the fractional-scale protocol; 0 until it says
  int scale = 120;         // in 120ths, what the window is shown at
  int width = 0;           // the client size in logical pixels, which are the program's own
  int height = 0;
  int pinnedWidth = 0;  // what the minimum and maximum sizes hold the width to
  int configuredWidth = 0;  // the size the last configure asked for; 0: the program's choice
  int configuredHeight = 0;
  bool configured = false;  // the first configure came: the window may be drawn
  bool shown = false;
  bool closed = false;
  std::unique_ptr<WaylandBuffers> buffers;
  Surface picture;  // the window's latest picture at the screen's pixels
  Rect damage;      // what changed of it since the last commit
  wl_callback* frame = nullptr;  // the compositor has not yet asked for the next picture
  bool committed = false;        // a picture went out

  std::deque<WaylandEvent> events;
  std::deque<WindowEvent> deferred;  // the main window's, kept while the error box was up, and keys
                                     // a screen reader let through

  // The seat.
  wl_pointer* pointer = nullptr;
  wl_keyboard* keyboard = nullptr;
  wl_surface* pointerFocus = nullptr;
  wl_surface* keyboardFocus = nullptr;
  std::uint32_t pointerSerial = 0;
  double pointerX = 0;  // logical pixels
  double pointerY = 0;
  int buttons = 0;  // ButtonBit of each held
  bool wheelNotched = false;  // this frame's axis came in notches already
  double wheelRest = 0;       // a smooth scroll's distance not yet a whole notch
  wl_cursor_theme* cursorTheme = nullptr;
  wl_surface* cursorSurface = nullptr;
  int cursorScale = 0;
  xkb_context* xkb = nullptr;
  xkb_keymap* keymap = nullptr;
  xkb_state* keyState = nullptr;
  int repeatRate = 25;  // keys a second; 0: no repeat
  int repeatDelayMs = 600;
  std::uint32_t repeatKey = 0;  // the key held and repeating (evdev code + 8); 0: none
  Clock::time_point repeatDue;

  std::unique_ptr<DesktopServices> desktop;  // the session bus, notifications, the accessible tree
  std::unique_ptr<WaylandNoticeBox> noticeBox;
};

// The state a listener was given.
inline WaylandState& StateOf(void* data) { return *static_cast<WaylandState*>(data); }

// Whether the surface is one of the program's own, not one a library drew (libdecor's frame).
inline bool IsOwn(const WaylandState& s, wl_surface* surface) {
  return surface && wl_surface_get_user_data(surface) == &s;
}
// The main window's toplevel: the program's own, or libdecor's.
inline xdg_toplevel* MainToplevel(const WaylandState& s) {
  return s.decorFrame ? libdecor_frame_get_xdg_toplevel(s.decorFrame) : s.toplevel;
}

// The scale for a surface on `outputs` (those it is on, else all): the largest, as 120ths.
int OutputScale(const WaylandState& s);

// Reads and dispatches what the compositor sent, waiting at most timeoutMs (negative: no limit)
// and serving the other sources meanwhile; false once the connection is lost.
bool DispatchWayland(WaylandState& s, int timeoutMs, const std::vector<class PollSource*>& others = {});

// Listens to the seat's pointer and keyboard; their events go to s.events.
void ListenToSeat(WaylandState& s);
// The key repeat that falls due by now, if any.
std::optional<WaylandEvent> DueRepeat(WaylandState& s);
