// The drive view's content: panels stacking in a scroll box, its range, its bar, and scrolling.
#include "ui/TScrollBox.h"

#include <algorithm>
#include <array>
#include <string>

#include <gtest/gtest.h>

#include "tests/ui/UiHost.h"
#include "ui/TPanel.h"

namespace {

constexpr int kContentHeight = 1062;

// The scroll box of the main window with its real children: the panel for C, the 43-px header,
// the panels for D to Z (hidden, at their design tops), and the filler panel.
struct DriveView {
  DriveView() {
    box = new TScrollBox(&host.form);
    box->SetBounds(17, 17, 258, 264);
    box->SetBorderStyle(bsNone);
    box->SetCtl3D(false);
    box->SetHorzScrollBarVisible(false);
    box->SetParent(&host.form);
    box->DisableAlign();  // as while a form definition is read
    for (int i = 0; i < 24; ++i) {
      if (i == 1) header = Add(0, 43, alTop, true);
      drive[i] = Add(i < 4 ? 43 + 41 * i : 207 + 42 * (i - 4), i < 4 ? 41 : 42, alTop, false);
    }
    filler = Add(1048, 14, alNone, true);
    filler->SetWidth(260);
    box->EnableAlign();
  }

  TPanel* Add(int top, int height, TAlign align, bool visible) {
    auto* p = new TPanel(&host.form);
    p->SetBounds(0, top, 260, height);
    p->SetAlign(align);
    p->SetVisible(visible);
    p->SetParent(box);
    return p;
  }

  // One survey pass: shows the panels of the letters, in letter order.
  void Show(const std::string& letters) {
    for (char c : letters) drive[std::size_t(c - 'C')]->SetVisible(true);
  }

  // The shown panels' letters from the top down; fails unless they stack under the header with
  // no gap, each as wide as the content.
  std::string Stack() {
    std::array<int, 24> order{};
    for (int i = 0; i < 24; ++i) order[std::size_t(i)] = i;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return drive[a]->Top() < drive[b]->Top(); });
    std::string letters;
    int next = header->Top() + header->Height();
    for (int i : order) {
      const TPanel* p = drive[std::size_t(i)];
      if (!p->Visible()) continue;
      EXPECT_EQ(p->Top(), next) << char('C' + i);
      EXPECT_EQ(p->Left(), -box->HorzScrollPosition());
      EXPECT_EQ(p->Width(), 260) << char('C' + i);
      next = p->Top() + p->Height();
      letters += char('C' + i);
    }
    return letters;
  }

  UiHost host{292, 331};
  TScrollBox* box = nullptr;
  TPanel* header = nullptr;
  std::array<TPanel*, 24> drive{};
  TPanel* filler = nullptr;
};

class DriveStack : public testing::Test, public DriveView {};

TEST(DriveStacking, ShownPanelsStackUnderTheHeaderByTheirTopsAndTheJustShownOneWinsATie) {
  struct Case {
    const char* first;
    const char* later;
    const char* stack;
  };
  const Case cases[] = {
      {"", "", ""},
      {"C", "", "C"},
      {"CF", "E", "CFE"},  // F took 84 first; E still has its design top 125
      {"CE", "D", "CDE"},  // D's design top 84 equals E's, and D was just shown
      {"CDEFGHIJKLMNOPQRSTUVWXYZ", "", "CDEFGHIJKLMNOPQRSTUVWXYZ"},
      {"DZ", "CE", "CDEZ"},  // each newly shown panel meets a moved one on its design top
  };
  for (const Case& c : cases) {
    DriveView fresh;
    fresh.Show(c.first);
    fresh.Show(c.later);
    fresh.Show(c.first);  // a later pass shows them again: no change
    EXPECT_EQ(fresh.Stack(), c.stack) << c.first << " then " << c.later;
    EXPECT_EQ(fresh.header->Top(), 0);
    EXPECT_EQ(fresh.box->Range(TScrollBox::Vert), kContentHeight) << c.first << " then " << c.later;
  }
}

TEST_F(DriveStack, AFullStackEndsOneRowAboveTheFiller) {
  Show("CDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(drive[3]->Top(), 166);
  EXPECT_EQ(drive[4]->Top(), 207);
  EXPECT_EQ(drive[23]->Top() + drive[23]->Height(), 1047);
  EXPECT_EQ(filler->Top(), 1048);
}

TEST_F(DriveStack, TheBarShowsExactlyWhileTheClientIsLowerThanTheContent) {
  struct Case {
    int height;
    bool bar;
  };
  for (const Case c : {Case{264, true}, {1061, true}, {1062, false}, {1200, false}, {0, true}}) {
    box->SetHeight(c.height);
    EXPECT_EQ(box->VertScrollBarShowing(), c.bar) << c.height;
    EXPECT_EQ(box->ClientWidth(), c.bar ? 258 - TScrollBox::ScrollBarSize : 258) << c.height;
    EXPECT_FALSE(box->HorzScrollBarShowing());
    EXPECT_EQ(header->Width(), 260) << "the content is as wide as the filler";
  }
}

TEST_F(DriveStack, ScrollingMovesEveryChildHiddenOnesTooAndKeepsTheStackingRule) {
  Show("CF");
  std::array<int, 24> before{};
  for (int i = 0; i < 24; ++i) before[std::size_t(i)] = drive[std::size_t(i)]->Top();

  box->SetVertScrollPosition(100);
  EXPECT_EQ(box->VertScrollPosition(), 100);
  EXPECT_EQ(header->Top(), -100);
  EXPECT_EQ(filler->Top(), 948);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(drive[std::size_t(i)]->Top(), before[std::size_t(i)] - 100) << char('C' + i);

  Show("E");
  EXPECT_EQ(Stack(), "CFE");
  EXPECT_EQ(box->Range(TScrollBox::Vert), kContentHeight);
}

TEST_F(DriveStack, ThePositionStaysWithinTheRange) {
  struct Case {
    int asked, got;
  };
  for (const Case c : {Case{-5, 0}, {8, 8}, {kContentHeight - 264, kContentHeight - 264}, {5000, kContentHeight - 264}}) {
    box->SetVertScrollPosition(c.asked);
    EXPECT_EQ(box->VertScrollPosition(), c.got) << c.asked;
    EXPECT_EQ(filler->Top(), 1048 - c.got) << c.asked;
  }
  // A box grown past the content shows it all from the top.
  box->SetHeight(1100);
  EXPECT_EQ(box->VertScrollPosition(), 0);
  EXPECT_EQ(header->Top(), 0);
  EXPECT_EQ(filler->Top(), 1048);
}

TEST(ScrollBars, ShowAlongTheAxesThatOverflowAndEachNarrowsTheOther) {
  struct Case {
    int w, h;  // of the one child, in a 100 x 100 box without border
    bool horz, vert;
  };
  for (const Case c : {Case{100, 100, false, false}, {101, 80, true, false}, {80, 101, false, true},
                       {90, 101, true, true}, {101, 90, true, true}, {84, 101, false, true}}) {
    UiHost host{100, 100};
    auto* box = new TScrollBox(&host.form);
    box->SetBounds(0, 0, 100, 100);
    box->SetBorderStyle(bsNone);
    box->SetParent(&host.form);
    auto* child = new TPanel(&host.form);
    child->SetBounds(0, 0, c.w, c.h);
    child->SetParent(box);
    EXPECT_EQ(box->HorzScrollBarShowing(), c.horz) << c.w << "x" << c.h;
    EXPECT_EQ(box->VertScrollBarShowing(), c.vert) << c.w << "x" << c.h;
    EXPECT_EQ(box->ClientArea(), (Rect{0, 0, c.vert ? 84 : 100, c.horz ? 84 : 100})) << c.w << "x" << c.h;
  }
}

// The window's own frame: strips along the top and bottom, side panels between them.
TEST(Alignment, EdgesTakeTopThenBottomThenLeftThenRightAndFollowTheClientArea) {
  UiHost host{292, 331};
  const auto add = [&](TAlign align, int size) {
    auto* p = new TPanel(&host.form);
    p->SetBounds(0, 0, size, size);
    p->SetAlign(align);
    p->SetParent(&host.form);
    return p;
  };
  TPanel* top = add(alTop, 17);
  TPanel* bottom = add(alBottom, 17);
  TPanel* left = add(alLeft, 17);
  TPanel* right = add(alRight, 17);
  EXPECT_EQ(top->BoundsRect(), Rect::FromSize(0, 0, 292, 17));
  EXPECT_EQ(bottom->BoundsRect(), Rect::FromSize(0, 314, 292, 17));
  EXPECT_EQ(left->BoundsRect(), Rect::FromSize(0, 17, 17, 297));
  EXPECT_EQ(right->BoundsRect(), Rect::FromSize(275, 17, 17, 297));
  host.form.SetClientHeight(431);
  EXPECT_EQ(bottom->BoundsRect(), Rect::FromSize(0, 414, 292, 17));
  EXPECT_EQ(right->BoundsRect(), Rect::FromSize(275, 17, 17, 397));
}

}  // namespace
