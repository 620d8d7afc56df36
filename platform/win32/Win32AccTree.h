#pragma once
#include "gfx/Rect.h"
#include "ui/Accessible.h"
#include "ui/TControl.h"

class TControl;
class TForm;

// What the window's accessible objects stand on: the form's tree, the window and its scale. Each
// object names its control by its id in the registry (ui/TAccRegistry.h), which every call resolves
// first, so that an object a client still holds after its control was hidden, destroyed, or after
// the window went, answers an error and never reaches a control that is not there. A change event
// names a control by the negative of its id (the root by CHILDID_SELF), which the root's accChild
// resolves, as clients do with AccessibleObjectFromEvent.
class Win32AccTree final : public TAccListener {
 public:
  Win32AccTree(TForm& form, void* window, int scale);
  ~Win32AccTree() override;
  Win32AccTree(const Win32AccTree&) = delete;
  Win32AccTree& operator=(const Win32AccTree&) = delete;

  // The form or the window goes: every object answers CO_E_OBJNOTCONNECTED from now on. The form
  // is told to stop telling changes when it is still there (formAlive).
  void Detach(bool formAlive);
  bool Attached() const { return FForm != nullptr; }
  void SetScale(int scale) { FScale = scale; }

  static long IdOf(const TControl& control) { return long(control.AccId()); }
  // The control with this id while it is in the tree (exposed and not hidden); null otherwise.
  TControl* Resolve(long id) const;
  TForm* Form() const { return FForm; }
  void* Window() const { return FWindow; }

  // The control's rectangle on the screen, in the screen's pixels.
  Rect ScreenRect(const TControl& control) const;
  // The deepest control shown at a point of the screen; null outside the client area.
  TControl* HitTest(int screenX, int screenY) const;
  // What has the keyboard focus, when the window has it; null otherwise.
  TControl* Focus() const;

  void AccChanged(TControl& control, TAccChange change) override;
  void AccGone(TControl& parent, TAccId id, int index) override;

 private:
  TForm* FForm;
  void* FWindow;
  int FScale;
};
