/*
 * Connects a tree of controls to one system window: HandleEvent turns window events into resizes,
 * mouse calls, key events and focus changes, and painting goes through a surface that the backend
 * presents. Areas to repaint gather in FDirty and areas already painted in FPainted, until
 * PaintDirty handles both. FHandle tells whether the window and its surface exist, and the surface
 * work waits for it. Accessibility changes are noted with the old state before they take effect,
 * and FlushAccChanges later compares that state with the current one.
 */
#include "ui/TForm.h"

#include <algorithm>
#include <stdexcept>

#include "ui/TApplication.h"

TForm::TForm(TComponent* owner, WindowBackend* backend)
    : TWinControl(owner), FBackend(backend) {
  SetColor(clBtnFace);
}

FrameExtents TForm::Frame() const { return FBackend ? FBackend->Frame() : FrameExtents{}; }

Rect TForm::ClientArea() const {
  const FrameExtents f = Frame();
  return {0, 0, std::max(0, Width() - f.across), std::max(0, Height() - f.down)};
}

void TForm::SetClientWidth(int width) { SetWidth(width + Frame().across); }
void TForm::SetClientHeight(int height) { SetHeight(height + Frame().down); }

void TForm::SetBounds(int left, int top, int width, int height) {
  // The comparison and the note must come before the base call, while the old size can still be
  // read.
  const bool resized = width != Width() || height != Height();
  if (resized) AccNotify(TAccChange::acBounds);
  TWinControl::SetBounds(left, top, width, height);
  if (resized && FHandle) FBackend->SetClientSize(ClientWidth(), ClientHeight());
}

void TForm::ResizeSurface() {
  FDrawScale = FBackend->DrawScale();
  FSurface.Resize(ToDevice(ClientWidth(), FDrawScale), ToDevice(ClientHeight(), FDrawScale));
  FDirty = DesignBounds();
}

void TForm::Resized() {
  // The surface takes its new size first, so whatever the base class or OnResize invalidates is
  // measured against the new client area.
  if (FHandle) ResizeSurface();
  TWinControl::Resized();
  if (OnResize) OnResize(this);
}

void TForm::CaptionChanged() {}

void TForm::HandleNeeded() {
  if (FHandle) return;
  if (!FBackend && Application) FBackend = &Application->Backend();
  // Without a backend from the constructor or from Application the form simply has no window, and
  // Show then returns with FShown still false.
  if (!FBackend) return;
  if (!FBackend->Create(Left(), Top(), ClientWidth(), ClientHeight(), Caption()))
    throw std::runtime_error("the system refused to make the main window");
  // Set only after Create has succeeded, so a call after a failure tries again.
  FHandle = true;
  ResizeSurface();
}

void TForm::Show() {
  HandleNeeded();
  if (FShown || !FBackend) return;
  FShown = true;
  FBackend->Show();
  FDirty = DesignBounds();
}

void TForm::InvalidateSurfaceRect(const Rect& r) {
  // Nothing is recorded before the window exists, because ResizeSurface marks the whole client
  // area dirty once it does.
  if (FHandle) FDirty = FDirty.united(r.intersected(DesignBounds()));
}

void TForm::MarkPainted(const Rect& r) { FPainted = FPainted.united(r.intersected(DesignBounds())); }

void TForm::PaintAll() {
  if (!FHandle) return;
  PaintTo(FSurface, {0, 0}, DesignBounds(), FDrawScale);
}

Rect TForm::PaintDirty() {
  if (!FHandle) return {};
  if (!FDirty.empty()) PaintTo(FSurface, {0, 0}, FDirty, FDrawScale);
  const Rect present = FDirty.united(FPainted);
  FDirty = {};
  FPainted = {};
  // A hidden form drops both areas without presenting them; Show marks everything dirty again, so
  // the first visible paint is complete.
  if (FShown && !present.empty())
    FBackend->Present(FSurface, ToDevice(present, FDrawScale));
  return present;
}

void TForm::DoCreate() {
  if (!OnCreate) return;
  // An error in the creation event is shown like any other; the form is still made.
  if (Application)
    Application->Guard([this] { OnCreate(this); });
  else
    OnCreate(this);
}

void TForm::HandleEvent(const WindowEvent& e) {
  using K = WindowEvent::Kind;
  switch (e.kind) {
    case K::Resize: {
      const FrameExtents f = Frame();
      // Noted for each resize event, even one with an unchanged size; the flush drops it when the
      // rectangle is the same as before.
      AccNotify(TAccChange::acBounds);
      // The window may have moved to a screen of another scale, at the same size.
      if (FHandle && FBackend->DrawScale() != FDrawScale) ResizeSurface();
      // The event carries the client size, so the frame is added: a client width of 300 with 8
      // across gives 308. Calling the base directly bypasses TForm::SetBounds, which would send
      // the size back to the backend.
      TWinControl::SetBounds(Left(), Top(), e.width + f.across, e.height + f.down);
      break;
    }
    case K::Expose:
      // The surface still holds these pixels, so they only need presenting again, not repainting.
      MarkPainted(e.area);
      break;
    case K::ColorsChanged:
      InvalidateSurfaceRect(DesignBounds());
      break;
    case K::MouseDown: {
      TControl* target = ControlAt({e.x, e.y});
      if (!target) break;
      // From here moves and the release go to this control even when the pointer leaves it.
      // ControlGoing clears the pointer if the control is destroyed meanwhile.
      FCapture = target;
      FCaptureButton = e.button;
      const Point o = target->SurfaceOrigin();
      target->MouseDown(e.button, e.x - o.x, e.y - o.y);
      break;
    }
    case K::MouseMove:
      // The button went up where the window was not told (under a modal box, say).
      if (FCapture && e.buttons >= 0 && !(e.buttons & ButtonBit(FCaptureButton))) {
        TControl* target = FCapture;
        // The control gets the release it missed but no Click. A negative e.buttons skips this
        // check.
        FCapture = nullptr;
        const Point o = target->SurfaceOrigin();
        target->MouseUp(FCaptureButton, e.x - o.x, e.y - o.y);
        break;
      }
      if (FCapture) {
        const Point o = FCapture->SurfaceOrigin();
        FCapture->MouseMove(e.x - o.x, e.y - o.y);
      }
      break;
    case K::MouseUp: {
      if (!FCapture || e.button != FCaptureButton) break;
      TControl* target = FCapture;
      // Cleared before the handler runs, so events handled inside MouseUp find no capture left
      // over from this press.
      FCapture = nullptr;
      const Point o = target->SurfaceOrigin();
      target->MouseUp(e.button, e.x - o.x, e.y - o.y);
      // Dragging off the control before letting go cancels the click.
      if (e.button == TMouseButton::mbLeft && ControlAt({e.x, e.y}) == target) target->Click();
      break;
    }
    case K::Wheel:
      // The wheel is offered to the control under the pointer and then to its parents, until one
      // returns true.
      for (TControl* c = ControlAt({e.x, e.y}); c; c = c->Parent())
        if (c->MouseWheel(e.wheelDelta)) break;
      break;
    case K::Close:
      if (Application) Application->Terminate();
      break;
    case K::KeyDown:
      if (e.key != TKey::Other && OnKeyDown) OnKeyDown(this, e.key, e.repeat);
      break;
    case K::KeyUp:
      break;
    case K::FocusIn:
    case K::FocusOut: {
      const bool focused = e.kind == K::FocusIn;
      // A repeated focus event changes nothing. The note below must precede the assignment, since
      // it stores the old FFocused.
      if (focused == FFocused) break;
      AccNotify(focused ? TAccChange::acFocusIn : TAccChange::acFocusOut);
      FFocused = focused;
      break;
    }
  }
}

TControl* TForm::AccFocus() const { return FFocused ? const_cast<TForm*>(this) : nullptr; }

void TForm::SetAccListener(TAccListener* listener) {
  // The difference is 1 when a listener is added, -1 when it is removed and 0 when one replaces
  // another, so FListening counts forms with a listener. Notes meant for the former listener are
  // dropped.
  FListening += (listener != nullptr) - (FAccListener != nullptr);
  FAccListener = listener;
  FAccPending.clear();
  FAccGone.clear();
}

namespace {

// What a change is about: changes about the same thing cancel or repeat each other, so each control
// notes one of each and its flush tells whether it ends changed.
enum class Aspect { Visibility, Focus, Value, Name, Bounds };

Aspect AspectOf(TAccChange change) {
  switch (change) {
    case TAccChange::acShown:
    case TAccChange::acHidden:
    case TAccChange::acChildren: return Aspect::Visibility;
    case TAccChange::acFocusIn:
    case TAccChange::acFocusOut: return Aspect::Focus;
    case TAccChange::acValue:
    case TAccChange::acScrolled: return Aspect::Value;
    case TAccChange::acName: return Aspect::Name;
    case TAccChange::acBounds: return Aspect::Bounds;
  }
  return Aspect::Name;
}

}  // namespace

// Must be called before the change, since it copies the current state. The first note for a
// control and aspect wins because it holds the oldest state: hiding and showing a control in one
// turn leaves one note with visible true, and the flush finds nothing to tell.
void TForm::NoteAccChange(TControl& control, TAccChange change) {
  const Aspect aspect = AspectOf(change);
  // A container that is not exposed still changes what its parent holds when it shows or hides.
  if (!control.AccExposed() && aspect != Aspect::Visibility) return;
  for (const AccPending& p : FAccPending)
    if (p.control == control.AccId() && AspectOf(p.change) == aspect) return;
  FAccPending.push_back({control.AccId(), change, control.AccName(), control.AccValue(), control.Visible(), FFocused, control.AccRect()});
  if (change != TAccChange::acName) return;
  // A panel named after a control inside it changes name with it.
  if (TControl* parent = control.AccParent(); parent && parent->AccNameFrom() == &control) NoteAccChange(*parent, change);
}

void TForm::ControlGoing(TControl& control) {
  if (FCapture == &control) FCapture = nullptr;
  if (!FAccListener) return;
  // Whether it stood in the tree as the turn began: its own visibility then, if this turn changed it.
  const auto noted = std::find_if(FAccPending.begin(), FAccPending.end(), [&](const AccPending& p) {
    return p.control == control.AccId() && AspectOf(p.change) == Aspect::Visibility;
  });
  // A control hidden and destroyed in one turn still counts as visible here, so its going is told;
  // one shown and destroyed in the same turn was never seen and is left out.
  const bool visible = noted != FAccPending.end() ? noted->visible : control.Visible();
  std::erase_if(FAccPending, [&](const AccPending& p) { return p.control == control.AccId(); });
  TControl* parent = control.AccParent();
  if (!visible || !parent || !parent->Showing()) return;
  // A container that is not exposed takes the exposed controls that stood in its place with it.
  const std::vector<TControl*> going = control.AccExposed() ? std::vector<TControl*>{&control} : control.AccChildren();
  const std::vector<TControl*> siblings = parent->AccChildren();
  for (const TControl* c : going) {
    const auto at = std::find(siblings.begin(), siblings.end(), c);
    // The index is the place among the parent's accessible children before the removal, or -1 when
    // the control is not among them.
    FAccGone.push_back({c->AccId(), parent->AccId(), at == siblings.end() ? -1 : int(at - siblings.begin())});
  }
}

void TForm::FlushAccChanges() {
  if (FAccPending.empty() && FAccGone.empty()) return;
  // The lists are emptied before the listener is called, so changes noted during its callbacks
  // wait for the next flush instead of disturbing these loops.
  const std::vector<AccPending> pending = std::move(FAccPending);
  const std::vector<AccGone> gone = std::move(FAccGone);
  FAccPending.clear();
  FAccGone.clear();
  if (!FAccListener) return;
  for (const AccGone& g : gone)
    if (TControl* parent = TAccRegistry::FindIn(g.parent, *this)) FAccListener->AccGone(*parent, g.control, g.index);
  // What changed inside a panel that has just been shown comes with it, untold.
  std::vector<const TControl*> shown;
  // A separate pass, because a child's note may stand in the list before that of the panel shown
  // around it.
  for (const AccPending& p : pending) {
    const TControl* c = TAccRegistry::Find(p.control);
    if (c && AspectOf(p.change) == Aspect::Visibility && !p.visible && c->Visible()) shown.push_back(c);
  }
  const auto insideShown = [&](const TControl& c) {
    // The walk starts at the control itself, so a name or value change of the control just shown
    // is left out too.
    for (const TControl* a = &c; a; a = a->Parent())
      if (std::find(shown.begin(), shown.end(), a) != shown.end()) return true;
    return false;
  };
  for (const AccPending& p : pending) {
    TControl* control = TAccRegistry::Find(p.control);
    if (!control) continue;  // destroyed since, with its parent: a gone control was told above
    TControl& c = *control;
    const Aspect aspect = AspectOf(p.change);
    if ((aspect == Aspect::Name || aspect == Aspect::Value) && insideShown(c)) continue;
    switch (aspect) {
      case Aspect::Visibility:
        if (c.Visible() == p.visible) break;
        // The direction comes from the current state, not from the noted change. A container that
        // is not exposed is reported only through its accessible parent's children.
        if (c.AccExposed()) FAccListener->AccChanged(c, c.Visible() ? TAccChange::acShown : TAccChange::acHidden);
        if (TControl* parent = c.AccParent()) FAccListener->AccChanged(*parent, TAccChange::acChildren);
        break;
      case Aspect::Focus:
        if (FFocused != p.focused) FAccListener->AccChanged(c, FFocused ? TAccChange::acFocusIn : TAccChange::acFocusOut);
        break;
      case Aspect::Value:
        if (!c.Showing() || c.AccValue() == p.value) break;
        FAccListener->AccChanged(c, TAccChange::acValue);
        if (p.change == TAccChange::acScrolled) FAccListener->AccChanged(c, TAccChange::acScrolled);
        break;
      case Aspect::Name:
        if (c.Showing() && c.AccName() != p.name) FAccListener->AccChanged(c, p.change);
        break;
      case Aspect::Bounds:
        if (c.AccRect() != p.rect) FAccListener->AccChanged(c, p.change);
        break;
    }
  }
}
