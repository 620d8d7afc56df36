#pragma once
// The X headers, with Xlib's Expose, FocusIn and FocusOut macros taken back: they would turn
// WindowEvent::Kind's names into numbers. Every file here includes X11 through this one.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <X11/keysym.h>

constexpr int ExposeEvent = Expose;
constexpr int FocusInEvent = FocusIn;
constexpr int FocusOutEvent = FocusOut;
#undef Expose
#undef FocusIn
#undef FocusOut
