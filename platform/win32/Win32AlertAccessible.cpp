/*
 * Presents a window to MSAA clients as an alert whose name is a given text. It wraps the standard
 * accessible object that the system makes for the window's client area, and answers the name and
 * role itself when the client asks about the object as a whole. The other IAccessible calls, and
 * name or role for a child, go to the standard object unchanged, results and errors included.
 * IUnknown and IDispatch are answered here, so reference counts and identity belong to the
 * wrapper.
 */
#include "platform/win32/Win32AlertAccessible.h"

#include <utility>

namespace {

// The type is tested before lVal, which has meaning only for VT_I4. A VARIANT of another type
// counts as not self and is left to the standard object to judge.
bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

}  // namespace

// Returns null when the system gives no standard object, so callers must check. The text must not
// be null, since get_accName follows the pointer without a test.
Win32AlertAccessible* Win32AlertAccessible::Create(HWND window, std::shared_ptr<const std::wstring> text) {
  IAccessible* standard = nullptr;
  if (FAILED(CreateStdAccessibleObject(window, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&standard))) ||
      !standard)
    return nullptr;
  // The reference that CreateStdAccessibleObject returned passes to the new object, so it is not
  // released here.
  return new Win32AlertAccessible(standard, std::move(text));
}

Win32AlertAccessible::Win32AlertAccessible(IAccessible* standard, std::shared_ptr<const std::wstring> text)
    : FStandard(standard), FText(std::move(text)) {}

// Gives back the one reference taken over at construction, which kept the standard object alive
// for as long as calls could be forwarded.
Win32AlertAccessible::~Win32AlertAccessible() { FStandard->Release(); }

HRESULT Win32AlertAccessible::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  // Other interfaces are refused rather than requested from the standard object: a pointer
  // obtained there would lead the client past this wrapper, to the standard name and role.
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IAccessible) {
    *object = static_cast<IAccessible*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG Win32AlertAccessible::AddRef() { return ++FRefs; }

ULONG Win32AlertAccessible::Release() {
  // As the object may delete itself on the next line, the value to return is held outside it.
  const ULONG left = --FRefs;
  if (left == 0) delete this;
  return left;
}

HRESULT Win32AlertAccessible::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}
HRESULT Win32AlertAccessible::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}
// These fail outright, like GetTypeInfo, so a client has to call the IAccessible methods directly
// instead of by name through IDispatch.
HRESULT Win32AlertAccessible::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
HRESULT Win32AlertAccessible::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return E_NOTIMPL;
}

HRESULT Win32AlertAccessible::get_accName(VARIANT child, BSTR* name) {
  if (!IsSelf(child)) return FStandard->get_accName(child, name);
  if (!name) return E_POINTER;
  *name = SysAllocStringLen(FText->data(), UINT(FText->size()));
  return *name ? S_OK : E_OUTOFMEMORY;
}

HRESULT Win32AlertAccessible::get_accRole(VARIANT child, VARIANT* role) {
  if (!IsSelf(child)) return FStandard->get_accRole(child, role);
  if (!role) return E_POINTER;
  // The VARIANT is set up before its fields are written, because what the caller passes in may be
  // uninitialised.
  VariantInit(role);
  role->vt = VT_I4;
  role->lVal = ROLE_SYSTEM_ALERT;
  return S_OK;
}

// From here on each call is passed straight through, null pointers included: checking arguments is
// left to the standard object.
HRESULT Win32AlertAccessible::get_accParent(IDispatch** parent) { return FStandard->get_accParent(parent); }
HRESULT Win32AlertAccessible::get_accChildCount(long* count) { return FStandard->get_accChildCount(count); }
// Children come from the standard object as they are, not wrapped, so the alert role and text
// apply to this object alone.
HRESULT Win32AlertAccessible::get_accChild(VARIANT child, IDispatch** object) {
  return FStandard->get_accChild(child, object);
}
HRESULT Win32AlertAccessible::get_accValue(VARIANT child, BSTR* value) { return FStandard->get_accValue(child, value); }
HRESULT Win32AlertAccessible::get_accDescription(VARIANT child, BSTR* description) {
  return FStandard->get_accDescription(child, description);
}
HRESULT Win32AlertAccessible::get_accState(VARIANT child, VARIANT* state) {
  return FStandard->get_accState(child, state);
}
HRESULT Win32AlertAccessible::get_accHelp(VARIANT child, BSTR* help) { return FStandard->get_accHelp(child, help); }
HRESULT Win32AlertAccessible::get_accHelpTopic(BSTR* file, VARIANT child, long* topic) {
  return FStandard->get_accHelpTopic(file, child, topic);
}
HRESULT Win32AlertAccessible::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
  return FStandard->get_accKeyboardShortcut(child, shortcut);
}
HRESULT Win32AlertAccessible::get_accFocus(VARIANT* focus) { return FStandard->get_accFocus(focus); }
HRESULT Win32AlertAccessible::get_accSelection(VARIANT* selection) { return FStandard->get_accSelection(selection); }
HRESULT Win32AlertAccessible::get_accDefaultAction(VARIANT child, BSTR* action) {
  return FStandard->get_accDefaultAction(child, action);
}
HRESULT Win32AlertAccessible::accSelect(long flags, VARIANT child) { return FStandard->accSelect(flags, child); }
HRESULT Win32AlertAccessible::accLocation(long* left, long* top, long* width, long* height, VARIANT child) {
  return FStandard->accLocation(left, top, width, height, child);
}
HRESULT Win32AlertAccessible::accNavigate(long direction, VARIANT start, VARIANT* end) {
  return FStandard->accNavigate(direction, start, end);
}
HRESULT Win32AlertAccessible::accHitTest(long x, long y, VARIANT* child) { return FStandard->accHitTest(x, y, child); }
HRESULT Win32AlertAccessible::accDoDefaultAction(VARIANT child) { return FStandard->accDoDefaultAction(child); }
// Setting a name goes to the standard object and does not change FText, so get_accName for the
// object itself still returns the alert's text.
HRESULT Win32AlertAccessible::put_accName(VARIANT child, BSTR name) { return FStandard->put_accName(child, name); }
HRESULT Win32AlertAccessible::put_accValue(VARIANT child, BSTR value) { return FStandard->put_accValue(child, value); }
