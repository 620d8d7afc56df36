#pragma once
#include <optional>
#include <string>

#include "platform/linux/atspi/AtspiBridge.h"

struct WaylandState;
class TForm;

// The Wayland side of the accessible tree. A Wayland client does not know where its window lies
// on the screen, so extents are the window's own, as Wayland toolkits give them; the accessibility
// bus is the one the session bus names.
class WaylandAccessibility {
 public:
  WaylandAccessibility(WaylandState& s, TForm& form);

  PollSource& Source() { return FBridge; }
  // Starts looking for the accessibility bus once the first frame is out.
  void StartAfterFirstFrame();
  // Sees each event the window gets; true when it took the event (a key now asked about).
  bool Filter(const WindowEvent& e);
  void ForgetForm() { FBridge.ForgetForm(); }
  void SetAlert(const std::optional<std::string>& text) { FBridge.SetAlert(text); }

 private:
  WaylandState& S;
  AtspiBridge FBridge;
};
