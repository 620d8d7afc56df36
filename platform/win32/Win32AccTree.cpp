/*
 * Links the form's controls to the window on the screen, for the accessible objects and for
 * WinEvents. Queries go inwards: an id or a screen point is turned into a control, with device
 * pixels scaled to the form's design units. Changes go outwards: the form calls this listener,
 * which raises an event naming the control by its negated id. Detach clears the form and window
 * pointers, and most methods test one of them first; ScreenRect does not, so its caller must have
 * found the tree attached.
 */
#include "platform/win32/Win32AccTree.h"

#include "gfx/ScaleRule.h"
#include "platform/win32/Win32Headers.h"
#include "ui/TForm.h"

Win32AccTree::Win32AccTree(TForm& form, void* window, int scale) : FForm(&form), FWindow(window), FScale(scale) {
  form.SetAccListener(this);
}

Win32AccTree::~Win32AccTree() { Detach(false); }

void Win32AccTree::Detach(bool formAlive) {
  // Without formAlive the form pointer may dangle, so it is dropped and not followed. A second
  // Detach finds FForm null and does nothing more.
  if (FForm && formAlive) FForm->SetAccListener(nullptr);
  FForm = nullptr;
  FWindow = nullptr;
}

TControl* Win32AccTree::Resolve(long id) const {
  if (!FForm || id < 1) return nullptr;
  return TAccRegistry::FindIn(TAccId(id), *FForm);
}

Rect Win32AccTree::ScreenRect(const TControl& control) const {
  POINT origin{0, 0};
  ClientToScreen(static_cast<HWND>(FWindow), &origin);
  // Scale first, then move: the origin is already in screen pixels and must not be scaled.
  return ToDevice(control.AccRect(), FScale).translated(origin.x, origin.y);
}

TControl* Win32AccTree::HitTest(int screenX, int screenY) const {
  if (!FForm) return nullptr;
  POINT p{screenX, screenY};
  ScreenToClient(static_cast<HWND>(FWindow), &p);
  RECT client{};
  GetClientRect(static_cast<HWND>(FWindow), &client);
  // The right and bottom edges are exclusive: in a client area 300 wide, x runs from 0 to 299.
  if (p.x < 0 || p.y < 0 || p.x >= client.right || p.y >= client.bottom) return nullptr;
  return FForm->AccHitTest({ToDesign(int(p.x), FScale), ToDesign(int(p.y), FScale)});
}

TControl* Win32AccTree::Focus() const {
  if (!FForm || GetFocus() != static_cast<HWND>(FWindow)) return nullptr;
  return FForm->AccFocus();
}

void Win32AccTree::AccChanged(TControl& control, TAccChange change) {
  if (!FWindow) return;
  const HWND window = static_cast<HWND>(FWindow);
  // A control with id 7 is named -7, which keeps it apart from child numbers, which are positive.
  const long child = &control == FForm ? CHILDID_SELF : -IdOf(control);
  const auto raise = [&](DWORD event, long who) { NotifyWinEvent(event, window, OBJID_CLIENT, who); };
  // A panel shown or hidden changes its parent's children too.
  const auto reorderParent = [&] {
    TControl* parent = control.AccParent();
    raise(EVENT_OBJECT_REORDER, !parent || parent == FForm ? CHILDID_SELF : -IdOf(*parent));
  };
  switch (change) {
    case TAccChange::acName: return raise(EVENT_OBJECT_NAMECHANGE, child);
    case TAccChange::acValue: return raise(EVENT_OBJECT_VALUECHANGE, child);
    case TAccChange::acShown: raise(EVENT_OBJECT_SHOW, child); return reorderParent();
    case TAccChange::acHidden: raise(EVENT_OBJECT_HIDE, child); return reorderParent();
    case TAccChange::acChildren: return raise(EVENT_OBJECT_REORDER, child);
    case TAccChange::acBounds: return raise(EVENT_OBJECT_LOCATIONCHANGE, child);
    case TAccChange::acScrolled:
      // The scroll pane's value is its position; what it holds moved on the screen.
      raise(EVENT_OBJECT_VALUECHANGE, child);
      return raise(EVENT_OBJECT_LOCATIONCHANGE, child);
    case TAccChange::acFocusIn: return raise(EVENT_OBJECT_FOCUS, child);
    case TAccChange::acFocusOut: return;  // the next focus event says where it went
  }
}

void Win32AccTree::AccGone(TControl& parent, TAccId id, int) {
  if (!FWindow) return;
  const HWND window = static_cast<HWND>(FWindow);
  // The control is passed by id alone, so the event is built from that; the parent's reorder
  // follows once the loss is announced.
  NotifyWinEvent(EVENT_OBJECT_DESTROY, window, OBJID_CLIENT, -long(id));
  NotifyWinEvent(EVENT_OBJECT_REORDER, window, OBJID_CLIENT, &parent == FForm ? CHILDID_SELF : -IdOf(parent));
}
