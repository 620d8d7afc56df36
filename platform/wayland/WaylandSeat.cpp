/*
 * Turns the seat's pointer and keyboard events into the program's window events. ListenToSeat
 * starts it; the capabilities event then creates or drops the devices, whose listeners update the
 * shared WaylandState and queue events tagged with the surface in focus. Wheel input may arrive as
 * notches or as distance, and the axis listeners work together so that it counts once. Key repeat
 * is not queued: KeyboardKey sets a due time, and DueRepeat must be polled to hand out each
 * repeat.
 */
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "gfx/ScaleRule.h"
#include "platform/linux/KeySyms.h"
#include "platform/wayland/WaylandState.h"

using Kind = WindowEvent::Kind;

namespace {

void Push(WaylandState& s, wl_surface* surface, const WindowEvent& e) { s.events.push_back({surface, e}); }

// The design pixel under the pointer: the one whose span on the screen holds it.
Point PointerAt(const WaylandState& s) {
  // At scale 180 a pointer at 10.5 lies at 15.75 on the screen, so pixel 15 is the one converted.
  // The floor matters left of or above the window, where -0.5 must become -1 and not 0.
  const int n = s.scale;
  return {ToDesign(int(std::floor(s.pointerX * n / kScaleUnit)), n), ToDesign(int(std::floor(s.pointerY * n / kScaleUnit)), n)};
}

void ShowCursor(WaylandState& s) {
  // A surface's buffer scale is a whole number, so a fractional scale is rounded up: 120 gives 1,
  // 180 gives 2. The theme is loaded again only when this number changes.
  const int k = std::max(1, (s.scale + kScaleUnit - 1) / kScaleUnit);
  if (!s.cursorTheme || s.cursorScale != k) {
    if (s.cursorTheme) wl_cursor_theme_destroy(s.cursorTheme);
    const char* size = std::getenv("XCURSOR_SIZE");
    // An unset, non-numeric or non-positive size falls back to 24.
    const int base = size && std::atoi(size) > 0 ? std::atoi(size) : 24;
    s.cursorTheme = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), base * k, s.shm);
    s.cursorScale = k;
  }
  // With no theme loaded the cursor is left as it is, and the next call tries loading again.
  if (!s.cursorTheme) return;
  wl_cursor* cursor = wl_cursor_theme_get_cursor(s.cursorTheme, "left_ptr");
  if (!cursor) cursor = wl_cursor_theme_get_cursor(s.cursorTheme, "default");
  if (!cursor || cursor->image_count == 0) return;
  wl_cursor_image* image = cursor->images[0];
  // The buffer belongs to the theme, so it is not destroyed here.
  wl_buffer* buffer = wl_cursor_image_get_buffer(image);
  if (!buffer) return;
  if (!s.cursorSurface) s.cursorSurface = wl_compositor_create_surface(s.compositor);
  wl_surface_set_buffer_scale(s.cursorSurface, k);
  wl_surface_attach(s.cursorSurface, buffer, 0, 0);
  wl_surface_damage_buffer(s.cursorSurface, 0, 0, int(image->width), int(image->height));
  wl_surface_commit(s.cursorSurface);
  // The hotspot is given in surface units, while the image counts buffer pixels, hence the
  // division by k.
  wl_pointer_set_cursor(s.pointer, s.pointerSerial, s.cursorSurface, int(image->hotspot_x) / k,
                        int(image->hotspot_y) / k);
}

void PointerEnter(void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
  WaylandState& s = StateOf(data);
  s.pointerFocus = surface;
  s.pointerSerial = serial;
  s.pointerX = wl_fixed_to_double(x);
  s.pointerY = wl_fixed_to_double(y);
  if (IsOwn(s, surface)) ShowCursor(s);  // libdecor sets its frame's own
}

void PointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface*) {
  WaylandState& s = StateOf(data);
  s.pointerFocus = nullptr;
}

// Replaces the queued motion only if it is the very last event and for the same surface, so a
// click between two motions keeps its place in the order.
void PointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
  WaylandState& s = StateOf(data);
  s.pointerX = wl_fixed_to_double(x);
  s.pointerY = wl_fixed_to_double(y);
  WindowEvent e;
  e.kind = Kind::MouseMove;
  const Point at = PointerAt(s);
  e.x = at.x;
  e.y = at.y;
  e.buttons = s.buttons;
  // Only the last of a run of motions matters.
  if (!s.events.empty() && s.events.back().surface == s.pointerFocus && s.events.back().event.kind == Kind::MouseMove)
    s.events.pop_back();
  Push(s, s.pointerFocus, e);
}

void PointerButton(void* data, wl_pointer*, std::uint32_t serial, std::uint32_t, std::uint32_t button,
                   std::uint32_t state) {
  WaylandState& s = StateOf(data);
  s.pointerSerial = serial;
  WindowEvent e;
  switch (button) {
    case BTN_LEFT: e.button = TMouseButton::mbLeft; break;
    case BTN_RIGHT: e.button = TMouseButton::mbRight; break;
    case BTN_MIDDLE: e.button = TMouseButton::mbMiddle; break;
    // Other buttons queue nothing and leave the held buttons unchanged.
    default: return;
  }
  const bool down = state == WL_POINTER_BUTTON_STATE_PRESSED;
  e.kind = down ? Kind::MouseDown : Kind::MouseUp;
  s.buttons = down ? s.buttons | ButtonBit(e.button) : s.buttons & ~ButtonBit(e.button);
  const Point at = PointerAt(s);
  e.x = at.x;
  e.y = at.y;
  Push(s, s.pointerFocus, e);
}

// Queues one event for each notch, so 3 notches give three events with a delta of -1, and 0 gives
// none.
void Wheel(WaylandState& s, int notches) {
  WindowEvent e;
  e.kind = Kind::Wheel;
  const Point at = PointerAt(s);
  e.x = at.x;
  e.y = at.y;
  // The compositor counts down the page as positive; the program, a notch away from the user.
  e.wheelDelta = notches > 0 ? -1 : 1;
  for (int i = 0; i < std::abs(notches); ++i) Push(s, s.pointerFocus, e);
}

// A notch of a wheel is 10 in the axis's units; a touchpad's scroll counts in them too.
constexpr double NotchDistance = 10;

void PointerAxis(void* data, wl_pointer*, std::uint32_t, std::uint32_t axis, wl_fixed_t value) {
  WaylandState& s = StateOf(data);
  if (axis != WL_POINTER_AXIS_VERTICAL_SCROLL) return;
  // PointerAxisDiscrete has already counted this movement, so its distance is dropped.
  if (s.wheelNotched) {
    s.wheelNotched = false;
    return;
  }
  // Small scrolls add up until they make a notch: 7 and then 7 give 14, which is one notch with 4
  // left over. Truncation towards zero makes upward scrolls work alike, -14 giving -1 and leaving
  // -4.
  s.wheelRest += wl_fixed_to_double(value);
  const int notches = int(s.wheelRest / NotchDistance);
  s.wheelRest -= notches * NotchDistance;
  if (notches != 0) Wheel(s, notches);
}

// Clears the flag at the end of the frame, so that it cannot swallow the distance of a later
// scroll.
void PointerFrame(void* data, wl_pointer*) { StateOf(data).wheelNotched = false; }
void PointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
// The scroll has ended, so its unfinished notch must not count towards the next one.
void PointerAxisStop(void* data, wl_pointer*, std::uint32_t, std::uint32_t) { StateOf(data).wheelRest = 0; }

void PointerAxisDiscrete(void* data, wl_pointer*, std::uint32_t axis, std::int32_t discrete) {
  WaylandState& s = StateOf(data);
  if (axis != WL_POINTER_AXIS_VERTICAL_SCROLL) return;
  s.wheelNotched = true;  // the axis event that follows says the same in distance
  Wheel(s, discrete);
}

// The descriptor is ours to close on every path. A keymap that cannot be mapped or compiled leaves
// the previous one in use.
void KeyboardKeymap(void* data, wl_keyboard*, std::uint32_t format, int fd, std::uint32_t size) {
  WaylandState& s = StateOf(data);
  if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
    close(fd);
    return;
  }
  void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  // The mapping stays valid after the descriptor is closed.
  close(fd);
  if (text == MAP_FAILED) return;
  if (!s.xkb) s.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  xkb_keymap* keymap = s.xkb ? xkb_keymap_new_from_string(s.xkb, static_cast<const char*>(text),
                                                          XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS)
                             : nullptr;
  munmap(text, size);
  if (!keymap) return;
  if (s.keyState) xkb_state_unref(s.keyState);
  if (s.keymap) xkb_keymap_unref(s.keymap);
  s.keymap = keymap;
  s.keyState = xkb_state_new(keymap);
}

void KeyboardEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*) {
  WaylandState& s = StateOf(data);
  s.keyboardFocus = surface;
  WindowEvent e;
  e.kind = Kind::FocusIn;
  Push(s, surface, e);
}

void KeyboardLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface) {
  WaylandState& s = StateOf(data);
  s.keyboardFocus = nullptr;
  // The key's release may go to another surface, so the repeat has to end here or it would resume
  // on the next focus.
  s.repeatKey = 0;
  WindowEvent e;
  e.kind = Kind::FocusOut;
  Push(s, surface, e);
}

// Serves both real keys and the repeats from DueRepeat. Without a keymap the event carries only
// its kind and code; text is filled in for presses alone.
WindowEvent KeyEvent(WaylandState& s, std::uint32_t code, bool down) {
  WindowEvent e;
  e.kind = down ? Kind::KeyDown : Kind::KeyUp;
  e.sysCode = code;
  if (!s.keyState) return e;
  const xkb_keysym_t sym = xkb_state_key_get_one_sym(s.keyState, code);
  e.key = KeyOfKeysym(sym);
  e.sysKey = sym;
  char text[64];
  if (xkb_keysym_get_name(sym, text, sizeof text) > 0) e.sysName = text;
  if (down && xkb_state_key_get_utf8(s.keyState, code, text, sizeof text) > 0) e.text = text;
  // The core modifiers come first in every keymap, in the order of X's state mask.
  e.modifiers = xkb_state_serialize_mods(s.keyState, XKB_STATE_MODS_EFFECTIVE) & 0xFF;
  return e;
}

void KeyboardKey(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t state) {
  WaylandState& s = StateOf(data);
  const std::uint32_t code = key + 8;  // evdev codes to XKB's
  const bool down = state == WL_KEYBOARD_KEY_STATE_PRESSED;
  Push(s, s.keyboardFocus, KeyEvent(s, code, down));
  // The latest repeating key takes over from an earlier one. A press of a key that does not
  // repeat, or the release of a different key, leaves the current repeat running.
  if (down && s.keymap && xkb_keymap_key_repeats(s.keymap, code)) {
    s.repeatKey = code;
    s.repeatDue = WaylandState::Clock::now() + std::chrono::milliseconds(s.repeatDelayMs);
  } else if (!down && s.repeatKey == code) {
    s.repeatKey = 0;
  }
}

void KeyboardModifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
                       std::uint32_t locked, std::uint32_t group) {
  WaylandState& s = StateOf(data);
  // The compositor's own masks drive the state, so key presses are not fed into it as well. The
  // group goes in as the locked layout.
  if (s.keyState) xkb_state_update_mask(s.keyState, depressed, latched, locked, 0, 0, group);
}

void KeyboardRepeatInfo(void* data, wl_keyboard*, std::int32_t rate, std::int32_t delay) {
  WaylandState& s = StateOf(data);
  // A negative rate becomes 0, which DueRepeat takes as no repeat before it divides by the rate.
  s.repeatRate = std::max(0, rate);
  s.repeatDelayMs = std::max(0, delay);
}

// May be called again whenever devices come or go, so each is created only if not yet held. The
// listener tables are static because libwayland keeps the pointer to them.
void SeatCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
  // Members that newer protocol headers add stay empty: their events come only at versions above
  // the one bound.
  static const wl_pointer_listener pointer = [] {
    wl_pointer_listener l{};
    l.enter = PointerEnter;
    l.leave = PointerLeave;
    l.motion = PointerMotion;
    l.button = PointerButton;
    l.axis = PointerAxis;
    l.frame = PointerFrame;
    l.axis_source = PointerAxisSource;
    l.axis_stop = PointerAxisStop;
    l.axis_discrete = PointerAxisDiscrete;
    return l;
  }();
  static const wl_keyboard_listener keyboard{KeyboardKeymap, KeyboardEnter, KeyboardLeave,
                                             KeyboardKey, KeyboardModifiers, KeyboardRepeatInfo};
  WaylandState& s = StateOf(data);
  const bool hasPointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
  const bool hasKeyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
  if (hasPointer && !s.pointer) {
    s.pointer = wl_seat_get_pointer(seat);
    wl_pointer_add_listener(s.pointer, &pointer, &s);
  } else if (!hasPointer && s.pointer) {
    wl_pointer_destroy(s.pointer);
    s.pointer = nullptr;
    // No leave event can arrive from a destroyed pointer, so the focus is cleared by hand; the
    // keyboard below also drops its repeat.
    s.pointerFocus = nullptr;
  }
  if (hasKeyboard && !s.keyboard) {
    s.keyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(s.keyboard, &keyboard, &s);
  } else if (!hasKeyboard && s.keyboard) {
    wl_keyboard_destroy(s.keyboard);
    s.keyboard = nullptr;
    s.keyboardFocus = nullptr;
    s.repeatKey = 0;
  }
}

void SeatName(void*, wl_seat*, const char*) {}

}  // namespace

void ListenToSeat(WaylandState& s) {
  static const wl_seat_listener listener{SeatCapabilities, SeatName};
  wl_seat_add_listener(s.seat, &listener, &s);
}

std::optional<WaylandEvent> DueRepeat(WaylandState& s) {
  if (!s.repeatKey || s.repeatRate <= 0 || !s.keyboardFocus) return std::nullopt;
  const auto now = WaylandState::Clock::now();
  if (now < s.repeatDue) return std::nullopt;
  // A rate of 25 gives 40000 microseconds, or 40 ms.
  const auto interval = std::chrono::microseconds(1000000 / s.repeatRate);
  // A slightly late call keeps the rhythm, since the old due time plus the interval still lies
  // ahead. After a 200 ms stall at 40 ms the due time becomes now, so the missed repeats are not
  // all played back in a burst.
  s.repeatDue = std::max(s.repeatDue + interval, now);
  // The event is built afresh, so modifiers changed while the key is held affect its text.
  WindowEvent e = KeyEvent(s, s.repeatKey, true);
  e.repeat = true;
  return WaylandEvent{s.keyboardFocus, e};
}
