// The form as the window system drives it: a changed colour scheme, a window the system refuses, a
// control destroyed under the mouse.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/ui/UiHost.h"
#include "ui/TPanel.h"

namespace {

TEST(TForm, AChangedColourSchemeRepaintsEveryControlInTheNewColours) {
  UiHost host{40, 20};
  auto* panel = new TPanel(&host.form);
  panel->SetBounds(5, 5, 20, 10);
  panel->SetParent(&host.form);
  host.form.PaintAll();
  host.form.PaintDirty();
  // A high-contrast scheme, as the platform takes it from the system.
  SetSysColor(COLOR_BTNFACE, clBlack);
  SetSysColor(COLOR_BTNHIGHLIGHT, clYellow);
  SetSysColor(COLOR_BTNSHADOW, clAqua);
  WindowEvent e;
  e.kind = WindowEvent::Kind::ColorsChanged;
  host.form.HandleEvent(e);
  EXPECT_EQ(host.form.PaintDirty(), (Rect{0, 0, 40, 20})) << "the whole window is presented again";
  const Surface& s = host.form.surface();
  EXPECT_EQ(s.at(0, 0), ToPixel(clBlack)) << "the form";
  EXPECT_EQ(s.at(5, 5), ToPixel(clYellow)) << "the panel's raised bevel, top left";
  EXPECT_EQ(s.at(24, 14), ToPixel(clAqua)) << "its bottom right";
  EXPECT_EQ(s.at(10, 10), ToPixel(clBlack)) << "its face";
  ResetSysColors();
}

class RefusingBackend final : public WindowBackend {
 public:
  bool Create(int, int, int, int, std::string_view) override { return false; }
  void Show() override { ++shows; }
  void SetClientSize(int, int) override {}
  void Present(const Surface&, const Rect&) override {}
  std::optional<WindowEvent> WaitEvent(int) override { return std::nullopt; }
  void ShowError(std::string_view, std::string_view) override {}
  int shows = 0;
};

TEST(TForm, AWindowTheSystemRefusesToMakeIsAnErrorNotAnInvisibleForm) {
  RefusingBackend backend;
  TForm form{nullptr, &backend};
  EXPECT_THROW(form.Show(), std::runtime_error);
  EXPECT_FALSE(form.HandleAllocated());
  EXPECT_EQ(backend.shows, 0);
}

// The form lets go of a control that had the mouse as it is destroyed: the button's release goes
// nowhere, instead of to freed memory.
TEST(TForm, AControlDestroyedWhileItHoldsTheMouseIsLetGo) {
  UiHost host{100, 50};
  auto* panel = new TPanel(&host.form);
  panel->SetBounds(10, 10, 30, 30);
  panel->SetParent(&host.form);
  host.Send(WindowEvent::Kind::MouseDown, 15, 15);
  delete panel;
  host.Send(WindowEvent::Kind::MouseMove, 16, 16);
  host.Send(WindowEvent::Kind::MouseUp, 16, 16);
  EXPECT_EQ(host.form.ControlCount(), 0);
}

}  // namespace
