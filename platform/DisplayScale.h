#pragma once
#include <string_view>

// The scale the window is shown at, in 120ths (gfx/ScaleRule.h): 120 is 1x, 180 1.5x. The first of
// these that holds a number decides, rounded to the nearest 120th and kept within 120..480:
//   quenlowScale  $QUENLOW_SCALE, the scale itself as a decimal (1.5)
//   resources     the root window's RESOURCE_MANAGER text: its Xft.dpi x 120 / 96
//   gdkScale      $GDK_SCALE, a whole scale (rounded to the nearest whole number first)
// Null, empty or not a number counts as not given; when none is given the scale is 1x.
int ChooseScale(const char* quenlowScale, std::string_view resources, const char* gdkScale);
// The same on Windows, where after $QUENLOW_SCALE the monitor's dpi x 120 / 96 decides.
int ChooseScale(const char* quenlowScale, int monitorDpi);
