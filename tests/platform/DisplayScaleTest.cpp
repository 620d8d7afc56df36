/*
 * Checks how a display scale, counted in 120ths, is picked from an override text plus either X
 * resources and GDK_SCALE or a monitor's DPI, and what a WaitDeadline reports as its time left.
 * The scale tests are tables: each row goes to one of the two ChooseScale overloads and its result
 * is compared with the row's last field. The rows expect the sources to be tried in a fixed order,
 * a source without a number to pass the choice on, and 120 when no source has one.
 */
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
  // Rounding differs by source. GDK_SCALE "1.5" goes to the whole scale 2 and so to 240, while the
  // same text in QUENLOW_SCALE is kept as 1.5 x 120 = 180. For Xft.dpi, 143 x 120 / 96 = 178.75
  // becomes 179.
  const Case cases[] = {
      {nullptr, "", nullptr, 120},
      // Xft.dpi x 120 / 96, to the nearest 120th, half up.
      {nullptr, "Xft.dpi:\t96\n", nullptr, 120},
      {nullptr, "Xft.dpi:\t143\n", nullptr, 179},
      {nullptr, "Xft.dpi:\t144\n", nullptr, 180},
      {nullptr, "Xft.dpi:\t192\n", nullptr, 240},
      {nullptr, "Xft.dpi:\t240\n", nullptr, 300},
      {nullptr, "Xft.dpi:\t288\n", nullptr, 360},
      {nullptr, "Xft.dpi:\t384\n", nullptr, 480},
      {nullptr, "Xft.dpi:\t120\n", nullptr, 150},
      {nullptr, "Xft.dpi:\t168\n", nullptr, 210},
      {nullptr, "Xft.dpi:\t120.5\n", nullptr, 151},
      // Out of range: the nearest scale there is (120 to 480).
      {nullptr, "Xft.dpi:\t0\n", nullptr, 120},
      {nullptr, "Xft.dpi:\t-192\n", nullptr, 120},
      {nullptr, "Xft.dpi:\t960\n", nullptr, 480},
      {nullptr, "Xft.dpi:\t1e300\n", nullptr, 480},
      // The resource among others, spaced, last line unended, given twice (the later counts).
      {nullptr, "Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n", nullptr, 240},
      {nullptr, "  Xft.dpi  :  288  ", nullptr, 360},
      {nullptr, "Xft.dpi:\t96\nXft.dpi:\t192\n", nullptr, 240},
      // Not the resource: other names, and values that are no number, leave it to GDK_SCALE.
      {nullptr, "Xfoo.dpi:\t192\n*dpi:\t192\nXft.dpix:\t192\n", nullptr, 120},
      {nullptr, "Xft.dpi\t192\n", "2", 240},
      {nullptr, "Xft.dpi:\tlarge\n", "2", 240},
      {nullptr, "Xft.dpi:\t192\nXft.dpi:\tlarge\n", "3", 360},
      {nullptr, "Xft.dpi:\t\n", "3", 360},
      {nullptr, "Xft.dpi:\t192dpi\n", nullptr, 120},
      {nullptr, "Xft.dpi:\tnan\n", nullptr, 120},
      // GDK_SCALE is a whole scale, after Xft.dpi.
      {nullptr, "", "1.5", 240},
      {nullptr, "", "2", 240},
      {nullptr, "", "4", 480},
      {nullptr, "", "0", 120},
      {nullptr, "", "17", 480},
      {nullptr, "", "two", 120},
      {nullptr, "", "", 120},
      {nullptr, "Xft.dpi:\t192\n", "1", 240},
      {nullptr, "Xft.dpi:\t96\n", "3", 120},
      // QUENLOW_SCALE before both.
      {"3", "Xft.dpi:\t192\n", "2", 360},
      {"1", "Xft.dpi:\t192\n", nullptr, 120},
      {"0", "Xft.dpi:\t192\n", nullptr, 120},
      {"-2", "", nullptr, 120},
      {"5", "", nullptr, 480},
      {"99999999999", "", nullptr, 480},
      {"inf", "", nullptr, 480},
      {"1.5", "", nullptr, 180},
      {"1.25", "Xft.dpi:\t192\n", nullptr, 150},
      {"1.7", "", nullptr, 204},
      {"1.004", "", nullptr, 120},
      {" 2 ", "", nullptr, 240},
      {"", "Xft.dpi:\t192\n", nullptr, 240},
      {"x", "Xft.dpi:\t288\n", nullptr, 360},
      {"2x", "", "3", 360},
      {"nan", "", nullptr, 120},
  };
  for (const Case& c : cases) {
    // The rows share one EXPECT line, so the trace is what tells which row failed. The null checks
    // are needed because a null char pointer must not be added to a std::string.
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
  // The DPI is turned into a scale as Xft.dpi is: 168 x 120 / 96 = 210. 480 DPI would give 600 and
  // is cut to 480, and 0 is raised to 120. The override "x" is no number, so 192 DPI decides and
  // gives 240.
  const Case cases[] = {
      {nullptr, 96, 120},  {nullptr, 120, 150}, {nullptr, 144, 180}, {nullptr, 192, 240}, {nullptr, 288, 360},
      {nullptr, 480, 480}, {nullptr, 0, 120},   {"3", 96, 360},      {"1", 192, 120},     {"x", 192, 240},
      {nullptr, 168, 210}, {"1.5", 96, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("QUENLOW_SCALE=") + (c.quenlowScale ? c.quenlowScale : "(unset)") +
                 " dpi=" + std::to_string(c.dpi));
    EXPECT_EQ(ChooseScale(c.quenlowScale, c.dpi), c.scale);
  }
}

TEST(WaitDeadline, CountsWholeMillisecondsLeftAndNoneForNoEnd) {
  // A negative timeout means no end, and it is told as -1 rather than as 0, which means the time
  // is up.
  EXPECT_EQ(WaitDeadline(-1).MillisecondsLeft(), -1);
  EXPECT_EQ(WaitDeadline(0).MillisecondsLeft(), 0);
  // The longest timeout is reported as 1 << 30, so the count left has a ceiling below the largest
  // int.
  EXPECT_EQ(WaitDeadline(std::numeric_limits<int>::max()).MillisecondsLeft(), 1 << 30);
  // Read once into a variable, so that both bounds judge the same reading. The upper bound is
  // inclusive because no whole millisecond need have passed.
  const int left = WaitDeadline(60'000).MillisecondsLeft();
  EXPECT_GT(left, 0);
  EXPECT_LE(left, 60'000);
}

}  // namespace
