#pragma once
#include <atomic>
#include <memory>

#include "platform/win32/Win32Headers.h"

#include <ole2.h>
#include <oleacc.h>

class TControl;
class Win32AccTree;

// One control of the window as MSAA clients see it: IAccessible, and IEnumVARIANT over its
// children, on the same object as the system's own proxies do. It holds its control's id, never the
// control: every call finds the control in the live tree first. Properties are answered for
// CHILDID_SELF, for a child by its number (1 to accChildCount) and for any control by the negative
// id a change event named it by. A bad child or argument type gets E_INVALIDARG; a control that left
// the tree (hidden) E_INVALIDARG. Once its own control is destroyed, or the window went, every call
// but IUnknown's answers CO_E_OBJNOTCONNECTED.
class Win32Accessible final : public IAccessible, public IEnumVARIANT {
 public:
  Win32Accessible(std::shared_ptr<Win32AccTree> tree, long id);
  Win32Accessible(const Win32Accessible&) = delete;
  Win32Accessible& operator=(const Win32Accessible&) = delete;

  // A new object for the control, with one reference for the caller.
  static Win32Accessible* Create(const std::shared_ptr<Win32AccTree>& tree, TControl& control);

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // IDispatch: clients call IAccessible's methods directly; there is no type information.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override;
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override;
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override;
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override;
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override;
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override;
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

  // IEnumVARIANT: this object's children, as IDispatch.
  HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* items, ULONG* fetched) override;
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
  HRESULT STDMETHODCALLTYPE Reset() override;
  HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** copy) override;

 private:
  ~Win32Accessible() = default;

  // CO_E_OBJNOTCONNECTED once this object's control or the window is gone; S_OK otherwise.
  HRESULT Connected() const;
  HRESULT ConnectedOr(HRESULT result) const;
  // This object's control; E_INVALIDARG when it left the tree, or what Connected says.
  HRESULT Self(TControl*& control) const;
  // The control a VARIANT names, relative to this object.
  HRESULT Target(const VARIANT& child, TControl*& control) const;
  // `control` as VT_I4 CHILDID_SELF when it is this object's, else as a new object.
  void Answer(TControl* control, VARIANT* out) const;
  IDispatch* ObjectFor(TControl& control) const;

  std::atomic<ULONG> FRefs{1};
  std::shared_ptr<Win32AccTree> FTree;
  long FId;
  ULONG FNext = 0;  // the enumeration's place
};
