#include <gtest/gtest.h>

#include <string>

#include "gfx/ScaleRule.h"

namespace {

TEST(ScaleRule, EdgesAndLineWidthsAtEveryScale) {
  struct Case {
    int n;
    int e[6];  // E(0), E(1), E(2), E(17), E(292), E(331)
    int line;
  };
  const Case cases[] = {
      {120, {0, 1, 2, 17, 292, 331}, 1},     {150, {0, 1, 3, 21, 365, 414}, 1},
      {180, {0, 2, 3, 26, 438, 497}, 1},     {210, {0, 2, 4, 30, 511, 579}, 1},
      {240, {0, 2, 4, 34, 584, 662}, 2},     {270, {0, 2, 5, 38, 657, 745}, 2},
      {300, {0, 3, 5, 43, 730, 828}, 2},     {360, {0, 3, 6, 51, 876, 993}, 3},
      {420, {0, 4, 7, 60, 1022, 1159}, 3},   {480, {0, 4, 8, 68, 1168, 1324}, 4},
  };
  const int design[] = {0, 1, 2, 17, 292, 331};
  for (const Case& c : cases) {
    SCOPED_TRACE("n = " + std::to_string(c.n));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(ToDevice(design[i], c.n), c.e[i]) << "E(" << design[i] << ")";
    EXPECT_EQ(LineWidth(c.n), c.line);
    EXPECT_EQ(ToDevice(-292, c.n), -c.e[4]) << "below zero, the same floor";
    // Spans: every design pixel one or two line widths at most, never empty, and whole scales exact.
    for (int x = -40; x < 400; ++x) {
      const int span = ToDevice(x + 1, c.n) - ToDevice(x, c.n);
      ASSERT_GE(span, c.n / 120) << x;
      ASSERT_LE(span, (c.n + 119) / 120) << x;
      if (IsWholeScale(c.n)) {
        ASSERT_EQ(ToDevice(x, c.n), x * (c.n / 120)) << x;
      }
    }
  }
}

// Back from the window's pixels: a pixel falls in the design pixel whose span holds it, a rectangle
// grows to every design pixel it touches, a size to the smallest design size that covers it.
TEST(ScaleRule, DevicePixelsMapBackToTheDesignPixelThatHoldsThem) {
  for (int n = kMinScale120; n <= kMaxScale120; n += 15) {
    SCOPED_TRACE("n = " + std::to_string(n));
    for (int x = -50; x < 500; ++x)
      for (int v = ToDevice(x, n); v < ToDevice(x + 1, n); ++v) ASSERT_EQ(ToDesign(v, n), x) << v;
    for (int size = 0; size < 700; ++size) {
      const int design = SizeToDesign(size, n);
      ASSERT_GE(ToDevice(design, n), size);
      ASSERT_TRUE(design == 0 || ToDevice(design - 1, n) < size) << size;
    }
  }
  struct Case {
    int n;
    Rect window, design;
  };
  const Case cases[] = {
      {120, {-3, 0, 5, 7}, {-3, 0, 5, 7}},
      {240, {0, 0, 2, 2}, {0, 0, 1, 1}},
      {240, {1, 1, 3, 3}, {0, 0, 2, 2}},
      {240, {2, 4, 3, 5}, {1, 2, 2, 3}},
      {360, {5, 6, 6, 9}, {1, 2, 2, 3}},
      {360, {-1, -3, 1, -2}, {-1, -1, 1, 0}},
      {480, {-5, -4, 0, 0}, {-2, -1, 0, 0}},
      {180, {0, 0, 3, 3}, {0, 0, 2, 2}},
      {180, {2, 2, 3, 3}, {1, 1, 2, 2}},
      {150, {359, 0, 365, 414}, {287, 0, 292, 331}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("n = " + std::to_string(c.n));
    EXPECT_EQ(ToDesign(c.window, c.n), c.design);
  }
  // Whole scales keep the sizes of blocks: a part block at the edge counts whole.
  const int sizes[][3] = {{120, 331, 331}, {240, 662, 331}, {240, 663, 332}, {360, 991, 331},
                          {360, 992, 331}, {360, 994, 332}, {480, 1, 1},     {480, 0, 0},
                          {180, 497, 331}, {180, 498, 332}, {150, 414, 331}, {210, 579, 331}};
  for (const auto& s : sizes) EXPECT_EQ(SizeToDesign(s[1], s[0]), s[2]) << s[1] << " at " << s[0];
}

TEST(ScaleRule, WholeScalesAreShownInBlocksAndOthersDrawnAtTheirPixels) {
  EXPECT_EQ(Blocks(120), 1);
  EXPECT_EQ(Blocks(240), 2);
  EXPECT_EQ(Blocks(480), 4);
  EXPECT_EQ(Blocks(180), 1);
  EXPECT_EQ(DrawScale(360), 120);
  EXPECT_EQ(DrawScale(150), 150);
  EXPECT_EQ(NearestWholeScale(150), 1);
  EXPECT_EQ(NearestWholeScale(180), 2);
  EXPECT_EQ(NearestWholeScale(420), 4);
}

}  // namespace
