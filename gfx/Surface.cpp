#include "gfx/Surface.h"

#include <algorithm>

void Surface::Resize(int width, int height, Pixel fill) {
  FWidth = std::max(0, width);
  FHeight = std::max(0, height);
  FPixels.assign(std::size_t(FWidth) * std::size_t(FHeight), fill);
}

void Surface::Fill(const Rect& r, Pixel p) {
  const Rect c = r.intersected(bounds());
  for (int y = c.top; y < c.bottom; ++y) std::fill(row(y) + c.left, row(y) + c.right, p);
}
