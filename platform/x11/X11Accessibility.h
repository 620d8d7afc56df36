#pragma once
#include <string>

#include "platform/linux/atspi/AtspiBridge.h"

struct X11State;
class TForm;

// The X11 side of the accessible tree: the accessibility bus the screen announces, where the
// window lies on the screen and at what scale, and the keys on their way through the screen reader.
class X11Accessibility {
 public:
  X11Accessibility(X11State& s, TForm& form);

  PollSource& Source() { return FBridge; }
  // Starts looking for the accessibility bus once the first frame is out.
  void StartAfterFirstFrame();
  // Sees each event the window gets; true when it took the event (a key now asked about).
  bool Filter(const WindowEvent& e);
  void ForgetForm() { FBridge.ForgetForm(); }
  void SetAlert(const std::optional<std::string>& text) { FBridge.SetAlert(text); }

 private:
  std::string ScreenBusAddress() const;

  X11State& S;
  AtspiBridge FBridge;
};
