/*
 * Checks a gradient strip in three ways: the palette it builds from two colours, a count and a
 * direction; which entry each pixel shows; and what a property write does on screen. The palette
 * and band tests use a strip with no form, set up by Configure. They read its entries through
 * PaletteOf, or paint it with PaintStrip and compare pixels with the strip's own entries, so the
 * band tests lean on the palette tests for the colours themselves. The tests of painting at once
 * need a FormHost, because without a form a write only stores its value.
 */
#include "controls/TVelmarGradientFill.h"

#include <climits>
#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/controls/FormHost.h"

namespace {

constexpr TVelmarFillDirection kAllDirections[] = {fdTopToBottom, fdBottomToTop, fdOutToIn,
                                                   fdInToOut,     fdLeftToRight, fdRightToLeft};

std::vector<TColor> Blues(const std::vector<int>& values) {
  std::vector<TColor> v;
  for (int b : values) v.push_back(RGB(0, 0, b));
  return v;
}

std::vector<TColor> Reds(const std::vector<int>& values) {
  std::vector<TColor> v;
  for (int r : values) v.push_back(RGB(r, 0, 0));
  return v;
}

// first, first +- 1, ..., last.
std::vector<int> Ramp(int first, int last) {
  // The loop stops short of last and the final push adds it, so both ends are included and equal
  // ends give one value. Ramp(255, 0) has 256 values, one for each entry of a 255-colour palette.
  std::vector<int> v;
  for (int i = first; i != last; i += first < last ? 1 : -1) v.push_back(i);
  v.push_back(last);
  return v;
}

std::vector<TColor> PaletteOf(const TVelmarGradientFill& strip) {
  std::vector<TColor> v;
  for (int i = 0; i <= strip.Colors(); ++i) v.push_back(strip.Palette(i));
  return v;
}

// No build step follows, so the writes themselves must leave a palette that matches all four
// values. From black to blue each entry has its own blue value, which lets a painted pixel tell
// which entry it came from.
void Configure(TVelmarGradientFill& strip, int colors, TVelmarFillDirection direction,
               TColor start = clBlack, TColor end = clBlue) {
  strip.SetColors(colors);
  strip.SetFillDirection(direction);
  strip.SetColorStart(start);
  strip.SetColorEnd(end);
}

TEST(TVelmarGradientFill, InitialValues) {
  TVelmarGradientFill strip(nullptr);
  EXPECT_EQ(strip.Align(), alClient);
  EXPECT_EQ(strip.ColorStart(), clBlack);
  EXPECT_EQ(strip.ColorEnd(), clBlue);
  EXPECT_EQ(strip.Colors(), 255);
  EXPECT_EQ(strip.FillDirection(), fdTopToBottom);
  EXPECT_EQ(PaletteOf(strip), Blues(Ramp(255, 0)));
  strip.SetVersion("V9.99");
  EXPECT_EQ(strip.Version(), "V2.00");
}

struct PaletteCase {
  const char* name;
  TVelmarFillDirection direction;
  TColor start;
  TColor end;
  int colors;
  std::vector<TColor> entries;  // 0..colors
};

// Entries move in equal steps with the fraction cut off. Red 14 to 0 in 6 steps passes 11.67 and
// 9.33, kept as 11 and 9; the third value would be 7 exactly, but the running value falls short
// and is cut to 6.
TEST(TVelmarGradientFill, Palette) {
  // Red falls while green and blue rise, so swapped ends or a mishandled channel would show.
  const TColor a = RGB(200, 10, 0), b = RGB(0, 90, 250);
  const PaletteCase cases[] = {
      {"top to bottom", fdTopToBottom, clBlack, clBlue, 255, Blues(Ramp(255, 0))},
      {"bottom to top", fdBottomToTop, clBlack, clBlue, 255, Blues(Ramp(0, 255))},
      // A step of -63.75: 63 and 127, not 64 and 128.
      {"truncation", fdBottomToTop, clBlack, clBlue, 4, Blues({0, 63, 127, 191, 255})},
      // Three subtractions of 14 / 6 leave the running value just below 7.
      {"accumulation", fdBottomToTop, RGB(14, 0, 0), clBlack, 6, Reds({14, 11, 9, 6, 4, 2, 0})},
      {"one colour, top to bottom", fdTopToBottom, a, b, 1, {b, a}},
      {"one colour, bottom to top", fdBottomToTop, a, b, 1, {a, b}},
      {"one colour, out to in", fdOutToIn, a, b, 1, {a, b}},
      {"one colour, in to out", fdInToOut, a, b, 1, {b, a}},
      {"one colour, left to right", fdLeftToRight, a, b, 1, {b, a}},
      {"one colour, right to left", fdRightToLeft, a, b, 1, {a, b}},
  };
  for (const PaletteCase& c : cases) {
    SCOPED_TRACE(c.name);
    TVelmarGradientFill strip(nullptr);
    Configure(strip, c.colors, c.direction, c.start, c.end);
    EXPECT_EQ(PaletteOf(strip), c.entries);
  }
}

TEST(TVelmarGradientFill, SystemColoursAreTakenWhenThePaletteIsBuilt) {
  SchemeGuard guard;
  TVelmarGradientFill strip(nullptr);
  Configure(strip, 1, fdBottomToTop, clBtnFace, clBtnShadow);
  EXPECT_EQ(PaletteOf(strip), (std::vector<TColor>{RGB(192, 192, 192), RGB(128, 128, 128)}));
  // The entries hold resolved colours, so a scheme change leaves them alone until the next build.
  SetSysColor(COLOR_BTNFACE, RGB(1, 2, 3));
  EXPECT_EQ(strip.Palette(0), RGB(192, 192, 192));
  // Writing the count it already has still rebuilds the palette, which then picks up the new face
  // colour.
  strip.SetColors(1);
  EXPECT_EQ(strip.Palette(0), RGB(1, 2, 3));
}

TEST(TVelmarGradientFill, ColorsOutsideOneTo255AreIgnored) {
  TVelmarGradientFill strip(nullptr);
  // Six rather than the initial 255, so that a rejected write falling back to the initial count
  // would be noticed.
  Configure(strip, 6, fdBottomToTop, RGB(14, 0, 0), clBlack);
  const std::vector<TColor> before = PaletteOf(strip);
  for (int colors : {0, -1, 256, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(colors);
    strip.SetColors(colors);
    EXPECT_EQ(strip.Colors(), 6);
    EXPECT_EQ(PaletteOf(strip), before);
  }
  strip.SetColors(255);
  EXPECT_EQ(strip.Colors(), 255);
}

// Paints a width x height strip straight onto a surface of its size.
Surface PaintStrip(TVelmarGradientFill& strip, int width, int height, Pixel background = 0x123456) {
  // No form or dirty region takes part here. Pixels that Paint misses keep the background, and the
  // default one has a green part that no black to blue entry has.
  strip.SetBounds(0, 0, width, height);
  Surface s(width, height, background);
  TCanvas canvas(&s);
  strip.Paint(canvas);
  return s;
}

struct BandCase {
  const char* name;
  int width;
  int height;
  int colors;
  TVelmarFillDirection direction;
  std::vector<int> entries;  // the entry shown on each row, or each column across the width
};

std::vector<int> Every15(int count) {
  std::vector<int> v;
  for (int y = 0; y < count; ++y) v.push_back(15 * (y + 1));
  return v;
}

// Entries 1 to Colors share the length, and each band starts at a multiple of the step with the
// fraction cut off. Ten rows with 4 colours give a step of 2.5, so the bands start at rows 0, 2, 5
// and 7. Out to in and in to out climb to the last entry in the middle, but their halves are not
// mirror images: at height 20 the top row shows entry 2 and the bottom row entry 1.
TEST(TVelmarGradientFill, Bands) {
  const BandCase cases[] = {
      {"height 10, 4 colours", 5, 10, 4, fdTopToBottom, {1, 1, 2, 2, 2, 3, 3, 4, 4, 4}},
      // The single-precision step puts row 4 on entry 4; an exact 10 / 6 would give 3.
      {"height 10, 6 colours", 5, 10, 6, fdTopToBottom, {1, 2, 2, 3, 4, 4, 5, 5, 6, 6}},
      {"top strip", 292, 17, 255, fdBottomToTop, Every15(17)},
      {"bottom strip", 292, 17, 255, fdTopToBottom, Every15(17)},
      {"height 10, right to left", 10, 3, 4, fdRightToLeft, {1, 1, 2, 2, 2, 3, 3, 4, 4, 4}},
      {"height 20, out to in", 4, 20, 4, fdOutToIn,
       {2, 2, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 3, 2, 2, 2, 1, 1}},
      {"height 20, in to out", 4, 20, 4, fdInToOut,
       {2, 2, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 3, 2, 2, 2, 1, 1}},
      {"height 17, out to in", 4, 17, 255, fdOutToIn,
       {64, 96, 128, 160, 192, 224, 255, 255, 255, 255, 224, 192, 160, 128, 96, 64, 32}},
      {"one colour", 7, 9, 1, fdInToOut, std::vector<int>(9, 1)},
  };
  for (const BandCase& c : cases) {
    SCOPED_TRACE(c.name);
    TVelmarGradientFill strip(nullptr);
    Configure(strip, c.colors, c.direction);
    const Surface s = PaintStrip(strip, c.width, c.height);
    const bool across = c.direction == fdLeftToRight || c.direction == fdRightToLeft;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const int entry = c.entries[std::size_t(across ? x : y)];
        ASSERT_EQ(s.at(x, y), ToPixel(strip.Palette(entry))) << "x " << x << " y " << y;
      }
  }
}

TEST(TVelmarGradientFill, ColumnsOfTheWideStrip) {
  TVelmarGradientFill strip(nullptr);
  Configure(strip, 255, fdLeftToRight);
  const Surface s = PaintStrip(strip, 292, 3);
  // The step is 292 / 255, about 1.145 columns. Entry 7 starts at 6.87, cut to 6, and entry 8 at
  // 8.02, so columns 6 and 7 both show entry 7. Entry 255 starts at 290.85, cut to 290, and takes
  // the last two columns.
  const std::pair<int, int> shows[] = {{0, 1}, {6, 7}, {7, 7}, {290, 255}, {291, 255}};
  for (const auto& [x, entry] : shows)
    for (int y = 0; y < 3; ++y) EXPECT_EQ(s.at(x, y), ToPixel(strip.Palette(entry))) << "x " << x;
}

// Each of the Colors + 1 entries shows as one band, so entry 0 never shows.
TEST(TVelmarGradientFill, OneColourShowsTheLastEntryEverywhere) {
  const TColor start = RGB(200, 10, 0), end = RGB(0, 90, 250);
  for (TVelmarFillDirection d : kAllDirections) {
    SCOPED_TRACE(int(d));
    TVelmarGradientFill strip(nullptr);
    Configure(strip, 1, d, start, end);
    // These directions number the palette from the end colour, so with one colour it is {end,
    // start} and entry 1, the one on screen, is the start colour.
    const bool startLast = d == fdTopToBottom || d == fdInToOut || d == fdLeftToRight;
    const Surface s = PaintStrip(strip, 6, 11);
    for (Pixel p : s.pixels()) ASSERT_EQ(p, ToPixel(startLast ? start : end));
  }
}

TEST(TVelmarGradientFill, EveryPaintCoversEveryPixel) {
  constexpr Pixel kMark = 0xFF00FF;
  // Some lengths are shorter than the number of bands, down to a single pixel. Others are longer,
  // such as 600, where a rounding slip between two bands would leave a gap.
  const std::pair<int, int> sizes[] = {{1, 1}, {1, 2}, {7, 3}, {292, 17}, {3, 600}, {600, 2}};
  for (TVelmarFillDirection d : kAllDirections)
    for (int colors : {1, 4, 6, 255})
      for (const auto& [w, h] : sizes) {
        TVelmarGradientFill strip(nullptr);
        Configure(strip, colors, d);
        const Surface s = PaintStrip(strip, w, h, kMark);
        for (Pixel p : s.pixels())
          ASSERT_NE(p, kMark) << "direction " << int(d) << " colours " << colors << " " << w << "x" << h;
      }
}

TEST(TVelmarGradientFill, WhatAWriteDoesOnScreen) {
  const WriteCase<TVelmarGradientFill> cases[] = {
      {"ColorStart, same value", [](auto& s) { s.SetColorStart(clBlack); }, Effect::Immediate},
      {"ColorEnd", [](auto& s) { s.SetColorEnd(clRed); }, Effect::Immediate},
      {"FillDirection, same value", [](auto& s) { s.SetFillDirection(fdTopToBottom); }, Effect::Immediate},
      {"FillDirection", [](auto& s) { s.SetFillDirection(fdOutToIn); }, Effect::Immediate},
      {"Colors", [](auto& s) { s.SetColors(17); }, Effect::Repaint},
      {"Colors, same value", [](auto& s) { s.SetColors(255); }, Effect::Repaint},
      {"Colors 0", [](auto& s) { s.SetColors(0); }, Effect::None},
      {"Colors -1", [](auto& s) { s.SetColors(-1); }, Effect::None},
      {"Colors 256", [](auto& s) { s.SetColors(256); }, Effect::None},
      {"Version", [](auto& s) { s.SetVersion("x"); }, Effect::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FormHost host(292, 17);
    auto* strip = new TVelmarGradientFill(&host.form);
    strip->SetParent(&host.form);
    EXPECT_EQ(ObserveWrite(host.form, [&] { c.write(*strip); }), c.effect);
  }
}

// The immediate paint draws what a repaint would.
TEST(TVelmarGradientFill, PaintsAtOnceOnTheFormSurface) {
  FormHost host(292, 17);
  auto* strip = new TVelmarGradientFill(&host.form);
  strip->SetParent(&host.form);
  // The expected rows run from blue 15 to blue 255, so a row still at 0 cannot pass for a painted
  // one.
  host.form.SurfaceForPaint().Fill({0, 0, 292, 17}, 0);
  strip->SetFillDirection(fdBottomToTop);
  // A copy, because PaintAll draws over the same surface before the two are compared.
  const Surface now = host.form.surface();
  host.form.PaintAll();
  EXPECT_EQ(now.pixels(), host.form.surface().pixels());
  for (int y = 0; y < 17; ++y) EXPECT_EQ(now.at(100, y), ToPixel(RGB(0, 0, 15 * (y + 1)))) << y;
}

// With no form to draw on, the immediate paint is left out.
TEST(TVelmarGradientFill, WithoutAFormAWriteOnlyStores) {
  TVelmarGradientFill strip(nullptr);
  strip.SetBounds(0, 0, 10, 10);
  strip.SetColorStart(clRed);
  strip.SetFillDirection(fdOutToIn);
  EXPECT_EQ(strip.ColorStart(), clRed);
}

}  // namespace
