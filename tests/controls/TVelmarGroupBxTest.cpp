/*
 * Checks the group box pixel by pixel, then what property writes, font changes and scheme changes
 * do to it. An expected picture has two parts: a frame function that gives the colour at each
 * coordinate, and a caption cell that a canvas draws on its own in the box's font. Measure
 * supplies the caption's size for both the cell and its position, so the expectations hold no
 * fixed caption widths. UseTestColours gives each part of the box its own fixed colour, so a line
 * in the wrong place shows up as a wrong colour.
 */
#include "controls/TVelmarGroupBx.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/controls/FormHost.h"

namespace {

constexpr TColor kFace = RGB(10, 20, 30);
constexpr TColor kThick = RGB(40, 50, 60);
constexpr TColor kLight = RGB(200, 210, 220);
constexpr TColor kDark = RGB(70, 80, 90);
constexpr TColor kInk = RGB(250, 0, 250);
constexpr Pixel kMark = 0x123456;

void UseTestColours(TVelmarGroupBx& box) {
  box.SetBoxColor(kFace);
  box.SetThickColor(kThick);
  box.SetBorderHighlightColor(kLight);
  box.SetBorderShadowColor(kDark);
  box.BoxFont().SetColor(kInk);
}

// The line height and caption width as the box measures them.
struct Metrics {
  int t;
  int tw;
};

// Measures with BoxFont, the font the box draws its caption in, and needs no surface to do so.
Metrics Measure(const TVelmarGroupBx& box) {
  TCanvas canvas;
  canvas.Font.Assign(box.BoxFont());
  return {canvas.TextHeight("A"), canvas.TextWidth(box.BoxCaption())};
}

// The caption as the canvas draws it on its own.
Surface CaptionCell(const TVelmarGroupBx& box, TColor background) {
  const Metrics m = Measure(box);
  Surface s(m.tw, m.t);
  TCanvas canvas(&s);
  canvas.Font.Assign(box.BoxFont());
  canvas.Brush.Color = background;
  canvas.TextOut(0, 0, box.BoxCaption());
  return s;
}

Surface PaintBox(TVelmarGroupBx& box) {
  Surface s(box.Width(), box.Height(), kMark);
  TCanvas canvas(&s);
  box.Paint(canvas);
  return s;
}

TEST(TVelmarGroupBx, InitialValues) {
  TVelmarGroupBx box(nullptr);
  EXPECT_EQ(box.Alignment(), taCenter);
  EXPECT_EQ(box.BorderHighlightColor(), clBtnHighlight);
  EXPECT_EQ(box.BorderShadowColor(), clBtnShadow);
  EXPECT_EQ(box.BoxCaption(), "TVelmarGroupBx");
  EXPECT_EQ(box.BoxColor(), clBtnFace);
  EXPECT_EQ(box.ThickColor(), clGray);
  EXPECT_EQ(box.Style(), stCaptionThickTop);
  EXPECT_EQ(box.DrawStyle(), dsFlickerFree);
  EXPECT_EQ(box.BoxFont().Name(), "MS Sans Serif");
  EXPECT_EQ(box.Caption(), "");
  EXPECT_TRUE(box.ParentColor());
  box.SetVersion("2.00");
  EXPECT_EQ(box.Version(), "1.30");
}

// The frames of a 260 x 43 box with a 13-pixel line height, outside the caption's cell.
TColor ThickTopFrame(int x, int y) {
  // The order of the tests settles the corners: (0, 42) is dark because x == 0 is asked before y
  // == 42, and (1, 41) is light because x == 1 is asked before y == 41. Inside the double border
  // the band fills rows 2 to 16, the line height of 13 plus 2, with the separator at row 17.
  if (x == 0 || y == 0) return kDark;
  if (y == 1 || x == 259 || y == 42 || x == 1) return kLight;
  if (x == 258 || y == 41) return kDark;
  if (y <= 16) return kThick;
  return y == 17 ? kLight : kFace;
}

TColor ThickBottomFrame(int x, int y) {
  if (x == 0 || y == 0) return kDark;
  if (y == 1 || x == 259 || y == 42 || x == 1) return kLight;
  if (x == 258 || y == 41) return kDark;
  // Rows 28 to 40 are exactly one line height, so the caption that starts at row 28 fills the band
  // from top to bottom.
  if (y >= 28) return kThick;
  return y == 27 ? kDark : kFace;
}

TColor OnTopFrame(int x, int y) {
  // The top lines of the frame, at rows 5 and 6, pass behind the caption, which covers rows 0 to
  // 12. The bottom highlight starts at column 2, so (1, 42) keeps the face colour.
  if (y < 5) return kFace;
  if (y == 5 || x == 0) return kDark;
  if (y == 6) return kLight;
  if (y == 42) return x == 1 ? kFace : kLight;
  if (x == 1 || x == 259) return kLight;
  if (x == 258 || y == 41) return kDark;
  return kFace;
}

// Highlight outside and shadow inside: a ridge, not a groove.
TColor OnBottomFrame(int x, int y) {
  if (y >= 38) return kFace;
  // The outer bottom line starts at column 1, which leaves (0, 37) in the face colour. Rows 36 and
  // 37 pass behind the caption on rows 30 to 42.
  if (y == 37) return x == 0 ? kFace : kDark;
  if (y == 0 || x == 0) return kLight;
  if (y == 1 || x == 1 || x == 259) return kDark;
  if (y == 36 || x == 258) return kLight;
  return kFace;
}

struct PictureCase {
  TVelmarGroupBxStyle style;
  TAlignment alignment;
  const char* caption;
  std::function<TColor(int, int)> frame;
  int captionTop;
};

TEST(TVelmarGroupBx, Pictures) {
  const PictureCase cases[] = {
      {stCaptionThickTop, taCenter, "System Statistics:", ThickTopFrame, 2},
      {stCaptionThickTop, taLeftJustify, "System Statistics:", ThickTopFrame, 2},
      {stCaptionThickTop, taCenter, "", ThickTopFrame, 2},
      {stCaptionThickBottom, taRightJustify, "26 Drives", ThickBottomFrame, 28},
      {stCaptionOnTop, taCenter, "System Statistics:", OnTopFrame, 0},
      {stCaptionOnTop, taLeftJustify, "&Drives", OnTopFrame, 0},  // no prefix: the & shows
      {stCaptionOnTop, taRightJustify, "", OnTopFrame, 0},
      {stCaptionOnBottom, taRightJustify, "System Statistics:", OnBottomFrame, 30},
      {stCaptionOnBottom, taLeftJustify, "MB Free", OnBottomFrame, 30},
  };
  // Both draw styles are held to one expected picture: the style may change how the box is drawn,
  // not the result.
  for (const PictureCase& c : cases)
    for (TVelmarGroupBxDrawStyle drawStyle : {dsFlickerFree, dsStandard}) {
      SCOPED_TRACE(std::string(c.caption) + " style " + std::to_string(c.style) + " alignment " +
                   std::to_string(c.alignment) + " draw style " + std::to_string(drawStyle));
      TVelmarGroupBx box(nullptr);
      box.SetBounds(0, 0, 260, 43);
      UseTestColours(box);
      box.SetStyle(c.style);
      box.SetAlignment(c.alignment);
      box.SetBoxCaption(c.caption);
      box.SetDrawStyle(drawStyle);
      const Metrics m = Measure(box);
      // The row numbers in the frame functions hold only for this line height, so any other stops
      // the test here.
      ASSERT_EQ(m.t, 13);
      // A caption set to one side stays 8 pixels from that edge. One that is 100 wide starts at 8,
      // 80 or 152 for left, centre and right.
      const int left = c.alignment == taLeftJustify ? 8
                       : c.alignment == taCenter    ? (260 - m.tw) / 2
                                                    : 260 - 8 - m.tw;
      const bool thick = c.style == stCaptionThickTop || c.style == stCaptionThickBottom;
      const Surface cell = CaptionCell(box, thick ? kThick : kFace);
      // An empty caption makes this rectangle zero wide, so it contains no pixel and the frame
      // function must account for the whole box.
      const Rect at = Rect::FromSize(left, c.captionTop, m.tw, m.t);
      const Surface s = PaintBox(box);
      int wrong = 0;
      for (int y = 0; y < 43; ++y)
        for (int x = 0; x < 260; ++x) {
          const Pixel want = at.contains(x, y) ? cell.at(x - at.left, y - at.top) : ToPixel(c.frame(x, y));
          // The count rises only on a mismatch. The first five are reported by position and the
          // rest only counted, which keeps a shifted picture from flooding the output.
          if (s.at(x, y) != want && wrong++ < 5) ADD_FAILURE() << "pixel " << x << "," << y;
        }
      EXPECT_EQ(wrong, 0);
    }
}

// (W - TW) / 2 = -3 / 2 truncates to -1, not -2. Painted straight, the caption is not clipped to
// the box, so its cell shows beside it.
TEST(TVelmarGroupBx, ANegativeCentreTruncatesTowardZero) {
  TVelmarGroupBx box(nullptr);
  UseTestColours(box);
  box.SetBoxCaption("System Statistics:");
  box.SetDrawStyle(dsStandard);
  const Metrics m = Measure(box);
  // A box three pixels narrower than its caption puts the cell at -1, so it sticks out one pixel
  // on the left and two on the right. The margins of kOffset give those pixels somewhere to land,
  // and the marks just beyond the cell show where it ends.
  box.SetBounds(0, 0, m.tw - 3, 43);
  const Surface cell = CaptionCell(box, kThick);
  constexpr int kOffset = 10;
  Surface s(box.Width() + 2 * kOffset, 43, kMark);
  TCanvas canvas;
  canvas.Attach(&s, {kOffset, 0}, s.bounds());
  box.Paint(canvas);
  const int left = kOffset - 1;
  for (int y = 2; y < 2 + m.t; ++y) {
    EXPECT_EQ(s.at(left - 1, y), kMark) << y;
    for (int x = 0; x < m.tw; ++x) ASSERT_EQ(s.at(left + x, y), cell.at(x, y - 2)) << x << "," << y;
    EXPECT_EQ(s.at(left + m.tw, y), kMark) << y;
  }
}

// Even an unchanged alignment asks for a repaint, and so does a change made through BoxFont()
// without calling a setter of the box. A new draw style leaves the picture as it is, so writing it
// asks for nothing.
TEST(TVelmarGroupBx, WhatAWriteDoesOnScreen) {
  TFont arial;
  arial.SetName("Arial");
  const WriteCase<TVelmarGroupBx> cases[] = {
      {"Alignment, same value", [](auto& b) { b.SetAlignment(taCenter); }, Effect::Repaint},
      {"BorderHighlightColor", [](auto& b) { b.SetBorderHighlightColor(clRed); }, Effect::Repaint},
      {"BorderShadowColor", [](auto& b) { b.SetBorderShadowColor(clRed); }, Effect::Repaint},
      {"Caption", [](auto& b) { b.SetBoxCaption("x"); }, Effect::Repaint},
      {"Color", [](auto& b) { b.SetBoxColor(clRed); }, Effect::Repaint},
      {"Font", [&](auto& b) { b.SetBoxFont(arial); }, Effect::Repaint},
      {"one attribute of Font", [](auto& b) { b.BoxFont().SetHeight(-13); }, Effect::Repaint},
      {"Style", [](auto& b) { b.SetStyle(stCaptionOnTop); }, Effect::Repaint},
      {"ThickColor", [](auto& b) { b.SetThickColor(clRed); }, Effect::Repaint},
      {"DrawStyle", [](auto& b) { b.SetDrawStyle(dsStandard); }, Effect::None},
      {"Version", [](auto& b) { b.SetVersion("x"); }, Effect::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FormHost host(260, 43);
    auto* box = new TVelmarGroupBx(&host.form);
    box->SetParent(&host.form);
    box->SetBounds(0, 0, 260, 43);
    EXPECT_EQ(ObserveWrite(host.form, [&] { c.write(*box); }), c.effect);
  }
}

// The line height, the band and the separator follow the font at the next paint.
TEST(TVelmarGroupBx, AFontChangeRepaintsWithItsMetrics) {
  FormHost host(260, 43);
  auto* box = new TVelmarGroupBx(&host.form);
  box->SetParent(&host.form);
  box->SetBounds(0, 0, 260, 43);
  UseTestColours(*box);
  box->SetAlignment(taLeftJustify);
  box->SetBoxCaption("Ab");
  int previous = 0;
  for (int height : {-11, -13}) {
    SCOPED_TRACE(height);
    box->BoxFont().SetHeight(height);
    host.form.PaintDirty();
    const Metrics m = Measure(*box);
    // If both heights gave the same line height, the loop could not show that the layout follows
    // the font.
    ASSERT_NE(m.t, previous);
    previous = m.t;
    const Surface& s = host.form.surface();
    // Column 4 lies inside the border and left of the caption, which starts at 8. With a line
    // height of 13 the band is rows 2 to 16, the highlight row 17, and the face begins at row 18.
    for (int y = 2; y < m.t + 4; ++y) EXPECT_EQ(s.at(4, y), ToPixel(kThick)) << y;
    EXPECT_EQ(s.at(4, m.t + 4), ToPixel(kLight));
    EXPECT_EQ(s.at(4, m.t + 5), ToPixel(kFace));
    const Surface cell = CaptionCell(*box, kThick);
    for (int y = 0; y < m.t; ++y)
      for (int x = 0; x < m.tw; ++x) ASSERT_EQ(s.at(8 + x, 2 + y), cell.at(x, y)) << x << "," << y;
  }
}

TEST(TVelmarGroupBx, SystemColoursAreResolvedAtEveryPaint) {
  SchemeGuard guard;
  TVelmarGroupBx box(nullptr);
  box.SetBounds(0, 0, 260, 43);
  // The box still has its initial clBtnFace, and this point is plain face below the band. No
  // property is written between the two paints, so the second colour can come only from looking it
  // up again.
  EXPECT_EQ(PaintBox(box).at(100, 30), ToPixel(RGB(192, 192, 192)));
  SetSysColor(COLOR_BTNFACE, RGB(1, 2, 3));
  EXPECT_EQ(PaintBox(box).at(100, 30), ToPixel(RGB(1, 2, 3)));
}

// Children that follow their parent take the base's colour and font, not the box's own.
TEST(TVelmarGroupBx, OwnColourFontAndCaptionStayApartFromTheBase) {
  FormHost host(260, 100);
  host.form.SetColor(clBlue);
  host.form.Font().SetHeight(-13);
  auto* box = new TVelmarGroupBx(&host.form);
  box->SetParent(&host.form);
  EXPECT_TRUE(box->ParentColor());
  box->SetBoxColor(clRed);
  box->SetBoxCaption("System Statistics:");
  box->BoxFont().SetHeight(-20);
  // Writing the box's own colour clears ParentColor, yet Color() still has the blue taken from the
  // form.
  EXPECT_FALSE(box->ParentColor());
  EXPECT_EQ(box->Color(), clBlue);
  EXPECT_EQ(box->Caption(), "");
  auto* child = new TGraphicControl(&host.form);
  child->SetParent(box);
  EXPECT_EQ(child->Color(), clBlue);
  EXPECT_EQ(child->Font().Height(), -13);
}

}  // namespace
