/*
 * Sizes the surface before attaching the canvas, whose clip is taken from the surface's new
 * bounds.
 */
#include "gfx/TBitmap.h"

#include <algorithm>

void TBitmap::SetSize(int width, int height) {
  FWidth = width;
  FHeight = height;
  FScale = kScaleUnit;
  FSurface.Resize(width, height, ToPixel(clWhite));
  Canvas.Attach(&FSurface, {0, 0}, FSurface.bounds());
}

void TBitmap::DrawLike(const TCanvas& target) {
  if (!target.Scaled()) return;
  // Edges round, so the device size comes from target's mapping: 3 design pixels at 180 may take
  // 5.
  const Rect r = target.ToSurface({0, 0, FWidth, FHeight});
  FScale = target.Scale();
  FSurface.Resize(std::max(0, r.width()), std::max(0, r.height()), ToPixel(clWhite));
  Canvas.AttachLike(&FSurface, target, {r.left, r.top});
}
