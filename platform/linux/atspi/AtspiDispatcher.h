#pragma once
#include <dbus/dbus.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "gfx/Rect.h"
#include "platform/linux/atspi/AtspiObjects.h"

class DBusWriter;

// Where the client area lies on the screen, and the scale the window is shown at (120ths, the
// rule of gfx/ScaleRule.h), so that extents are the screen's pixels.
struct AtspiScreen {
  Point clientOrigin;
  int scale = 120;
};

// Answers the calls a screen reader makes on the accessible tree: Accessible, Application,
// Component, Value, Text, Cache and the properties, from the controls as they stand. Any call,
// however malformed, gets a reply or a D-Bus error.
class AtspiDispatcher {
 public:
  static constexpr std::string_view CachePath = "/org/a11y/atspi/cache";
  // The program's notice box, a child of the application beside the window while it is up.
  static constexpr std::string_view AlertPath = "/org/a11y/atspi/accessible/alert";

  explicit AtspiDispatcher(AtspiObjects& objects) : FObjects(objects) {}

  std::string busName;                                      // ours, on the accessibility bus
  std::string parentBus = "org.a11y.atspi.Registry";        // the desktop that holds the application
  std::string parentPath = std::string(AtspiObjects::RootPath);
  int appId = 0;                                            // set by the registry
  bool active = false;                                      // the window has the focus
  std::function<AtspiScreen()> Screen = [] { return AtspiScreen{}; };
  std::optional<std::string> alert;  // the notice box's text while it is up

  // The reply or error for a method call (the caller unrefs it); null for any other message.
  DBusMessage* Answer(DBusMessage* call);

  // The (so) of a control in signals and replies; the application for null.
  void WriteReference(DBusWriter& w, const TControl* control);
  std::string PathOf(const TControl* control);
  // A control's rectangle in the given AT-SPI coordinates (0 screen, 1 window, 2 parent).
  Rect Extents(const TControl& control, unsigned coordType);

 private:
  struct Target;
  DBusMessage* AnswerProperties(DBusMessage* call, const Target& t, std::string_view member);
  bool WriteProperty(const Target& t, std::string_view iface, std::string_view name, DBusWriter& w);
  DBusMessage* AnswerAccessible(DBusMessage* call, const Target& t, std::string_view member);
  DBusMessage* AnswerAlert(DBusMessage* call, std::string_view member);
  DBusMessage* AnswerComponent(DBusMessage* call, TControl& c, std::string_view member);
  DBusMessage* AnswerText(DBusMessage* call, TControl& c, std::string_view member);
  bool Implements(const Target& t, std::string_view iface) const;

  AtspiObjects& FObjects;
};
