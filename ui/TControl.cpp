/*
 * Keeps a control's place, look and parent link, and turns changes to them into repaint and layout
 * requests. A change invalidates the area the control shows on the form's surface, and a change of
 * place, visibility or alignment also has the parent realign. Font and colour follow the parent
 * until they are set on the control itself. The last part describes the control tree to assistive
 * technology, working from the same parent links and visible rectangles.
 */
#include "ui/TControl.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "gfx/Utf8.h"
#include "ui/TForm.h"
#include "ui/TWinControl.h"

TControl::TControl(TComponent* owner) : TComponent(owner) {
  // A font change made on the control itself ends its tie to the parent's font. TakeParentFont()
  // raises FFontFromParent around its own assignment to keep the tie.
  FFont.OnChange = [this] {
    if (!FFontFromParent) FParentFont = false;
    FontChanged();
  };
}

TControl::~TControl() {
  // Must come before RemoveControl(): the form is found through the parent links.
  Going();
  if (FParent) FParent->RemoveControl(this);
  TAccRegistry::Remove(FAccId);
}

// Tells the form once, however often it is called. When a form itself has got as far as ~TControl,
// the cast in ParentForm() gives null and nobody is told.
void TControl::Going() {
  if (FGoing) return;
  FGoing = true;
  if (TForm* form = ParentForm()) form->ControlGoing(*this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
  const bool resized = width != FWidth || height != FHeight;
  // Invalidated before and after the change, so that both the area left behind and the new one are
  // repainted.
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
  // A loop of parents would keep ParentForm() and the other walks up the tree from ever ending.
  for (const TControl* p = parent; p; p = p->FParent) assert(p != this && "a control inside itself");
  // While the old parent is still linked, as the area to repaint is worked out through it.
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
  AccNotify(visible ? TAccChange::acShown : TAccChange::acHidden);
  // Hiding invalidates before the flag changes and showing after it, because a hidden control has
  // an empty visible rectangle and would repaint nothing.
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
  // Cleared before the comparison: setting the colour the control already has still cuts the tie
  // to the parent.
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
  // Sent before the text changes, so at this moment the caption is still the old one.
  AccNotify(TAccChange::acName);
  FCaption = std::move(caption);
  CaptionChanged();
}

Point TControl::SurfaceOrigin() const {
  if (!FParent) return {0, 0};
  const Point p = FParent->SurfaceOrigin();
  const Rect client = FParent->ClientArea();
  // A panel at (10, 20) on a form whose client area starts at (0, 0) has that origin; if the
  // panel's own client area starts at (2, 2), a child at (5, 5) lies at (17, 27).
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
  // The origin is the control's own corner even when that is cut off, so Paint() can draw at full
  // size and leave the cutting to the clip.
  canvas.Attach(&form->SurfaceForPaint(), SurfaceOrigin(), clip, form->DrawScale(), {}, {0, 0, FWidth, FHeight});
  Paint(canvas);
  form->MarkPainted(clip);
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::RequestAlign() {
  if (FParent) FParent->Realign(this);
}

void TControl::AccNotify(TAccChange change) {
  // Asked first to spare the walk up to the form on each change while nobody listens.
  if (!TForm::AnyAccListener()) return;
  TForm* form = ParentForm();
  if (form && form->FAccListener) form->NoteAccChange(*this, change);
}

// A control set by SetAccNameFrom() settles the name even if its own is empty; the label is then
// not asked. Those links must not form a circle of controls without text, or the recursion would
// not end. A label "Name: " gives "Name".
std::string TControl::AccName() const {
  std::string text = AccText();
  if (text.empty())
    if (const TControl* from = AccNameFrom()) return from->AccName();
  if (const TControl* label = text.empty() ? AccLabelledBy() : nullptr) {
    text = label->AccText();
    while (!text.empty() && (text.back() == ':' || text.back() == ' ')) text.pop_back();
  }
  return ValidUtf8(text);
}

TAccStates TControl::AccStates() const {
  TAccStates s;
  s.visible = Showing();
  const TForm* form = ParentForm();
  // A control scrolled out of its parent's view is visible but not showing.
  s.showing = s.visible && form && form->IsShown() && (!FParent || !VisibleSurfaceRect().empty());
  s.enabled = true;
  for (const TControl* c = this; c; c = c->FParent) s.enabled = s.enabled && c->FEnabled;
  if (!FParent && form) {
    s.focusable = true;
    s.focused = s.active = form->Focused();
  }
  return s;
}

TControl* TControl::AccParent() const {
  for (TWinControl* p = FParent; p; p = p->Parent())
    if (p->FAccExposed) return p;
  return nullptr;
}

namespace {

void CollectExposed(const TWinControl& parent, std::vector<TControl*>& out) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* c = parent.Controls(i);
    if (!c->Visible()) continue;
    // An exposed control is not entered, since its descendants belong to its own AccChildren(). A
    // hidden container drops out with everything in it.
    if (c->AccExposed())
      out.push_back(c);
    else if (const auto* w = dynamic_cast<const TWinControl*>(c))
      CollectExposed(*w, out);
  }
}

}  // namespace

std::vector<TControl*> TControl::AccChildren() const {
  std::vector<TControl*> children;
  const auto* self = dynamic_cast<const TWinControl*>(this);
  if (!self) return children;
  CollectExposed(*self, children);
  struct Placed {
    TControl* control;
    Rect r;
  };
  std::vector<Placed> placed;
  placed.reserve(children.size());
  for (TControl* c : children) placed.push_back({c, c->AccRect()});
  // Sorted by top first, then split into lines, as "on the same line" is no consistent order to
  // sort by. With A at rows 10 to 30, left 100, B at 14 to 26, left 5, and C at 25 to 45, B's
  // middle 20 is above 30 and joins A, while C's 35 starts a new line: B, A, C.
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.r.top < b.r.top; });
  // Lines: a control whose middle lies above the bottom of the line's first control joins it.
  for (std::size_t first = 0; first < placed.size();) {
    std::size_t end = first + 1;
    while (end < placed.size() && (placed[end].r.top + placed[end].r.bottom) / 2 < placed[first].r.bottom) ++end;
    std::stable_sort(placed.begin() + std::ptrdiff_t(first), placed.begin() + std::ptrdiff_t(end),
                     [](const Placed& a, const Placed& b) { return a.r.left < b.r.left; });
    first = end;
  }
  for (std::size_t i = 0; i < placed.size(); ++i) children[i] = placed[i].control;
  return children;
}

Rect TControl::AccRect() const {
  if (!FParent) return ClientRect();
  const Point o = SurfaceOrigin();
  Rect r = Rect::FromSize(o.x, o.y, FWidth, FHeight);
  // What an unexposed container cuts off is not part of the control (a drive view shows only
  // what its clip panel lets through); a scroll box's cut is, and makes it not showing.
  for (const TWinControl* p = FParent; p && !p->AccExposed(); p = p->Parent())
    r = r.intersected(p->ClientArea().translated(p->SurfaceOrigin()));
  return r;
}

TControl* TControl::AccHitTest(Point p) {
  const Rect shown = FParent ? VisibleSurfaceRect() : ClientRect();
  if (!shown.contains(p.x, p.y)) return nullptr;
  const std::vector<TControl*> children = AccChildren();
  // Backwards, so that where siblings overlap the later one in reading order is found; this
  // control answers only when no child does.
  for (auto c = children.rbegin(); c != children.rend(); ++c)
    if (TControl* hit = (*c)->AccHitTest(p)) return hit;
  return this;
}
