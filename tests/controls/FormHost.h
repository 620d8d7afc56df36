#pragma once
#include <algorithm>
#include <functional>
#include <ostream>

#include <gtest/gtest.h>

#include "gfx/Color.h"
#include "platform/headless/HeadlessBackend.h"
#include "ui/TForm.h"

// A headless form whose client area is width x height, with its surface made.
struct FormHost {
  FormHost(int width, int height) {
    form.SetClientWidth(width);
    form.SetClientHeight(height);
    form.HandleNeeded();
  }
  HeadlessBackend backend;
  TForm form{nullptr, &backend};
};

// Puts the system's colours back when a test that changed them ends.
struct SchemeGuard {
  ~SchemeGuard() { ResetSysColors(); }
};

// What a property write did: painted on the surface at once, asked for a repaint, or neither.
enum class Effect { None, Repaint, Immediate, Mixed };

inline std::ostream& operator<<(std::ostream& os, Effect e) {
  constexpr const char* names[] = {"None", "Repaint", "Immediate", "Mixed"};
  return os << names[int(e)];
}

// Marks the whole surface, runs the write, and sees whether it drew at once; then marks it again
// and sees whether the next repaint draws and whether anything waits to be presented.
inline Effect ObserveWrite(TForm& form, const std::function<void()>& write) {
  constexpr Pixel kMark = 0x123456;
  Surface& s = form.SurfaceForPaint();
  const auto drawn = [&] {
    return std::any_of(s.pixels().begin(), s.pixels().end(), [](Pixel p) { return p != kMark; });
  };
  form.PaintDirty();
  s.Fill(s.bounds(), kMark);
  write();
  const bool paintedNow = drawn();
  s.Fill(s.bounds(), kMark);
  const bool presented = !form.PaintDirty().empty();
  const bool repainted = drawn();
  if (paintedNow && !repainted && presented) return Effect::Immediate;
  if (!paintedNow && repainted && presented) return Effect::Repaint;
  if (!paintedNow && !repainted && !presented) return Effect::None;
  return Effect::Mixed;
}

// A row of a table of property writes: its name, the write, and what it must do on screen.
template <class Control>
struct WriteCase {
  const char* name;
  std::function<void(Control&)> write;
  Effect effect;
};
