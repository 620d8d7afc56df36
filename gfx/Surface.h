#pragma once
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
  Pixel at(int x, int y) const { return FPixels[std::size_t(y) * std::size_t(FWidth) + std::size_t(x)]; }
  Pixel& at(int x, int y) { return FPixels[std::size_t(y) * std::size_t(FWidth) + std::size_t(x)]; }
  const Pixel* row(int y) const { return FPixels.data() + std::size_t(y) * std::size_t(FWidth); }
  Pixel* row(int y) { return FPixels.data() + std::size_t(y) * std::size_t(FWidth); }
  const std::vector<Pixel>& pixels() const { return FPixels; }

  // Fills r clipped to the surface.
  void Fill(const Rect& r, Pixel p);

 private:
  int FWidth = 0;
  int FHeight = 0;
  std::vector<Pixel> FPixels;
};
