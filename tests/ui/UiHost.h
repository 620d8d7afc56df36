#pragma once
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/headless/HeadlessBackend.h"
#include "ui/DriveSource.h"
#include "ui/TForm.h"

// A headless form with its surface made, client area width x height.
struct UiHost {
  UiHost(int width, int height) {
    form.SetClientWidth(width);
    form.SetClientHeight(height);
    form.HandleNeeded();
  }
  const Surface& Paint() {
    form.PaintAll();
    return form.surface();
  }
  void Send(WindowEvent::Kind kind, int x, int y, TMouseButton button = TMouseButton::mbLeft) {
    WindowEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.button = button;
    form.HandleEvent(e);
  }
  void Click(int x, int y) {
    Send(WindowEvent::Kind::MouseDown, x, y);
    Send(WindowEvent::Kind::MouseUp, x, y);
  }

  HeadlessBackend backend;
  TForm form{nullptr, &backend};
};

// A drive list that tests change under the combo box's feet; a change bumps `generation`.
class TableDriveSource final : public DriveSource {
 public:
  std::vector<TDriveItem> drives;
  char current = 'C';
  unsigned generation = 0;
  int lists = 0;  // how often the list was asked for
  std::vector<TDriveItem> Drives() override {
    ++lists;
    return drives;
  }
  char CurrentDrive() override { return current; }
  unsigned Generation() override { return generation; }
};

// Every pixel of `part` against the colour `want` gives it; reports the first few that differ.
inline testing::AssertionResult PixelsAre(const Surface& s, const Rect& part,
                                          const std::function<TColor(int, int)>& want) {
  std::string wrong;
  int count = 0;
  const Rect r = part.intersected(s.bounds());
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      const Pixel w = ToPixel(want(x, y));
      if (s.at(x, y) != w && count++ < 8)
        wrong += " (" + std::to_string(x) + "," + std::to_string(y) + ")=" + std::to_string(s.at(x, y)) +
                 " want " + std::to_string(w);
    }
  }
  if (count == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << count << " pixels wrong:" << wrong;
}
