#pragma once
#include <string>
#include <string_view>

#include "gfx/Rect.h"
#include "platform/x11/X11Headers.h"
#include "platform/x11/X11State.h"

// Windows as the program makes them, and what they tell the window manager (ICCCM and EWMH).

// An unmapped top-level window in the chosen visual. The server draws no background: the
// program paints every pixel.
Window CreateTopLevel(X11State& s, const Rect& r, long eventMask);

// Title (WM_NAME in Latin-1, _NET_WM_NAME in UTF-8, and the icon names), WM_CLASS, the icon,
// WM_HINTS, the protocols (WM_DELETE_WINDOW, _NET_WM_PING), the process id and the window type.
void SetWindowProperties(X11State& s, Window w, std::string_view title, Atom type);

// What the window manager may do with the window and what it draws, as MWM_FUNC_* and
// MWM_DECOR_* bits.
namespace mwm {
constexpr long FuncResize = 1L << 1, FuncMove = 1L << 2, FuncMinimize = 1L << 3, FuncMaximize = 1L << 4,
               FuncClose = 1L << 5;
constexpr long DecorBorder = 1L << 1, DecorResizeH = 1L << 2, DecorTitle = 1L << 3, DecorMenu = 1L << 4,
               DecorMinimize = 1L << 5, DecorMaximize = 1L << 6;
}  // namespace mwm
void SetMotifHints(X11State& s, Window w, long functions, long decorations);

// The accessibility bus the screen announces (the root window's AT_SPI_BUS); empty when none.
std::string ScreenBusAddress(X11State& s);
