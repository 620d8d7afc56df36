/*
 * Tests TGauge twice over: first its numbers, then its painted pixels. The number tests drive
 * tables of writes through a gauge without a parent and read back the range, the progress and the
 * percentage. The pixel tests put a gauge on a headless form, paint the form and compare the
 * surface with a colour worked out for each pixel; they set a progress but no range, so they count
 * on a new gauge running from 0 to 100.
 */
#include "ui/TGauge.h"

#include <optional>

#include <gtest/gtest.h>

#include "tests/ui/UiHost.h"

namespace {

TEST(TGauge, ValueRules) {
  enum Op { Max, Min, Progress };
  struct Case {
    std::int64_t max, progress;  // the gauge before the write (MinValue 0)
    Op op;
    std::int64_t value;
    bool refused;
    std::int64_t wantMin, wantMax, wantProgress;
  };
  // A bound that passes the progress drags it along: a maximum of 30 pulls 50 down to 30, a
  // minimum of 70 lifts it to 70. Progress outside the range is clamped, while a bound that would
  // cross the other one is refused. The last row needs more than 32 bits.
  const Case cases[] = {
      {100, 50, Max, 100, false, 0, 100, 50},
      {100, 50, Max, 80, false, 0, 80, 50},
      {100, 50, Max, 30, false, 0, 30, 30},
      {100, 50, Max, 0, false, 0, 0, 0},
      {100, 50, Max, -1, true, 0, 100, 50},
      {100, 50, Min, 20, false, 20, 100, 50},
      {100, 50, Min, 70, false, 70, 100, 70},
      {100, 50, Min, 101, true, 0, 100, 50},
      {100, 50, Progress, 150, false, 0, 100, 100},
      {100, 50, Progress, -5, false, 0, 100, 0},
      {4000000000000, 0, Progress, 3999999999999, false, 0, 4000000000000, 3999999999999},
  };
  for (const Case& c : cases) {
    TGauge g(nullptr);
    g.SetMaxValue(c.max);
    g.SetProgress(c.progress);
    const auto write = [&] {
      switch (c.op) {
        case Max: return g.SetMaxValue(c.value);
        case Min: return g.SetMinValue(c.value);
        case Progress: return g.SetProgress(c.value);
      }
    };
    // A refused write must leave all three values as they were, so they are compared after a throw
    // as well.
    if (c.refused)
      EXPECT_THROW(write(), EInvalidOperation) << c.op << " " << c.value;
    else
      EXPECT_NO_THROW(write()) << c.op << " " << c.value;
    EXPECT_EQ(g.MinValue(), c.wantMin) << c.op << " " << c.value;
    EXPECT_EQ(g.MaxValue(), c.wantMax) << c.op << " " << c.value;
    EXPECT_EQ(g.Progress(), c.wantProgress) << c.op << " " << c.value;
  }
}

TEST(TGauge, ARefusalSaysWhatWasRefused) {
  TGauge g(nullptr);
  try {
    g.SetMaxValue(-3);
    FAIL();
  } catch (const EInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "The gauge's maximum -3 cannot lie below its minimum 0");
  }
}

TEST(TGauge, PercentDoneIsTruncated) {
  struct Case {
    std::int64_t min, max, progress;
    int percent;
  };
  // 2 of 0..3 is 66.67 and gives 66. 57 of 100 catches a floating-point shortcut, as 0.57 * 100
  // falls just below 57 in doubles. A range of no width gives 0 instead of dividing by zero.
  for (const Case c : {Case{0, 3, 2, 66}, {0, 3, 1, 33}, {0, 100, 37, 37}, {0, 100, 57, 57}, {0, 1000, 570, 57},
                       {0, 1000, 999, 99}, {0, 7, 7, 100}, {10, 20, 15, 50}, {0, 0, 0, 0}, {5, 5, 5, 0},
                       {0, 4000000000000, 3999999999999, 99}}) {
    TGauge g(nullptr);
    // The range comes before the progress, which would otherwise be clamped to the range still in
    // force.
    g.SetMaxValue(c.max);
    g.SetMinValue(c.min);
    g.SetProgress(c.progress);
    EXPECT_EQ(g.PercentDone(), c.percent) << c.progress << " of " << c.min << ".." << c.max;
  }
}

// The drive panel's gauge: 103 x 11, grey back, blue bar, red bold Arial.
struct SlotGauge {
  SlotGauge() {
    gauge = new TGauge(&host.form);
    gauge->SetBounds(0, 0, 103, 11);
    gauge->SetBackColor(RGB(234, 234, 234));
    gauge->SetForeColor(clBlue);
    gauge->SetColor(clBtnFace);
    gauge->Font().SetName("Arial");
    gauge->Font().SetHeight(-12);
    gauge->Font().SetColor(clRed);
    gauge->Font().SetStyle(fsBold);
    gauge->SetParent(&host.form);
  }
  UiHost host{103, 11};
  TGauge* gauge = nullptr;
};

TEST(TGauge, TheBarFillsTheShareOfTheInnerWidthInsideABlackBorder) {
  for (const int percent : {0, 1, 37, 50, 99, 100}) {
    SlotGauge s;
    s.gauge->SetShowText(false);
    s.gauge->SetProgress(percent);
    // 101 is the width inside the border, 103 - 2. At 37 percent 3737 / 100 gives 37, so columns 1
    // to 37 are blue; at 100 all 101 are.
    const int fill = percent * 101 / 100;
    EXPECT_TRUE(PixelsAre(s.host.Paint(), {0, 0, 103, 11}, [&](int x, int y) {
      if (x == 0 || y == 0 || x == 102 || y == 10) return clBlack;
      return x <= fill ? clBlue : RGB(234, 234, 234);
    })) << percent;
  }
}

// The text, found as what it changes on the bar, reads in the back colour over the bar and in
// the font colour beside it, and has the same shape on both sides.
TEST(TGauge, TheTextIsInverseOverTheBar) {
  SlotGauge plain, text;
  plain.gauge->SetShowText(false);
  for (SlotGauge* s : {&plain, &text}) s->gauge->SetProgress(50);
  const Surface& bar = plain.host.Paint();
  const Surface& both = text.host.Paint();

  TCanvas measure;
  measure.Font.Assign(text.gauge->Font());
  Surface glyphs(measure.TextWidth("50%"), measure.TextHeight("50%"), 0xFFFFFF);
  TCanvas ink(&glyphs);
  ink.Font.Assign(text.gauge->Font());
  ink.Font.SetColor(clBlack);
  ink.TextOut(0, 0, "50%");

  // Where the text cell lands: the one offset at which every glyph pixel inside the bar changed.
  std::optional<Point> at;
  for (int dy = -glyphs.height(); dy < 11 && !at; ++dy)
    for (int dx = -glyphs.width(); dx < 103 && !at; ++dx) {
      bool fits = true, any = false;
      for (int y = 0; y < glyphs.height() && fits; ++y)
        for (int x = 0; x < glyphs.width() && fits; ++x) {
          const int sx = x + dx, sy = y + dy;
          if (sx < 1 || sy < 1 || sx >= 102 || sy >= 10) continue;
          const bool glyph = glyphs.at(x, y) == 0;
          // Fails in both directions: a glyph pixel that did not change, or a changed pixel that
          // is no glyph.
          fits = glyph == (both.at(sx, sy) != bar.at(sx, sy));
          // Without a glyph pixel inside the border an offset would fit vacuously, as the very
          // first one does.
          any = any || glyph;
        }
      if (fits && any) at = Point{dx, dy};
    }
  ASSERT_TRUE(at);
  EXPECT_NEAR(at->x + glyphs.width() / 2.0, 51.5, 1.0);  // centred on the bar
  EXPECT_TRUE(PixelsAre(both, {1, 1, 102, 10}, [&](int x, int y) {
    const int gx = x - at->x, gy = y - at->y;
    const bool glyph = Rect{0, 0, glyphs.width(), glyphs.height()}.contains(gx, gy) && glyphs.at(gx, gy) == 0;
    // 50 * 101 / 100 is 50, the last blue column.
    const bool filled = x <= 50;
    if (glyph) return filled ? RGB(234, 234, 234) : clRed;
    return filled ? clBlue : RGB(234, 234, 234);
  }));
}

}  // namespace
