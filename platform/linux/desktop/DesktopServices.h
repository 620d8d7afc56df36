#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/atspi/AtspiBridge.h"
#include "ui/Notice.h"

class DesktopNotifier;
class PollSource;
class SessionBus;
class TForm;

// The desktop's services that do not depend on the window system: the program's link to the
// session bus, the desktop's notifications over it, and the accessibility bridge. Each window
// backend owns one and supplies only what is its own: its notice box, for where no notification
// server answers, and how the accessible tree finds the window (AtspiBridge::Host).
class DesktopServices {
 public:
  explicit DesktopServices(std::function<void(const TNotice&)> noticeBox);
  ~DesktopServices();
  DesktopServices(const DesktopServices&) = delete;
  DesktopServices& operator=(const DesktopServices&) = delete;

  // Called once the window's first frame is out (the buses are looked for only then); again
  // does nothing.
  void StartAfterFirstFrame();
  // What the window's wait watches besides the window system.
  std::vector<PollSource*> Sources();

  // Serves `form`'s accessible tree as `host` places the window; null when the form goes away.
  void SetAccessibleRoot(TForm* form, AtspiBridge::Host host = {});
  // Sees each event the window gets; true when the bridge took it (a key now asked about).
  bool Filter(const WindowEvent& e);
  // The notice box's text for a screen reader while the box shows; nothing once it has closed.
  void SetAlert(const std::optional<std::string>& text);

  void Notify(const TNotice& notice);
  void Withdraw(std::string_view key);
  // Does what a button of the notice box beside OK names (DesktopNotifier::Act).
  void Act(const TNotice& notice, std::string_view action);

 private:
  std::unique_ptr<SessionBus> FSession;
  std::unique_ptr<DesktopNotifier> FNotifier;
  std::unique_ptr<AtspiBridge> FBridge;
  std::optional<std::string> FAlert;  // for a bridge made while the box shows
  bool FStarted = false;
};
