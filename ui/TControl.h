#pragma once
#include <optional>
#include <string>
#include <vector>

#include "gfx/Rect.h"
#include "gfx/TCanvas.h"
#include "gfx/TFont.h"
#include "ui/Accessible.h"
#include "ui/TComponent.h"
#include "ui/WindowBackend.h"

class TWinControl;
class TForm;

// A control: a rectangle within its parent's client area that paints itself and takes the mouse.
class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int v) { SetBounds(v, FTop, FWidth, FHeight); }
  void SetTop(int v) { SetBounds(FLeft, v, FWidth, FHeight); }
  void SetWidth(int v) { SetBounds(FLeft, FTop, v, FHeight); }
  void SetHeight(int v) { SetBounds(FLeft, FTop, FWidth, v); }
  // Moves and sizes the control within its parent's client area; a negative size counts as 0.
  virtual void SetBounds(int left, int top, int width, int height);
  Rect BoundsRect() const { return Rect::FromSize(FLeft, FTop, FWidth, FHeight); }

  // The client area within the control's own coordinates (a border or scroll bar lies outside).
  virtual Rect ClientArea() const { return {0, 0, FWidth, FHeight}; }
  int ClientWidth() const { return ClientArea().width(); }
  int ClientHeight() const { return ClientArea().height(); }
  Rect ClientRect() const { return {0, 0, ClientWidth(), ClientHeight()}; }

  TWinControl* Parent() const { return FParent; }
  void SetParent(TWinControl* parent);
  TForm* ParentForm() const;

  bool Visible() const { return FVisible; }
  void SetVisible(bool visible);
  // Visible, and so is every parent up to the form.
  bool Showing() const;
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled);
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign align);

  TColor Color() const { return FColor; }
  void SetColor(TColor color);  // also clears ParentColor
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool value);
  // Any change of an attribute clears ParentFont, unless the change comes from the parent.
  TFont& Font() { return FFont; }
  const TFont& Font() const { return FFont; }
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool value);

  const std::string& Caption() const { return FCaption; }
  void SetCaption(std::string caption);

  virtual bool IsWindowed() const { return false; }

  // Where the control's own (0, 0) lies on the form's surface.
  Point SurfaceOrigin() const;
  // The part of the surface where the control shows (its bounds cut by every parent's client
  // area); empty when it does not show.
  Rect VisibleSurfaceRect() const;

  // Asks for a repaint of the whole control.
  void Invalidate();
  // Paints the control at once on the form's surface, where it shows. Makes the form's system
  // window first if it has none.
  virtual void PaintNow();
  // Draws the control. The canvas is clipped to the control with (0, 0) at its top-left
  // (for a windowed control: at its client area's top-left).
  virtual void Paint(TCanvas&) {}

  // Mouse input in the control's own coordinates.
  virtual void MouseDown(TMouseButton, int /*x*/, int /*y*/) {}
  virtual void MouseMove(int /*x*/, int /*y*/) {}
  virtual void MouseUp(TMouseButton, int /*x*/, int /*y*/) {}
  // Returns true when the control used the notch; otherwise its parent is asked.
  virtual bool MouseWheel(int /*delta*/) { return false; }
  virtual void Click();

  TNotifyEvent OnClick;

  // What assistive technology is told. Not exposed: what only decorates, and containers that
  // only lay others out (their exposed children stand in their place).
  bool AccExposed() const { return FAccExposed; }
  void SetAccExposed(bool value) { FAccExposed = value; }
  virtual TAccRole AccRole() const { return TAccRole::arStaticText; }
  // UTF-8: the control's own text; else the name of the control set by SetAccNameFrom; else the
  // text of the label that labels it, without the colon.
  std::string AccName() const;
  TControl* AccNameFrom() const { return FAccNameFrom; }
  void SetAccNameFrom(TControl* control) { FAccNameFrom = control; }
  virtual std::optional<TAccValue> AccValue() const { return std::nullopt; }
  TAccStates AccStates() const;
  // The nearest exposed ancestor; null for the form.
  TControl* AccParent() const;
  // The exposed descendants that are visible, in reading order (by lines from the top, each line
  // from the left), with unexposed containers in between looked through.
  std::vector<TControl*> AccChildren() const;
  TControl* AccLabelledBy() const { return FAccLabelledBy; }
  void SetAccLabelledBy(TControl* label) { FAccLabelledBy = label; }
  // In client pixels of the form at scale 1, cut by the unexposed containers around it; may lie
  // outside what shows.
  Rect AccRect() const;
  // The deepest exposed, showing control at p (client pixels of the form) among this one and its
  // accessible descendants; null when p lies outside it.
  TControl* AccHitTest(Point p);

 protected:
  virtual void FontChanged() { Invalidate(); }
  virtual void ColorChanged() { Invalidate(); }
  virtual void CaptionChanged() { Invalidate(); }
  // After the size changed.
  virtual void Resized() {}
  // Asks the parent to lay its children out again because this control changed.
  void RequestAlign();
  // The control's own name, as drawn (UTF-8); the caption unless the control says else.
  virtual std::string AccText() const { return FCaption; }
  // Tells the form's listener of a change, if anyone listens.
  void AccNotify(TAccChange change);

 private:
  friend class TWinControl;
  void TakeParentFont();
  void TakeParentColor();

  int FLeft = 0;
  int FTop = 0;
  int FWidth = 0;
  int FHeight = 0;
  TWinControl* FParent = nullptr;
  bool FVisible = true;
  bool FEnabled = true;
  TAlign FAlign = alNone;
  TColor FColor = clWindow;
  bool FParentColor = true;
  TFont FFont;
  bool FParentFont = true;
  bool FFontFromParent = false;
  std::string FCaption;
  bool FAccExposed = true;
  TControl* FAccNameFrom = nullptr;
  TControl* FAccLabelledBy = nullptr;
};

// A control without a window of its own: it paints on its parent's surface.
class TGraphicControl : public TControl {
 public:
  using TControl::TControl;
};
