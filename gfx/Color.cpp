#include "gfx/Color.h"

#include <array>

namespace {

constexpr std::array<TColor, kSysColorCount> kClassicScheme = {
    RGB(192, 192, 192),  // 0 scroll bar
    RGB(0, 128, 128),    // 1 background
    RGB(0, 0, 128),      // 2 active caption
    RGB(128, 128, 128),  // 3 inactive caption
    RGB(192, 192, 192),  // 4 menu
    RGB(255, 255, 255),  // 5 window
    RGB(0, 0, 0),        // 6 window frame
    RGB(0, 0, 0),        // 7 menu text
    RGB(0, 0, 0),        // 8 window text
    RGB(255, 255, 255),  // 9 caption text
    RGB(192, 192, 192),  // 10 active border
    RGB(192, 192, 192),  // 11 inactive border
    RGB(128, 128, 128),  // 12 app workspace
    RGB(0, 0, 128),      // 13 highlight
    RGB(255, 255, 255),  // 14 highlight text
    RGB(192, 192, 192),  // 15 button face
    RGB(128, 128, 128),  // 16 button shadow
    RGB(128, 128, 128),  // 17 gray text
    RGB(0, 0, 0),        // 18 button text
    RGB(192, 192, 192),  // 19 inactive caption text
    RGB(255, 255, 255),  // 20 button highlight
    RGB(0, 0, 0),        // 21 3D dark shadow
    RGB(223, 223, 223),  // 22 3D light
    RGB(0, 0, 0),        // 23 info text
    RGB(255, 255, 225),  // 24 info background
    RGB(0, 0, 0),        // 25 (unused)
    RGB(0, 0, 255),      // 26 hot light
    RGB(16, 132, 208),   // 27 gradient active caption
    RGB(181, 181, 181),  // 28 gradient inactive caption
    RGB(0, 0, 128),      // 29 menu highlight
    RGB(192, 192, 192),  // 30 menu bar
};

std::array<TColor, kSysColorCount> gScheme = kClassicScheme;

}  // namespace

TColor GetSysColor(int element) {
  if (element < 0 || element >= int(gScheme.size())) return clBlack;
  return gScheme[std::size_t(element)];
}

void SetSysColor(int element, TColor rgb) {
  if (element >= 0 && element < int(gScheme.size())) gScheme[std::size_t(element)] = rgb;
}

void ResetSysColors() { gScheme = kClassicScheme; }

TColor ColorToRGB(TColor color) {
  return color < 0 ? GetSysColor(color & 0xFF) : color;
}

Pixel ToPixel(TColor color) {
  const TColor c = ColorToRGB(color);
  return Pixel(GetRValue(c)) << 16 | Pixel(GetGValue(c)) << 8 | Pixel(GetBValue(c));
}
