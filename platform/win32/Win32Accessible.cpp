/*
 * Answers each MSAA call for one control by looking it up afresh from its id. A property call
 * clears its output, passes the client's VARIANT through Target to get a live control, then reads
 * that control. Target builds on Self, and Self on Connected, so a lost window or destroyed
 * control is reported before a bad argument is. Controls go back to the client as new objects
 * sharing the same tree, each with a reference the client must release. Enumeration uses the same
 * object and keeps its place in FNext, the one thing besides the reference count that changes
 * after construction.
 */
#include "platform/win32/Win32Accessible.h"

#include <string>
#include <vector>

#include "platform/win32/Win32AccTree.h"
#include "ui/TForm.h"

namespace {

BSTR ToBstr(const std::string& utf8) {
  // MultiByteToWideChar fails on a zero length, so empty text is handled apart. It gives an empty
  // BSTR rather than null, because callers take null to mean out of memory.
  if (utf8.empty()) return SysAllocString(L"");
  // The first call measures, the second fills. The length is given explicitly, so the count has no
  // terminator in it; SysAllocStringLen adds one itself.
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  BSTR text = SysAllocStringLen(nullptr, UINT(length));
  if (text) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), text, length);
  return text;
}

long RoleOf(TAccRole role) {
  switch (role) {
    case TAccRole::arFrame: return ROLE_SYSTEM_CLIENT;
    case TAccRole::arGrouping: return ROLE_SYSTEM_GROUPING;
    case TAccRole::arStaticText: return ROLE_SYSTEM_STATICTEXT;
    case TAccRole::arProgressBar: return ROLE_SYSTEM_PROGRESSBAR;
    case TAccRole::arComboBox: return ROLE_SYSTEM_COMBOBOX;
    // A container of the drive panels: a pane, whose value is its scroll position. A screen
    // reader takes a scroll bar's children for its parts, not for content to read.
    case TAccRole::arScrollPane: return ROLE_SYSTEM_PANE;
  }
  return ROLE_SYSTEM_CLIENT;
}

// True also when both are the same control, so an object whose own control is hit or focused
// counts as containing it. A null control gives false.
bool Contains(const TControl* ancestor, const TControl* control) {
  for (const TControl* c = control; c; c = c->AccParent())
    if (c == ancestor) return true;
  return false;
}

}  // namespace

Win32Accessible::Win32Accessible(std::shared_ptr<Win32AccTree> tree, long id) : FTree(std::move(tree)), FId(id) {}

Win32Accessible* Win32Accessible::Create(const std::shared_ptr<Win32AccTree>& tree, TControl& control) {
  return new Win32Accessible(tree, tree->IdOf(control));
}

HRESULT Win32Accessible::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  // Both base interfaces carry an IUnknown of their own. COM compares objects by their IUnknown
  // pointer, so every request for it must get the same base, here IAccessible's.
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IAccessible)
    *object = static_cast<IAccessible*>(this);
  else if (riid == IID_IEnumVARIANT)
    *object = static_cast<IEnumVARIANT*>(this);
  else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG Win32Accessible::AddRef() { return ++FRefs; }

ULONG Win32Accessible::Release() {
  // The count is kept in a local because FRefs must not be read once the object may be deleted.
  const ULONG left = --FRefs;
  if (left == 0) delete this;
  return left;
}

HRESULT Win32Accessible::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  if (const HRESULT h = Connected(); FAILED(h)) return h;
  *count = 0;
  return S_OK;
}
HRESULT Win32Accessible::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  // The output is cleared before the connection is checked, so a failed call leaves no stray
  // pointer with the client.
  if (info) *info = nullptr;
  return ConnectedOr(E_NOTIMPL);
}
HRESULT Win32Accessible::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return ConnectedOr(E_NOTIMPL); }
HRESULT Win32Accessible::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return ConnectedOr(E_NOTIMPL);
}

HRESULT Win32Accessible::Connected() const {
  // The registry lookup here does not ask whether the control is in the form's tree. A hidden
  // control therefore still counts as connected, and it is Self that turns it down with
  // E_INVALIDARG.
  return FTree->Attached() && TAccRegistry::Find(TAccId(FId)) ? S_OK : CO_E_OBJNOTCONNECTED;
}

// For methods with a fixed answer: a lost connection takes precedence over that answer.
HRESULT Win32Accessible::ConnectedOr(HRESULT result) const {
  const HRESULT h = Connected();
  return FAILED(h) ? h : result;
}

HRESULT Win32Accessible::Self(TControl*& control) const {
  control = nullptr;
  if (const HRESULT h = Connected(); FAILED(h)) return h;
  control = FTree->Resolve(FId);
  return control ? S_OK : E_INVALIDARG;
}

// Self runs first even when the VARIANT names another control, so an object whose own control is
// hidden cannot be used to reach the rest. With CHILDID_SELF, control already holds the right
// answer.
HRESULT Win32Accessible::Target(const VARIANT& child, TControl*& control) const {
  if (const HRESULT h = Self(control); FAILED(h)) return h;
  if (child.vt != VT_I4) return E_INVALIDARG;
  const long n = child.lVal;
  if (n == CHILDID_SELF) return S_OK;
  if (n > 0) {
    const std::vector<TControl*> children = control->AccChildren();
    // Child numbers start at 1: of three children, 1 gives children[0], 3 gives children[2], and 4
    // gives null and so E_INVALIDARG.
    control = n <= long(children.size()) ? children[std::size_t(n - 1)] : nullptr;
  } else {
    // An event's -7 becomes a lookup of id 7 in the whole form, not just below this object.
    // LONG_MIN is refused first because its negation does not fit in a long.
    control = n == LONG_MIN ? nullptr : FTree->Resolve(-n);
  }
  return control ? S_OK : E_INVALIDARG;
}

IDispatch* Win32Accessible::ObjectFor(TControl& control) const {
  // IDispatch is reached through IAccessible. The new object's first reference passes to whoever
  // receives the pointer.
  return static_cast<IAccessible*>(Create(FTree, control));
}

// MSAA wants the object itself named by CHILDID_SELF, not by a second object for the same control.
// A null control leaves VT_EMPTY.
void Win32Accessible::Answer(TControl* control, VARIANT* out) const {
  VariantInit(out);
  if (!control) return;
  if (FTree->IdOf(*control) == FId) {
    out->vt = VT_I4;
    out->lVal = CHILDID_SELF;
  } else {
    out->vt = VT_DISPATCH;
    out->pdispVal = ObjectFor(*control);
  }
}

HRESULT Win32Accessible::get_accParent(IDispatch** parent) {
  if (!parent) return E_POINTER;
  *parent = nullptr;
  TControl* self = nullptr;
  if (const HRESULT h = Self(self); FAILED(h)) return h;
  // A control without a parent is the root, and falls through to the window's standard object
  // below.
  if (TControl* up = self->AccParent()) {
    *parent = ObjectFor(*up);
    return S_OK;
  }
  // The client area's parent is the window, as the system describes it.
  return CreateStdAccessibleObject(static_cast<HWND>(FTree->Window()), OBJID_WINDOW, IID_IDispatch,
                                   reinterpret_cast<void**>(parent));
}

HRESULT Win32Accessible::get_accChildCount(long* count) {
  if (!count) return E_POINTER;
  *count = 0;
  TControl* self = nullptr;
  if (const HRESULT h = Self(self); FAILED(h)) return h;
  *count = long(self->AccChildren().size());
  return S_OK;
}

HRESULT Win32Accessible::get_accChild(VARIANT child, IDispatch** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  TControl* c = nullptr;
  if (const HRESULT h = Target(child, c); FAILED(h)) return h;
  // Target accepts CHILDID_SELF, but an object is not its own child. lVal can be read here because
  // Target has already insisted on VT_I4.
  if (child.lVal == CHILDID_SELF) return E_INVALIDARG;
  *object = ObjectFor(*c);
  return S_OK;
}

HRESULT Win32Accessible::get_accName(VARIANT child, BSTR* name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  TControl* c = nullptr;
  if (const HRESULT h = Target(child, c); FAILED(h)) return h;
  *name = ToBstr(c->AccName());
  return *name ? S_OK : E_OUTOFMEMORY;
}

HRESULT Win32Accessible::get_accValue(VARIANT child, BSTR* value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  TControl* c = nullptr;
  if (const HRESULT h = Target(child, c); FAILED(h)) return h;
  std::string text;
  // Three cases: a control with a value gives its percentage, a combo box without one gives its
  // name, and others have no value, which is S_FALSE with a null string. A value of 69 reads "69%"
  // on a progress bar and "69" elsewhere.
  if (const std::optional<TAccValue> v = c->AccValue()) {
    // Windows' own progress bars read "69%"; a scroll position is a plain number out of 100.
    text = std::to_string(v->Percent());
    if (c->AccRole() == TAccRole::arProgressBar) text += '%';
  } else if (c->AccRole() == TAccRole::arComboBox) {
    text = c->AccName();  // a combo box's value is the entry it shows
  } else {
    return S_FALSE;
  }
  *value = ToBstr(text);
  return *value ? S_OK : E_OUTOFMEMORY;
}

HRESULT Win32Accessible::get_accDescription(VARIANT child, BSTR* description) {
  if (!description) return E_POINTER;
  *description = nullptr;
  TControl* c = nullptr;
  // Target is called just for its errors: a bad child must fail, while a good one gets S_FALSE,
  // meaning there is no description.
  if (const HRESULT h = Target(child, c); FAILED(h)) return h;
  return S_FALSE;
}

HRESULT Win32Accessible::get_accRole(VARIANT child, VARIANT* role) {
  if (!role) return E_POINTER;
  VariantInit(role);
  TControl* c = nullptr;
  if (const HRESULT h = Target(child, c); FAILED(h)) return h;
  role->vt = VT_I4;
  role->lVal = RoleOf(c->AccRole());
  return S_OK;
}

HRESULT Win32Accessible::get_accState(VARIANT child, VARIANT* state) {
  if (!state) return E_POINTER;
  VariantInit(state);
  TControl* c = nullptr;
  if (const HRESULT h = Target(child, c); FAILED(h)) return h;
  const TAccStates s = c->AccStates();
  long bits = 0;
  if (!s.visible) bits |= STATE_SYSTEM_INVISIBLE;
  // Invisible and offscreen exclude each other: offscreen is for a control that is visible in
  // itself but not showing at present.
  if (s.visible && !s.showing) bits |= STATE_SYSTEM_OFFSCREEN;
  if (!s.enabled) bits |= STATE_SYSTEM_UNAVAILABLE;
  if (s.focusable) bits |= STATE_SYSTEM_FOCUSABLE;
  // The control's own flag is not enough. Focus also requires the window to have the keyboard
  // focus, so a form in the background reports no focused control.
  if (s.focused && FTree->Focus() == c) bits |= STATE_SYSTEM_FOCUSED;
  const TAccRole role = c->AccRole();
  if (role == TAccRole::arStaticText || role == TAccRole::arProgressBar) bits |= STATE_SYSTEM_READONLY;
  state->vt = VT_I4;
  state->lVal = bits;
  return S_OK;
}

HRESULT Win32Accessible::get_accHelp(VARIANT child, BSTR* help) {
  if (!help) return E_POINTER;
  *help = nullptr;
  TControl* c = nullptr;
  if (const HRESULT h = Target(child, c); FAILED(h)) return h;
  return S_FALSE;
}

HRESULT Win32Accessible::get_accHelpTopic(BSTR* file, VARIANT child, long* topic) {
  if (!file || !topic) return E_POINTER;
  *file = nullptr;
  *topic = -1;
  TControl* c = nullptr;
  if (const HRESULT h = Target(child, c); FAILED(h)) return h;
  return S_FALSE;
}

HRESULT Win32Accessible::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
  if (!shortcut) return E_POINTER;
  *shortcut = nullptr;
  TControl* c = nullptr;
  if (const HRESULT h = Target(child, c); FAILED(h)) return h;
  return S_FALSE;
}

HRESULT Win32Accessible::get_accFocus(VARIANT* focus) {
  if (!focus) return E_POINTER;
  VariantInit(focus);
  TControl* self = nullptr;
  if (const HRESULT h = Self(self); FAILED(h)) return h;
  TControl* f = FTree->Focus();
  // Focus elsewhere in the form is not this object's to report; the root, which contains every
  // control in its tree, does report it.
  if (!f || !Contains(self, f)) return S_FALSE;
  Answer(f, focus);
  return S_OK;
}

HRESULT Win32Accessible::get_accSelection(VARIANT* selection) {
  if (!selection) return E_POINTER;
  VariantInit(selection);
  TControl* self = nullptr;
  if (const HRESULT h = Self(self); FAILED(h)) return h;
  return S_FALSE;
}

HRESULT Win32Accessible::get_accDefaultAction(VARIANT child, BSTR* action) {
  if (!action) return E_POINTER;
  *action = nullptr;
  TControl* c = nullptr;
  if (const HRESULT h = Target(child, c); FAILED(h)) return h;
  return S_FALSE;
}

HRESULT Win32Accessible::accSelect(long, VARIANT child) {
  TControl* c = nullptr;
  if (const HRESULT h = Target(child, c); FAILED(h)) return h;
  // The child is checked first, so a bad one gets its own error; for a good one the answer is that
  // selecting is not supported.
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT Win32Accessible::accLocation(long* left, long* top, long* width, long* height, VARIANT child) {
  // All four pointers are required, since all are written at once, to zero, before anything can
  // fail.
  if (!left || !top || !width || !height) return E_POINTER;
  *left = *top = *width = *height = 0;
  TControl* c = nullptr;
  if (const HRESULT h = Target(child, c); FAILED(h)) return h;
  const Rect r = FTree->ScreenRect(*c);
  *left = r.left;
  *top = r.top;
  *width = r.width();
  *height = r.height();
  return S_OK;
}

// Finds the neighbour of the start control, which may be this object's own or any that Target
// accepts. A direction that leads nowhere gives S_FALSE with an empty VARIANT; an unknown one
// gives E_INVALIDARG.
HRESULT Win32Accessible::accNavigate(long direction, VARIANT start, VARIANT* end) {
  if (!end) return E_POINTER;
  VariantInit(end);
  TControl* from = nullptr;
  if (const HRESULT h = Target(start, from); FAILED(h)) return h;
  TControl* to = nullptr;
  switch (direction) {
    case NAVDIR_FIRSTCHILD:
    case NAVDIR_LASTCHILD: {
      const std::vector<TControl*> children = from->AccChildren();
      if (!children.empty()) to = direction == NAVDIR_FIRSTCHILD ? children.front() : children.back();
      break;
    }
    case NAVDIR_NEXT:
    case NAVDIR_PREVIOUS:
    case NAVDIR_DOWN:  // the tree reads top to bottom, one column: below is next, above previous
    case NAVDIR_UP: {
      TControl* parent = from->AccParent();
      // The root has no siblings here, so moving on from it ends in S_FALSE.
      if (!parent) break;
      const std::vector<TControl*> siblings = parent->AccChildren();
      for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i] != from) continue;
        const bool forward = direction == NAVDIR_NEXT || direction == NAVDIR_DOWN;
        // The bounds tests stop at the ends instead of wrapping. With three siblings and from at
        // index 1, next is index 2 and previous index 0; from index 2, next leaves to null.
        if (forward && i + 1 < siblings.size()) to = siblings[i + 1];
        if (!forward && i > 0) to = siblings[i - 1];
      }
      break;
    }
    case NAVDIR_LEFT:
    case NAVDIR_RIGHT: break;
    default: return E_INVALIDARG;
  }
  if (!to) return S_FALSE;
  end->vt = VT_DISPATCH;
  end->pdispVal = ObjectFor(*to);
  return S_OK;
}

HRESULT Win32Accessible::accHitTest(long x, long y, VARIANT* child) {
  if (!child) return E_POINTER;
  VariantInit(child);
  TControl* self = nullptr;
  if (const HRESULT h = Self(self); FAILED(h)) return h;
  // The search covers the whole form, so the result is kept only when it is this object's control
  // or lies beneath it.
  TControl* hit = FTree->HitTest(int(x), int(y));
  if (!hit || !Contains(self, hit)) return S_FALSE;
  Answer(hit, child);
  return S_OK;
}

HRESULT Win32Accessible::accDoDefaultAction(VARIANT child) {
  TControl* c = nullptr;
  if (const HRESULT h = Target(child, c); FAILED(h)) return h;
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT Win32Accessible::put_accName(VARIANT, BSTR) { return ConnectedOr(E_NOTIMPL); }
HRESULT Win32Accessible::put_accValue(VARIANT, BSTR) { return ConnectedOr(E_NOTIMPL); }

HRESULT Win32Accessible::Next(ULONG count, VARIANT* items, ULONG* fetched) {
  if (fetched) *fetched = 0;
  // A caller asking for more than one item must pass fetched, or it could not tell how many of
  // them were filled in.
  if (!items || (count > 1 && !fetched)) return E_INVALIDARG;
  TControl* self = nullptr;
  if (const HRESULT h = Self(self); FAILED(h)) return h;
  const std::vector<TControl*> children = self->AccChildren();
  ULONG given = 0;
  // With three children and count 2, the first call gives two and S_OK, the second gives one and
  // S_FALSE. FNext moves along with given, so the next call resumes after the last item handed
  // out.
  for (; given < count && FNext < children.size(); ++given, ++FNext) {
    VariantInit(&items[given]);
    items[given].vt = VT_DISPATCH;
    items[given].pdispVal = ObjectFor(*children[FNext]);
  }
  if (fetched) *fetched = given;
  return given == count ? S_OK : S_FALSE;
}

HRESULT Win32Accessible::Skip(ULONG count) {
  TControl* self = nullptr;
  if (const HRESULT h = Self(self); FAILED(h)) return h;
  const ULONG size = ULONG(self->AccChildren().size());
  // The child list is read anew on each call and may have shrunk below FNext; the test keeps the
  // unsigned subtraction from wrapping round.
  const ULONG left = FNext < size ? size - FNext : 0;
  // Moves to the end at most: with five children and FNext at 3, Skip(4) stops at 5 and returns
  // S_FALSE, while Skip(2) also reaches 5 but returns S_OK.
  FNext += count < left ? count : left;
  return count <= left ? S_OK : S_FALSE;
}

HRESULT Win32Accessible::Reset() {
  if (const HRESULT h = Connected(); FAILED(h)) return h;
  FNext = 0;
  return S_OK;
}

HRESULT Win32Accessible::Clone(IEnumVARIANT** copy) {
  if (!copy) return E_POINTER;
  *copy = nullptr;
  if (const HRESULT h = Connected(); FAILED(h)) return h;
  auto* c = new Win32Accessible(FTree, FId);
  // The copy starts at the same place and from then on moves independently.
  c->FNext = FNext;
  *copy = c;
  return S_OK;
}
