#pragma once
#include <array>

#include "ui/TWinControl.h"

// A box whose children scroll. The content is as high as the lowest visible child that is
// top-aligned or not aligned, and as wide as the box's client area or the rightmost visible
// child without alignment, whichever is wider; the top-aligned children take that width. A
// scroll bar shows exactly while the content is larger than the client area along its axis.
// Scrolling moves every child, hidden ones too.
class TScrollBox : public TWinControl {
 public:
  enum Axis { Horz, Vert };
  static constexpr int ScrollBarSize = 16;
  static constexpr int LineStep = 8;
  static constexpr int WheelLines = 3;
  static constexpr int MinThumb = 8;

  explicit TScrollBox(TComponent* owner);

  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle value);
  bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool value);
  void SetHorzScrollBarVisible(bool value) { SetBarVisible(Horz, value); }
  void SetVertScrollBarVisible(bool value) { SetBarVisible(Vert, value); }

  int VertScrollPosition() const { return FBars[Vert].Position; }
  void SetVertScrollPosition(int value) { ScrollTo(Vert, value); }
  int HorzScrollPosition() const { return FBars[Horz].Position; }
  void SetHorzScrollPosition(int value) { ScrollTo(Horz, value); }
  bool VertScrollBarShowing() const { return FBars[Vert].Showing; }
  bool HorzScrollBarShowing() const { return FBars[Horz].Showing; }
  // The content's extent along an axis.
  int Range(Axis axis) const { return FBars[axis].Range; }
  // Clamped into 0..Range - client extent.
  void ScrollTo(Axis axis, int position);

  Rect ClientArea() const override;
  void MouseDown(TMouseButton button, int x, int y) override;
  void MouseMove(int x, int y) override;
  void MouseUp(TMouseButton button, int x, int y) override;
  bool MouseWheel(int delta) override;
  // Up and Down scroll by a line, Page Up and Page Down by a page, Home and End to the ends, as
  // the vertical bar's arrows and track do. Returns false for any other key.
  bool ScrollKey(TKey key);

  TAccRole AccRole() const override { return TAccRole::arScrollPane; }
  // The vertical position.
  std::optional<TAccValue> AccValue() const override;

  // The parts of a scroll bar, from its top (left) end.
  enum class Part { None, LineBack, PageBack, Thumb, PageForward, LineForward };
  // The part of the bar along `axis` at (x, y) (own coordinates), and its rectangle.
  Part PartAt(Axis axis, int x, int y) const;
  Rect PartRect(Axis axis, Part part) const;

 protected:
  Rect AlignArea() const override;
  void AlignDone() override;
  void PaintNonClient(TCanvas& canvas) override;

 private:
  struct Bar {
    bool Visible = true;
    bool Showing = false;
    int Position = 0;
    int Range = 0;
  };
  // Along one bar: where its arrows, track and thumb lie, from the bar's start.
  struct Layout {
    Rect bar;
    int length = 0, arrow = 0, thumbStart = 0, thumbLength = 0;  // no thumb when 0
  };

  void SetBarVisible(Axis axis, bool value);
  // The content's extent from the current children.
  int ContentExtent(Axis axis) const;
  int BorderWidth() const;
  Rect ClientFor(bool horzShowing, bool vertShowing) const;
  int Page(Axis axis) const;
  int MaxPosition(Axis axis) const;
  Layout LayoutOf(Axis axis) const;
  Rect Span(const Layout& l, Axis axis, int from, int to) const;
  void PaintBar(TCanvas& canvas, Axis axis);
  void StepFor(Axis axis, Part part);

  TBorderStyle FBorderStyle = bsSingle;
  bool FCtl3D = true;
  std::array<Bar, 2> FBars;
  // The pressed arrow or thumb while the button is down.
  Axis FPressedAxis = Vert;
  Part FPressed = Part::None;
  bool FPressedHot = false;
  int FDragOffset = 0;
};
