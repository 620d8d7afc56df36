#pragma once
// The X headers, with Xlib's Expose macro taken back: it would turn WindowEvent::Kind::Expose
// into a number. Every file here includes X11 through this one.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <X11/keysym.h>

constexpr int ExposeEvent = Expose;
#undef Expose
