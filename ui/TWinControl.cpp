/*
 * Keeps a control's children, lays them out, paints them and finds the one under a point.
 * FControls holds them in stacking order, which painting walks forwards and hit-testing backwards,
 * so the two must change together. Realign is the way into layout: it guards against re-entry,
 * lets AlignControls place the children in AlignArea, and then calls AlignDone for derived
 * classes. PaintTo and ControlAt both recurse into windowed children, converting from own to
 * client coordinates at each level.
 */
#include "ui/TWinControl.h"

#include <algorithm>
#include <cassert>

#include "ui/TForm.h"

// Clears FParent directly: going through RemoveControl would erase from FControls while the loop
// walks it.
TWinControl::~TWinControl() {
  Going();
  // Children owned elsewhere outlive their parent here; they are simply orphaned.
  for (TControl* c : FControls) c->FParent = nullptr;
}

void TWinControl::InsertControl(TControl* control) {
  assert(std::find(FControls.begin(), FControls.end(), control) == FControls.end() && "a child listed twice");
  FControls.push_back(control);
}

void TWinControl::RemoveControl(TControl* control) {
  // The erase stays outside the assert because builds with NDEBUG drop the assert's expression.
  [[maybe_unused]] const auto removed = std::erase(FControls, control);
  assert(removed == 1 && "a control leaves a parent that does not list it");
}

void TWinControl::NotifyChildrenColor() {
  for (TControl* c : FControls)
    if (c->FParentColor) c->TakeParentColor();
}

void TWinControl::NotifyChildrenFont() {
  for (TControl* c : FControls)
    if (c->FParentFont) c->TakeParentFont();
}

void TWinControl::FontChanged() {
  TControl::FontChanged();
  NotifyChildrenFont();
}

// Calls nest, and a surplus one is ignored. The layout has no `changed` child, since several may
// have changed in the meantime.
void TWinControl::EnableAlign() {
  if (FAlignDisabled > 0 && --FAlignDisabled == 0) Realign(nullptr);
}

void TWinControl::Realign(TControl* changed) {
  // A request made while children are being placed is dropped, so placing them cannot start a
  // nested layout.
  if (FAligning || FAlignDisabled > 0) return;
  FAligning = true;
  AlignControls(changed, AlignArea());
  // Cleared before AlignDone, so that an override may ask for another layout, as TScrollBox does
  // when its bars change.
  FAligning = false;
  AlignDone();
}

namespace {

// Whether c1 goes before c2 in the stack along `align` (a child that compares equal stays behind
// the ones already placed).
bool InsertBefore(const TControl* c1, const TControl* c2, TAlign align) {
  switch (align) {
    case alTop: return c1->Top() < c2->Top();
    case alBottom: return c1->Top() + c1->Height() >= c2->Top() + c2->Height();
    case alLeft: return c1->Left() < c2->Left();
    case alRight: return c1->Left() + c1->Width() >= c2->Left() + c2->Width();
    default: return false;
  }
}

}  // namespace

// Each child takes a strip off `area`, and the next gets what is left. In a 200 x 100 area, a top
// child 20 high takes the full width, a left child 50 wide then gets 50 x 80 at (0, 20), and a
// client child 150 x 80 at (50, 20). Client children do not reduce the area, so several of them
// overlap.
void TWinControl::AlignControls(TControl* changed, Rect area) {
  std::vector<TControl*> list;
  for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
    list.clear();
    if (changed && changed->Visible() && changed->Align() == align) list.push_back(changed);
    for (TControl* c : FControls) {
      if (c == changed || c->Align() != align || !c->Visible()) continue;
      auto at = list.begin();
      while (at != list.end() && !InsertBefore(c, *at, align)) ++at;
      list.insert(at, c);
    }
    for (TControl* c : list) {
      switch (align) {
        case alTop:
          c->SetBounds(area.left, area.top, area.width(), c->Height());
          area.top += c->Height();
          break;
        case alBottom:
          area.bottom -= c->Height();
          c->SetBounds(area.left, area.bottom, area.width(), c->Height());
          break;
        case alLeft:
          c->SetBounds(area.left, area.top, c->Width(), area.height());
          area.left += c->Width();
          break;
        case alRight:
          area.right -= c->Width();
          c->SetBounds(area.right, area.top, c->Width(), area.height());
          break;
        default:
          c->SetBounds(area.left, area.top, area.width(), area.height());
          break;
      }
    }
  }
}

bool TWinControl::EraseBackground(TCanvas& canvas) {
  canvas.Brush.Color = Color();
  canvas.FillRect(ClientRect());
  return true;
}

// Each control's canvas has the control as its frame box.
void TWinControl::PaintTo(Surface& surface, Point origin, const Rect& clip, int n) {
  // Border and bars are clipped to the control, and everything after them to the client area as
  // well, so children cannot paint over the non-client part.
  const Rect own = Rect::FromSize(origin.x, origin.y, Width(), Height()).intersected(clip);
  if (own.empty()) return;
  {
    TCanvas canvas;
    canvas.Attach(&surface, origin, own, n, {}, {0, 0, Width(), Height()});
    PaintNonClient(canvas);
  }
  const Rect area = ClientArea();
  const Point clientOrigin{origin.x + area.left, origin.y + area.top};
  const Rect clientClip = area.translated(origin).intersected(own);
  if (clientClip.empty()) return;
  {
    TCanvas canvas;
    canvas.Attach(&surface, clientOrigin, clientClip, n, {}, {0, 0, area.width(), area.height()});
    EraseBackground(canvas);
    Paint(canvas);
  }
  // Graphic children go first and windowed ones second, whatever their order in the list; this is
  // what puts windows over graphic siblings.
  for (TControl* c : FControls) {
    if (!c->Visible() || c->IsWindowed()) continue;
    const Point at{clientOrigin.x + c->Left(), clientOrigin.y + c->Top()};
    const Rect childClip = Rect::FromSize(at.x, at.y, c->Width(), c->Height()).intersected(clientClip);
    if (childClip.empty()) continue;
    TCanvas canvas;
    canvas.Attach(&surface, at, childClip, n, {}, {0, 0, c->Width(), c->Height()});
    c->Paint(canvas);
  }
  for (TControl* c : FControls) {
    if (!c->Visible() || !c->IsWindowed()) continue;
    // The child gets the parent's whole client clip and cuts it to its own bounds on entry.
    static_cast<TWinControl*>(c)->PaintTo(surface, {clientOrigin.x + c->Left(), clientOrigin.y + c->Top()},
                                          clientClip, n);
  }
}

TControl* TWinControl::ControlAt(Point p) {
  if (!Rect::FromSize(0, 0, Width(), Height()).contains(p)) return nullptr;
  const Rect area = ClientArea();
  // A point on the border or a scroll bar belongs to the control itself.
  if (!area.contains(p)) return this;
  const Point cp{p.x - area.left, p.y - area.top};
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
    TControl* c = *it;
    if (!c->IsWindowed() || !c->Visible() || !c->BoundsRect().contains(cp)) continue;
    // A disabled window takes no mouse input: its parent gets it.
    if (!c->Enabled()) return this;
    return static_cast<TWinControl*>(c)->ControlAt({cp.x - c->Left(), cp.y - c->Top()});
  }
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
    TControl* c = *it;
    // Unlike a disabled window, a disabled graphic control is passed over, and one beneath it can
    // still take the point.
    if (!c->IsWindowed() && c->Visible() && c->Enabled() && c->BoundsRect().contains(cp)) return c;
  }
  return this;
}

void TWinControl::PaintNow() {
  TForm* form = ParentForm();
  if (!form) return;
  form->HandleNeeded();
  // Painting and MarkPainted use the same clip, so just the part that was drawn is marked.
  const Rect clip = VisibleSurfaceRect();
  if (clip.empty()) return;
  PaintTo(form->SurfaceForPaint(), SurfaceOrigin(), clip, form->DrawScale());
  form->MarkPainted(clip);
}
