#pragma once
#include <cassert>
#include <vector>

#include "ui/TControl.h"

// A control with a window of its own: it holds child controls, clips them to its client area,
// and paints over graphic siblings. Among windowed siblings the later one lies on top.
class TWinControl : public TControl {
 public:
  using TControl::TControl;
  ~TWinControl() override;

  bool IsWindowed() const override { return true; }

  // Children in the order they were given this parent.
  int ControlCount() const { return int(FControls.size()); }
  TControl* Controls(int index) const {
    assert(index >= 0 && index < ControlCount() && "a control index past the children");
    return FControls[std::size_t(index)];
  }

  // Lays the aligned children out along the client edges: alTop, alBottom, alLeft, alRight,
  // then alClient. `changed` is the child whose change asked for it; it goes first among
  // children with the same edge.
  void Realign(TControl* changed = nullptr);
  // While disabled (counted), Realign does nothing; the last EnableAlign lays out once.
  void DisableAlign() { ++FAlignDisabled; }
  void EnableAlign();

  // Paints the control and its children on `surface`, where `origin` is the control's own (0, 0)
  // and nothing outside `clip` (design pixels of the surface) is touched; the surface holds the
  // picture at scale n (gfx/ScaleRule.h).
  void PaintTo(Surface& surface, Point origin, const Rect& clip, int n = kScaleUnit);
  void PaintNow() override;

  // The topmost visible, enabled control at p (own coordinates); the control itself when no
  // child takes the point.
  TControl* ControlAt(Point p);

 protected:
  // The area the aligned children fill, in client coordinates.
  virtual Rect AlignArea() const { return ClientRect(); }
  virtual void AlignControls(TControl* changed, Rect area);
  // After every layout of the children (a scroll box works out its range here).
  virtual void AlignDone() {}
  // Border and scroll bars: drawn with (0, 0) at the control's top-left.
  virtual void PaintNonClient(TCanvas&) {}
  // Fills the client area with Color before Paint. A control that covers every pixel itself
  // returns false without drawing, so nothing is erased first.
  virtual bool EraseBackground(TCanvas& canvas);
  void FontChanged() override;
  void Resized() override { Realign(nullptr); }

 private:
  friend class TControl;
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  void NotifyChildrenColor();
  void NotifyChildrenFont();

  std::vector<TControl*> FControls;
  int FAlignDisabled = 0;
  bool FAligning = false;
};
