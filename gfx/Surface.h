#pragma once
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/Color.h"
#include "gfx/Rect.h"

// A 32-bit pixel surface, 0x00RRGGBB per pixel, row after row with no padding.
class Surface {
 public:
  Surface() = default;
  Surface(int width, int height, Pixel fill = 0) { Resize(width, height, fill); }

  // Keeps nothing of the old content.
  void Resize(int width, int height, Pixel fill = 0);

  int width() const { return FWidth; }
  int height() const { return FHeight; }
  Rect bounds() const { return {0, 0, FWidth, FHeight}; }

  // Callers clip: x and y must lie inside the surface.
  Pixel at(int x, int y) const { return FPixels[RowStart(y) + Column(x)]; }
  Pixel& at(int x, int y) { return FPixels[RowStart(y) + Column(x)]; }
  const Pixel* row(int y) const { return FPixels.data() + RowStart(y); }
  Pixel* row(int y) { return FPixels.data() + RowStart(y); }
  const std::vector<Pixel>& pixels() const { return FPixels; }

  // Fills r clipped to the surface.
  void Fill(const Rect& r, Pixel p);

  // With alpha, each pixel's top byte is its opacity (0xAARRGGBB, 0 fully transparent); without,
  // as the canvas draws, that byte is unused.
  bool hasAlpha() const { return FHasAlpha; }
  void SetHasAlpha(bool alpha) { FHasAlpha = alpha; }

 private:
  std::size_t RowStart(int y) const {
    assert(y >= 0 && y < FHeight && "callers clip: a row outside the surface");
    return std::size_t(y) * std::size_t(FWidth);
  }
  std::size_t Column(int x) const {
    assert(x >= 0 && x < FWidth && "callers clip: a column outside the surface");
    return std::size_t(x);
  }

  int FWidth = 0;
  int FHeight = 0;
  bool FHasAlpha = false;
  std::vector<Pixel> FPixels;
};
