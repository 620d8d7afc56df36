#pragma once
#include "gfx/Surface.h"
#include "gfx/TCanvas.h"

// An off-screen picture with its own canvas (default pen and brush, the whole bitmap as clip).
class TBitmap {
 public:
  TBitmap() = default;
  TBitmap(int width, int height) { SetSize(width, height); }

  int Width() const { return FSurface.width(); }
  int Height() const { return FSurface.height(); }
  // Resizing starts from a white picture.
  void SetWidth(int width) { SetSize(width, Height()); }
  void SetHeight(int height) { SetSize(Width(), height); }
  void SetSize(int width, int height);

  TCanvas Canvas;
  const Surface& surface() const { return FSurface; }

 private:
  Surface FSurface;
};
