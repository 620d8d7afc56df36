#pragma once
#include <string_view>

#include "gfx/Rect.h"

// The scale the window is shown at, kMinScale..kMaxScale: every pixel the program draws becomes a
// scale x scale block. The first of these that holds a number decides, rounded to the nearest
// whole scale (half up) and kept within the range:
//   quenlowScale  $QUENLOW_SCALE, the scale itself
//   resources     the root window's RESOURCE_MANAGER text: its Xft.dpi over 96
//   gdkScale      $GDK_SCALE, the scale itself
// Null, empty or not a number counts as not given; when none is given the scale is 1.
int ChooseScale(const char* quenlowScale, std::string_view resources, const char* gdkScale);
// The same on Windows, where after $QUENLOW_SCALE the monitor's dpi over 96 decides.
int ChooseScale(const char* quenlowScale, int monitorDpi);

// From the window's pixels to the program's, at scale n: a coordinate falls in the block that
// holds it, and a rectangle grows to every block it touches.
int ToDesign(int v, int n);
Rect ToDesign(const Rect& r, int n);
// A size in the window's pixels in the program's: a part block at the edge counts whole, so that
// the program paints every pixel shown.
int SizeToDesign(int size, int n);
