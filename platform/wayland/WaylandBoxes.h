#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ui/Notice.h"

struct WaylandState;
struct WaylandEvent;
class WaylandBox;

// Shows the error box, a toplevel whose parent is the main window, and returns when the user has
// answered it. Meanwhile the main window's clicks and keys are dropped, and its resizes, focus
// changes and close requests wait in s.deferred.
void ShowWaylandErrorBox(WaylandState& s, std::string_view title, std::string_view message);

// The program's own notice box, where the desktop shows no notifications: a toplevel of its own,
// not modal. It holds one notice at a time: a newer one replaces it. It closes on its OK button,
// the compositor's close, or when its notice is withdrawn. Its events come through the main
// window's wait.
class WaylandNoticeBox {
 public:
  explicit WaylandNoticeBox(WaylandState& s);
  ~WaylandNoticeBox();

  void Show(const TNotice& notice);
  // Closes the box when it shows this key's notice.
  void Withdraw(std::string_view key);
  void Handle(const WaylandEvent& e);
  bool Up() const { return FBox != nullptr; }
  // Its text as a screen reader reads it, on one line.
  const std::string& Text() const { return FText; }

  // A button beside OK was clicked: the notice shown and the button's action.
  std::function<void(const TNotice&, const std::string&)> OnAction;

  // Its text as a screen reader reads it, each time it changes; nothing once it has closed.
  std::function<void(const std::optional<std::string>&)> OnChange;

 private:
  void Close();

  WaylandState& S;
  std::unique_ptr<WaylandBox> FBox;
  std::string FKey;
  TNotice FNotice;
  std::string FText;
};
