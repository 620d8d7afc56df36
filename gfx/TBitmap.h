#pragma once
#include "gfx/Surface.h"
#include "gfx/TCanvas.h"

// An off-screen picture with its own canvas (default pen and brush, the whole bitmap as clip).
class TBitmap {
 public:
  TBitmap() = default;
  TBitmap(int width, int height) { SetSize(width, height); }

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // Resizing starts from a white picture.
  void SetWidth(int width) { SetSize(width, Height()); }
  void SetHeight(int height) { SetSize(Width(), height); }
  void SetSize(int width, int height);

  // At a scale, makes the bitmap hold what `target` would draw over the bitmap's size from its
  // (0, 0), in target's device pixels, and its canvas draw exactly as target's does; target then
  // copies it back as it is. At 1x nothing changes.
  void DrawLike(const TCanvas& target);
  // The scale the bitmap's pixels are drawn at, in 120ths.
  int Scale() const { return FScale; }

  TCanvas Canvas;
  const Surface& surface() const { return FSurface; }

 private:
  Surface FSurface;
  int FWidth = 0;
  int FHeight = 0;
  int FScale = kScaleUnit;
};
