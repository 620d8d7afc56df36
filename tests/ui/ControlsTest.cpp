// The stock controls' frames, sizes and pixels.
#include <gtest/gtest.h>

#include "tests/ui/UiHost.h"
#include "ui/TBevel.h"
#include "ui/TLabel.h"
#include "ui/TPanel.h"
#include "ui/TProgressBar.h"

namespace {

// Places controls on a test form, paints it and compares the result pixel by pixel with a rule
// written as a function of x and y, or with a few chosen points. Put gives a new control its
// bounds before its parent; the owner and the parent are separate arguments, so a control can sit
// inside a panel and still belong to the form. Label sizes and progress steps are checked through
// the controls' own properties.
template <class T>
T* Put(TWinControl* parent, TComponent* owner, Rect r) {
  auto* c = new T(owner);
  c->SetBounds(r.left, r.top, r.width(), r.height());
  c->SetParent(parent);
  return c;
}

// Whether (x, y) lies on the ring `inset` pixels inside a w x h box.
bool OnRing(int x, int y, int w, int h, int inset) {
  // Right and bottom are exclusive, so in a 258 x 31 box the ring at inset 1 has its last column
  // at 256 and its last row at 29.
  const bool within = x >= inset && y >= inset && x < w - inset && y < h - inset;
  return within && (x == inset || y == inset || x == w - 1 - inset || y == h - 1 - inset);
}

TEST(TPanel, AFlatSingleBorderIsOneBlackPixelOutsideTheClientArea) {
  UiHost host{258, 31};
  auto* panel = Put<TPanel>(&host.form, &host.form, {0, 0, 258, 31});
  panel->SetBorderStyle(bsSingle);
  panel->SetCtl3D(false);
  auto* child = Put<TPanel>(panel, &host.form, Rect::FromSize(3, 3, 10, 5));
  child->SetBevelOuter(bvNone);
  child->SetColor(clRed);
  EXPECT_EQ(panel->ClientArea(), (Rect{1, 1, 257, 30}));
  // Child positions count from the parent's client area: 3,3 inside an area that starts at 1,1
  // gives 4,4.
  EXPECT_EQ(child->SurfaceOrigin(), (Point{4, 4}));
  EXPECT_TRUE(PixelsAre(host.Paint(), {0, 0, 258, 31}, [](int x, int y) {
    if (OnRing(x, y, 258, 31, 0)) return clBlack;
    if (Rect{4, 4, 14, 9}.contains(x, y)) return clRed;
    if (OnRing(x, y, 258, 31, 1)) return (x == 256 || y == 29) ? clBtnShadow : clBtnHighlight;
    return clBtnFace;
  }));
}

TEST(TPanel, ASingleBorderWith3DLookIsASunkenEdgeTwoPixelsWide) {
  UiHost host{40, 20};
  auto* panel = Put<TPanel>(&host.form, &host.form, {0, 0, 40, 20});
  panel->SetBorderStyle(bsSingle);
  EXPECT_EQ(panel->ClientArea(), (Rect{2, 2, 38, 18}));
  const Surface& s = host.Paint();
  struct Case {
    int x, y;
    TColor color;
  };
  // The top right and bottom left corners take the bottom right colour. The last two points are
  // the panel's own raised bevel, which starts inside the two-pixel edge, at the corners of the
  // client area.
  for (const Case c : {Case{0, 0, clBtnShadow}, {38, 0, clBtnShadow}, {39, 0, clBtnHighlight}, {0, 19, clBtnHighlight},
                       {1, 1, cl3DDkShadow}, {38, 18, cl3DLight}, {2, 2, clBtnHighlight}, {37, 17, clBtnShadow}}) {
    EXPECT_EQ(s.at(c.x, c.y), ToPixel(c.color)) << c.x << "," << c.y;
  }
}

// The drive panel: a lowered outer bevel around a raised inner one.
TEST(TPanel, BevelsNestOuterThenInner) {
  UiHost host{20, 10};
  auto* panel = Put<TPanel>(&host.form, &host.form, {0, 0, 20, 10});
  panel->SetBevelOuter(bvLowered);
  panel->SetBevelInner(bvRaised);
  EXPECT_TRUE(PixelsAre(host.Paint(), {0, 0, 20, 10}, [](int x, int y) {
    for (int ring : {0, 1}) {
      if (!OnRing(x, y, 20, 10, ring)) continue;
      const bool bottomRight = x == 19 - ring || y == 9 - ring;
      // The outer ring is lowered, so its bottom right is highlight (true == true); on the inner,
      // raised ring the same side gives false == true, hence shadow.
      return (ring == 0) == bottomRight ? clBtnHighlight : clBtnShadow;
    }
    return clBtnFace;
  }));
}

TEST(TBevel, TheLoweredBoxIsShadowTopLeftAndHighlightBottomRight) {
  UiHost host{51, 15};
  host.form.SetColor(clRed);
  Put<TBevel>(&host.form, &host.form, {0, 0, 51, 15});
  EXPECT_TRUE(PixelsAre(host.Paint(), {0, 0, 51, 15}, [](int x, int y) {
    // Unlike a panel's bevel, the box keeps its bottom left corner (0, 14) in shadow; the top
    // right corner (50, 0) is highlight.
    if (x == 0 || (y == 0 && x < 50)) return clBtnShadow;
    if (x == 50 || y == 14) return clBtnHighlight;
    return clRed;  // what lies under shows through
  }));
}

TEST(TLabel, AutoSizeKeepsTheEdgeItsAlignmentNames) {
  struct Case {
    TAlignment alignment;
    bool autoSize;
    bool bold;
    Rect want;  // from 64, 22, 30 x 13 with "1234567": digits 6 px wide, one more in bold
  };
  // Seven digits take 42 px. The right edge stays at 64 + 30 = 94, so the left becomes 94 - 42 =
  // 52; centred, the extra 12 px are split, 64 - 6 = 58. In bold, 7 * 7 + 1 = 50 px and 94 - 50 =
  // 44.
  const Case cases[] = {
      {taLeftJustify, true, false, Rect::FromSize(64, 22, 42, 13)},
      {taRightJustify, true, false, Rect::FromSize(52, 22, 42, 13)},
      {taCenter, true, false, Rect::FromSize(58, 22, 42, 13)},
      {taRightJustify, true, true, Rect::FromSize(44, 22, 50, 13)},  // and the bold overhang
      {taRightJustify, false, false, Rect::FromSize(64, 22, 30, 13)},
  };
  for (const Case& c : cases) {
    UiHost host{200, 50};
    TLabel* label = Put<TLabel>(&host.form, &host.form, {0, 0, 10, 10});
    label->SetAutoSize(false);
    label->SetBounds(64, 22, 30, 13);
    label->SetAlignment(c.alignment);
    label->SetAutoSize(c.autoSize);
    label->SetCaption("1234567");
    // The style changes after the caption is set, so the font change by itself has to resize the
    // label.
    if (c.bold) label->Font().SetStyle(fsBold);
    EXPECT_EQ(label->BoundsRect(), c.want) << int(c.alignment) << c.autoSize << c.bold;
  }
}

TEST(TLabel, PaintsItsParentsColourBehindTheTextUnlessTransparent) {
  for (const bool transparent : {false, true}) {
    UiHost host{60, 20};
    host.form.SetColor(clBlue);
    auto* label = Put<TLabel>(&host.form, &host.form, {0, 0, 60, 20});
    label->SetCaption("MB Free");
    // The bounds are read after the caption is set, so the bevel matches the label even if the
    // text resized it.
    auto* under = Put<TBevel>(&host.form, &host.form, label->BoundsRect());
    label->SetParent(nullptr);  // paint order follows parenting: the label goes over the bevel
    label->SetParent(&host.form);
    label->SetTransparent(transparent);
    under->SetStyle(bsRaised);
    const Surface& s = host.Paint();
    EXPECT_EQ(s.at(0, 0), ToPixel(transparent ? clBtnHighlight : clBlue)) << transparent;
    int ink = 0;
    for (Pixel p : s.pixels()) ink += p == ToPixel(clWindowText);
    EXPECT_GT(ink, 20) << transparent;
  }
}

// The foot panel's bar: 249 x 7, so 245 x 3 inside the edge and margin; blocks 3 wide, 2 apart.
TEST(TProgressBar, BlocksFillTheShareInWholeBlocks) {
  struct Case {
    int position, blocks;
  };
  // 245 px hold 49 blocks of 5 px, and the expected counts are 49 * position / 24 rounded: 2.04
  // gives 2, 24.5 gives 25, 46.96 gives 47. Positions 30 and -1 show as the full and the empty
  // bar.
  for (const Case c : {Case{0, 0}, {1, 2}, {12, 25}, {23, 47}, {24, 49}, {30, 49}, {-1, 0}}) {
    UiHost host{249, 7};
    auto* bar = Put<TProgressBar>(&host.form, &host.form, {0, 0, 249, 7});
    bar->SetMax(24);
    bar->SetStep(1);
    bar->SetPosition(c.position);
    EXPECT_EQ(bar->BlockWidth(), 3);
    EXPECT_TRUE(PixelsAre(host.Paint(), {0, 0, 249, 7}, [&](int x, int y) {
      if (OnRing(x, y, 249, 7, 0)) return (x == 248 || y == 6) ? clBtnHighlight : clBtnShadow;
      const int column = x - 2;
      // The test for column >= 0 is needed because -1 % 5 is -1 in C++, which would pass as part
      // of a block.
      const bool block = y >= 2 && y < 5 && column >= 0 && column < 5 * c.blocks && column % 5 < 3;
      return block ? clHighlight : clBtnFace;
    })) << c.position;
  }
}

TEST(TProgressBar, StepItAdvancesByTheStepWithinTheRange) {
  TProgressBar bar(nullptr);
  bar.SetMax(24);
  bar.SetStep(10);
  // The third step would reach 30 and stops at the maximum of 24; the fourth stays there.
  for (int want : {10, 20, 24, 24}) {
    bar.StepIt();
    EXPECT_EQ(bar.Position(), want);
  }
}

}  // namespace
