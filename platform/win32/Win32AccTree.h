#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "gfx/Rect.h"
#include "ui/Accessible.h"

class TControl;
class TForm;

// What the window's accessible objects stand on: the form's tree, the window and its scale. Each
// object names its control by an id, which every call resolves through the live tree, so that an
// object a client still holds after its control was hidden, or after the window went, answers an
// error and never reaches a control that is not there. Ids are handed out on first sight and never
// reused; a change event names a control by the negative of its id (the root by CHILDID_SELF), which
// the root's accChild resolves, as clients do with AccessibleObjectFromEvent.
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

  long RootId() const { return 1; }
  long IdOf(TControl& control);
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

 private:
  bool InTree(const TControl* control) const;

  TForm* FForm;
  void* FWindow;
  int FScale;
  std::vector<TControl*> FById;  // id - 1 -> control
  std::unordered_map<const TControl*, long> FIds;
};
