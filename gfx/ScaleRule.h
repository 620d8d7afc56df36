#pragma once
#include "gfx/Rect.h"

// The scale a picture is shown at, in 120ths of a design pixel (96 dpi): 120 is 1x, 180 1.5x, 240
// 2x. One rule maps design pixels to the screen's, for every control and every platform:
//   an edge at design x lands at E(x) = floor((x * n + 60) / 120), so that a rectangle covers
//   [E(left), E(right)) and neighbours never gap or overlap;
//   a line one design pixel wide is LineWidth(n) = max(1, floor(n / 120)) pixels wide, so that
//   every such line has the same width.
// At a whole scale E(x) is x times it, and every pixel is an n/120-wide block.
constexpr int kScaleUnit = 120;
constexpr int kMinScale120 = 120;
constexpr int kMaxScale120 = 480;

constexpr int FloorDiv(long long a, long long b) { return int(a >= 0 ? a / b : -((b - 1 - a) / b)); }

// E(x).
constexpr int ToDevice(int x, int n) { return FloorDiv(static_cast<long long>(x) * n + kScaleUnit / 2, kScaleUnit); }
constexpr Rect ToDevice(const Rect& r, int n) {
  return {ToDevice(r.left, n), ToDevice(r.top, n), ToDevice(r.right, n), ToDevice(r.bottom, n)};
}
constexpr int LineWidth(int n) { return n < 2 * kScaleUnit ? 1 : n / kScaleUnit; }

// The design pixel whose span [E(x), E(x + 1)) holds the device pixel v.
constexpr int ToDesign(int v, int n) {
  return FloorDiv(static_cast<long long>(v) * kScaleUnit + kScaleUnit / 2 - 1, n);
}
// Every design pixel a device rectangle touches.
constexpr Rect ToDesign(const Rect& r, int n) {
  if (r.right <= r.left || r.bottom <= r.top) return {};
  return {ToDesign(r.left, n), ToDesign(r.top, n), ToDesign(r.right - 1, n) + 1, ToDesign(r.bottom - 1, n) + 1};
}
// The smallest design size whose E() covers `size` device pixels, so that the program paints every
// pixel shown.
constexpr int SizeToDesign(int size, int n) { return size <= 0 ? ToDesign(size, n) : ToDesign(size - 1, n) + 1; }

// A scale given as a number (1.5) in 120ths: the nearest, half up, kept within 120..480.
constexpr int NearestScale(double scale) {
  const double n = scale * kScaleUnit + 0.5;
  return n < kMinScale120 ? kMinScale120 : n >= kMaxScale120 ? kMaxScale120 : int(n);
}

constexpr bool IsWholeScale(int n) { return n % kScaleUnit == 0; }
// A whole scale is shown by enlarging the design picture in blocks, which is exactly E(); any other
// is drawn at the device pixels (text at its scaled size). The form draws at DrawScale(n), and
// each of its pixels is shown as a Blocks(n) x Blocks(n) block.
constexpr int Blocks(int n) { return IsWholeScale(n) ? n / kScaleUnit : 1; }
constexpr int DrawScale(int n) { return IsWholeScale(n) ? kScaleUnit : n; }
// The whole scale nearest n, for what is only ever drawn in blocks.
constexpr int NearestWholeScale(int n) { return n < kScaleUnit ? 1 : (n + kScaleUnit / 2) / kScaleUnit; }
