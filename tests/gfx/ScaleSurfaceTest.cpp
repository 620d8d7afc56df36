/*
 * Checks enlarging by whole factors: each source pixel must fill a block of its own colour, with
 * alpha kept.
 */
#include <gtest/gtest.h>

#include "gfx/ScaleSurface.h"

namespace {

// Every pixel different from its neighbours, so that a block taken from the wrong place shows.
Surface Numbered(int width, int height) {
  Surface s(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) s.at(x, y) = Pixel(0x010000 * (y + 1) + 0x000100 * (x + 1) + 7);
  return s;
}

TEST(ScaleSurface, EveryPixelBecomesABlockOfTheScale) {
  const Surface from = Numbered(5, 3);
  for (int n = kMinScale; n <= kMaxScale; ++n) {
    SCOPED_TRACE("scale " + std::to_string(n));
    const Surface to = ScaleSurface(from, n);
    ASSERT_EQ(to.width(), 5 * n);
    ASSERT_EQ(to.height(), 3 * n);
    // Integer division finds the source pixel: at scale 3, columns 3 to 5 all come from column 1.
    for (int y = 0; y < to.height(); ++y)
      for (int x = 0; x < to.width(); ++x) ASSERT_EQ(to.at(x, y), from.at(x / n, y / n)) << x << "," << y;
  }
}

TEST(ScaleSurface, KeepsAlpha) {
  Surface icon(2, 2, 0x80FF0000);
  icon.SetHasAlpha(true);
  const Surface scaled = ScaleSurface(icon, 3);
  EXPECT_TRUE(scaled.hasAlpha());
  // The last pixel of the 6 by 6 result, which comes from (1, 1).
  EXPECT_EQ(scaled.at(5, 5), 0x80FF0000u);
}

}  // namespace
