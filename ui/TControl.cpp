#include "ui/TControl.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "ui/TForm.h"
#include "ui/TWinControl.h"

TControl::TControl(TComponent* owner) : TComponent(owner) {
  FFont.OnChange = [this] {
    if (!FFontFromParent) FParentFont = false;
    FontChanged();
  };
}

TControl::~TControl() {
  if (FParent) FParent->RemoveControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
  const bool resized = width != FWidth || height != FHeight;
  Invalidate();
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  Invalidate();
  if (resized) Resized();
  RequestAlign();
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == FParent) return;
  for (const TControl* p = parent; p; p = p->FParent) assert(p != this && "a control inside itself");
  Invalidate();
  if (FParent) {
    TWinControl* old = FParent;
    old->RemoveControl(this);
    old->Realign(nullptr);
  }
  FParent = parent;
  if (!parent) return;
  parent->InsertControl(this);
  if (FParentFont) TakeParentFont();
  if (FParentColor) TakeParentColor();
  Invalidate();
  RequestAlign();
}

TForm* TControl::ParentForm() const {
  const TControl* c = this;
  while (c->FParent) c = c->FParent;
  return dynamic_cast<TForm*>(const_cast<TControl*>(c));
}

void TControl::SetVisible(bool visible) {
  if (visible == FVisible) return;
  if (!visible) Invalidate();
  FVisible = visible;
  if (visible) Invalidate();
  RequestAlign();
}

bool TControl::Showing() const {
  for (const TControl* c = this; c; c = c->FParent)
    if (!c->FVisible) return false;
  return ParentForm() != nullptr;
}

void TControl::SetEnabled(bool enabled) {
  if (enabled == FEnabled) return;
  FEnabled = enabled;
  Invalidate();
}

void TControl::SetAlign(TAlign align) {
  if (align == FAlign) return;
  FAlign = align;
  RequestAlign();
}

void TControl::SetColor(TColor color) {
  FParentColor = false;
  if (color == FColor) return;
  FColor = color;
  ColorChanged();
  if (auto* w = dynamic_cast<TWinControl*>(this)) w->NotifyChildrenColor();
}

void TControl::SetParentColor(bool value) {
  FParentColor = value;
  if (value) TakeParentColor();
}

void TControl::SetParentFont(bool value) {
  FParentFont = value;
  if (value) TakeParentFont();
}

void TControl::TakeParentColor() {
  if (!FParent || FColor == FParent->Color()) return;
  FColor = FParent->Color();
  ColorChanged();
  if (auto* w = dynamic_cast<TWinControl*>(this)) w->NotifyChildrenColor();
}

void TControl::TakeParentFont() {
  if (!FParent || FFont.SameAs(FParent->Font())) return;
  FFontFromParent = true;
  FFont.Assign(FParent->Font());
  FFontFromParent = false;
}

void TControl::SetCaption(std::string caption) {
  if (caption == FCaption) return;
  FCaption = std::move(caption);
  CaptionChanged();
}

Point TControl::SurfaceOrigin() const {
  if (!FParent) return {0, 0};
  const Point p = FParent->SurfaceOrigin();
  const Rect client = FParent->ClientArea();
  return {p.x + client.left + FLeft, p.y + client.top + FTop};
}

Rect TControl::VisibleSurfaceRect() const {
  if (!Showing()) return {};
  const Point o = SurfaceOrigin();
  Rect r = Rect::FromSize(o.x, o.y, FWidth, FHeight);
  for (const TWinControl* p = FParent; p && !r.empty(); p = p->Parent()) {
    const Point po = p->SurfaceOrigin();
    r = r.intersected(p->ClientArea().translated(po));
  }
  return r;
}

void TControl::Invalidate() {
  if (TForm* form = ParentForm()) form->InvalidateSurfaceRect(VisibleSurfaceRect());
}

void TControl::PaintNow() {
  TForm* form = ParentForm();
  if (!form) return;
  form->HandleNeeded();
  const Rect clip = VisibleSurfaceRect();
  if (clip.empty()) return;
  TCanvas canvas;
  canvas.Attach(&form->SurfaceForPaint(), SurfaceOrigin(), clip);
  Paint(canvas);
  form->MarkPainted(clip);
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::RequestAlign() {
  if (FParent) FParent->Realign(this);
}
