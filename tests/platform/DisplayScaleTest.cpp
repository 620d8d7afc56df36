#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/DisplayScale.h"
#include "platform/WaitDeadline.h"

namespace {

TEST(ChooseScale, TakesTheFirstPlaceThatHoldsANumber) {
  struct Case {
    const char* quenlowScale;  // nullptr: not set
    const char* resources;
    const char* gdkScale;
    int scale;
  };
  const Case cases[] = {
      {nullptr, "", nullptr, 1},
      // Xft.dpi over 96, to the nearest whole scale, half up.
      {nullptr, "Xft.dpi:\t96\n", nullptr, 1},
      {nullptr, "Xft.dpi:\t143\n", nullptr, 1},
      {nullptr, "Xft.dpi:\t144\n", nullptr, 2},
      {nullptr, "Xft.dpi:\t192\n", nullptr, 2},
      {nullptr, "Xft.dpi:\t240\n", nullptr, 3},
      {nullptr, "Xft.dpi:\t288\n", nullptr, 3},
      {nullptr, "Xft.dpi:\t384\n", nullptr, 4},
      {nullptr, "Xft.dpi:\t120.5\n", nullptr, 1},
      // Out of range: the nearest scale there is.
      {nullptr, "Xft.dpi:\t0\n", nullptr, 1},
      {nullptr, "Xft.dpi:\t-192\n", nullptr, 1},
      {nullptr, "Xft.dpi:\t960\n", nullptr, 4},
      {nullptr, "Xft.dpi:\t1e300\n", nullptr, 4},
      // The resource among others, spaced, last line unended, given twice (the later counts).
      {nullptr, "Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n", nullptr, 2},
      {nullptr, "  Xft.dpi  :  288  ", nullptr, 3},
      {nullptr, "Xft.dpi:\t96\nXft.dpi:\t192\n", nullptr, 2},
      // Not the resource: other names, and values that are no number, leave it to GDK_SCALE.
      {nullptr, "Xfoo.dpi:\t192\n*dpi:\t192\nXft.dpix:\t192\n", nullptr, 1},
      {nullptr, "Xft.dpi\t192\n", "2", 2},
      {nullptr, "Xft.dpi:\tlarge\n", "2", 2},
      {nullptr, "Xft.dpi:\t192\nXft.dpi:\tlarge\n", "3", 3},
      {nullptr, "Xft.dpi:\t\n", "3", 3},
      {nullptr, "Xft.dpi:\t192dpi\n", nullptr, 1},
      {nullptr, "Xft.dpi:\tnan\n", nullptr, 1},
      // GDK_SCALE is the scale itself, after Xft.dpi.
      {nullptr, "", "2", 2},
      {nullptr, "", "4", 4},
      {nullptr, "", "0", 1},
      {nullptr, "", "17", 4},
      {nullptr, "", "two", 1},
      {nullptr, "", "", 1},
      {nullptr, "Xft.dpi:\t192\n", "1", 2},
      {nullptr, "Xft.dpi:\t96\n", "3", 1},
      // QUENLOW_SCALE before both.
      {"3", "Xft.dpi:\t192\n", "2", 3},
      {"1", "Xft.dpi:\t192\n", nullptr, 1},
      {"0", "Xft.dpi:\t192\n", nullptr, 1},
      {"-2", "", nullptr, 1},
      {"5", "", nullptr, 4},
      {"99999999999", "", nullptr, 4},
      {"inf", "", nullptr, 4},
      {"1.5", "", nullptr, 2},
      {" 2 ", "", nullptr, 2},
      {"", "Xft.dpi:\t192\n", nullptr, 2},
      {"x", "Xft.dpi:\t288\n", nullptr, 3},
      {"2x", "", "3", 3},
      {"nan", "", nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("QUENLOW_SCALE=") + (c.quenlowScale ? c.quenlowScale : "(unset)") + " resources=\"" +
                 c.resources + "\" GDK_SCALE=" + (c.gdkScale ? c.gdkScale : "(unset)"));
    EXPECT_EQ(ChooseScale(c.quenlowScale, c.resources, c.gdkScale), c.scale);
  }
}

TEST(ChooseScale, OnWindowsTakesTheMonitorsDpiUnlessQuenlowScaleIsGiven) {
  struct Case {
    const char* quenlowScale;
    int dpi;
    int scale;
  };
  const Case cases[] = {
      {nullptr, 96, 1},  {nullptr, 120, 1}, {nullptr, 144, 2}, {nullptr, 192, 2}, {nullptr, 288, 3},
      {nullptr, 480, 4}, {nullptr, 0, 1},   {"3", 96, 3},      {"1", 192, 1},     {"x", 192, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("QUENLOW_SCALE=") + (c.quenlowScale ? c.quenlowScale : "(unset)") +
                 " dpi=" + std::to_string(c.dpi));
    EXPECT_EQ(ChooseScale(c.quenlowScale, c.dpi), c.scale);
  }
}

TEST(ToDesign, APixelFallsInTheBlockThatHoldsItAndAPartGrowsToWholeBlocks) {
  struct Case {
    int n;
    Rect window, design;
  };
  const Case cases[] = {
      {1, {-3, 0, 5, 7}, {-3, 0, 5, 7}},
      {2, {0, 0, 2, 2}, {0, 0, 1, 1}},
      {2, {1, 1, 3, 3}, {0, 0, 2, 2}},
      {2, {2, 4, 3, 5}, {1, 2, 2, 3}},
      {3, {5, 6, 6, 9}, {1, 2, 2, 3}},
      {3, {-1, -3, 1, -2}, {-1, -1, 1, 0}},
      {4, {-5, -4, 0, 0}, {-2, -1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("scale " + std::to_string(c.n));
    EXPECT_EQ(ToDesign(c.window, c.n), c.design);
    EXPECT_EQ(ToDesign(c.window.left, c.n), c.design.left) << "a pixel: the block that holds it";
  }
}

TEST(SizeToDesign, APartBlockAtTheEdgeCountsWhole) {
  struct Case {
    int n, window, design;
  };
  const Case cases[] = {{1, 331, 331}, {2, 662, 331}, {2, 663, 332}, {3, 991, 331}, {3, 992, 331}, {3, 994, 332},
                        {4, 1, 1}, {4, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(SizeToDesign(c.window, c.n), c.design) << c.window << " at " << c.n;
}

TEST(WaitDeadline, CountsWholeMillisecondsLeftAndNoneForNoEnd) {
  EXPECT_EQ(WaitDeadline(-1).MillisecondsLeft(), -1);
  EXPECT_EQ(WaitDeadline(0).MillisecondsLeft(), 0);
  EXPECT_EQ(WaitDeadline(std::numeric_limits<int>::max()).MillisecondsLeft(), 1 << 30);
  const int left = WaitDeadline(60'000).MillisecondsLeft();
  EXPECT_GT(left, 0);
  EXPECT_LE(left, 60'000);
}

}  // namespace
