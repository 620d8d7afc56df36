// Mouse routing through the form, and the scroll box's own mouse handling.
#include <string>

#include <gtest/gtest.h>

#include "tests/ui/UiHost.h"
#include "ui/TLabel.h"
#include "ui/TPanel.h"
#include "ui/TScrollBox.h"

namespace {

using K = WindowEvent::Kind;

// A form with overlapping controls whose clicks are written down by name.
struct Clicks {
  Clicks() {
    host.form.SetName("form");
    Watch(&host.form);
    a = Add<TPanel>("a", {0, 0, 60, 60});
    b = Add<TPanel>("b", {30, 30, 90, 90});  // later: lies over a
    Add<TPanel>("hidden", {50, 50, 90, 90})->SetVisible(false);
    Add<TPanel>("disabled", {70, 0, 100, 30})->SetEnabled(false);
    Add<TPanel>("d", {10, 62, 30, 82});
    Add<TLabel>("label", {0, 70, 40, 83})->SetAutoSize(false);  // graphic: under every window
  }
  template <class T>
  T* Add(const char* name, Rect r) {
    auto* c = new T(&host.form);
    c->SetName(name);
    c->SetBounds(r.left, r.top, r.width(), r.height());
    c->SetParent(&host.form);
    Watch(c);
    return c;
  }
  void Watch(TControl* c) {
    c->OnClick = [this](TObject* sender) { log += static_cast<TControl*>(sender)->Name() + " "; };
  }

  UiHost host{100, 100};
  TPanel* a = nullptr;
  TPanel* b = nullptr;
  std::string log;
};

TEST(MouseRouting, AClickGoesToTheTopmostVisibleEnabledControl) {
  struct Case {
    int x, y;
    const char* clicked;
  };
  for (const Case c : {Case{10, 10, "a "}, {40, 40, "b "}, {59, 59, "b "}, {29, 59, "a "}, {55, 55, "b "},
                       {80, 10, "form "}, {5, 75, "label "}, {15, 75, "d "}, {95, 95, "form "}}) {
    Clicks f;
    f.host.Click(c.x, c.y);
    EXPECT_EQ(f.log, c.clicked) << c.x << "," << c.y;
  }
}

TEST(MouseRouting, AClickIsAPressAndReleaseOfThePrimaryButtonOnOneControl) {
  struct Case {
    Point down, up;
    TMouseButton button;
    const char* clicked;
  };
  const Case cases[] = {
      {{10, 10}, {20, 20}, TMouseButton::mbLeft, "a "},
      {{10, 10}, {40, 40}, TMouseButton::mbLeft, ""},  // released over b
      {{40, 40}, {10, 10}, TMouseButton::mbLeft, ""},
      {{10, 10}, {10, 10}, TMouseButton::mbRight, ""},
      {{10, 10}, {10, 10}, TMouseButton::mbMiddle, ""},
  };
  for (const Case& c : cases) {
    Clicks f;
    f.host.Send(K::MouseDown, c.down.x, c.down.y, c.button);
    f.host.Send(K::MouseMove, c.up.x, c.up.y);
    f.host.Send(K::MouseUp, c.up.x, c.up.y, c.button);
    EXPECT_EQ(f.log, c.clicked) << c.down.x << "," << c.down.y << " to " << c.up.x << "," << c.up.y;
  }
}

// A 100 x 100 box without border over content 400 high: the bar's track is 68 px, the thumb
// 68 * 100 / 400 = 17 px, and it travels 51 px over positions 0 to 300.
struct TallBox {
  TallBox() {
    box = new TScrollBox(&host.form);
    box->SetBounds(0, 0, 100, 100);
    box->SetBorderStyle(bsNone);
    box->SetParent(&host.form);
    content = new TPanel(&host.form);
    content->SetBounds(0, 0, 80, 400);
    content->SetParent(box);
  }
  UiHost host{100, 100};
  TScrollBox* box = nullptr;
  TPanel* content = nullptr;
};

TEST(ScrollBoxMouse, ArrowsStepALineTheTrackAPageAndTheWheelThreeLines) {
  struct Case {
    int start;
    K kind;
    int x, y, wheel;
    int position;
  };
  const Case cases[] = {
      {0, K::MouseDown, 92, 95, 0, 8},      // down arrow
      {20, K::MouseDown, 92, 4, 0, 12},     // up arrow
      {0, K::MouseDown, 92, 70, 0, 100},    // the track below the thumb: one client height
      {300, K::MouseDown, 92, 20, 0, 200},  // above the thumb
      {0, K::MouseDown, 92, 20, 0, 0},      // on the thumb: no step
      {0, K::MouseDown, 50, 50, 0, 0},      // on the content
      {0, K::Wheel, 50, 50, -1, 24},        // over a child: the box takes the notch
      {100, K::Wheel, 92, 50, 1, 76},
  };
  for (const Case& c : cases) {
    TallBox t;
    ASSERT_TRUE(t.box->VertScrollBarShowing());
    t.box->SetVertScrollPosition(c.start);
    WindowEvent e;
    e.kind = c.kind;
    e.x = c.x;
    e.y = c.y;
    e.wheelDelta = c.wheel;
    t.host.form.HandleEvent(e);
    t.host.Send(K::MouseUp, c.x, c.y);
    EXPECT_EQ(t.box->VertScrollPosition(), c.position) << c.start << " at " << c.x << "," << c.y;
    EXPECT_EQ(t.content->Top(), -c.position);
  }
}

TEST(ScrollBoxMouse, DraggingTheThumbScrollsInProportion) {
  struct Case {
    int by, position;
  };
  for (const Case c : {Case{51, 300}, {17, 100}, {1000, 300}, {-5, 0}}) {
    TallBox t;
    t.host.Send(K::MouseDown, 92, 20);
    t.host.Send(K::MouseMove, 92, 20 + c.by);
    EXPECT_EQ(t.box->VertScrollPosition(), c.position) << c.by;
    t.host.Send(K::MouseUp, 92, 20 + c.by);
    EXPECT_EQ(t.box->PartRect(TScrollBox::Vert, TScrollBox::Part::Thumb).top, 16 + 51 * c.position / 300) << c.by;
  }
}

}  // namespace
