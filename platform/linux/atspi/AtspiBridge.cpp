/*
 * Makes a form visible to assistive technology over AT-SPI while the desktop has accessibility
 * switched on. The session bus tells the status; when it is on, the bridge finds the accessibility
 * bus, connects, and embeds itself in the registry. Once the registry has answered, the form's
 * changes go out as signals, while incoming calls go to the dispatcher. Handlers do not tear the
 * connection down themselves: they set FDropBus or FRetryAt, and Dispatch acts on these, so the
 * event loop has to keep calling Watch, TimeLeftMs and Dispatch.
 */
#include "platform/linux/atspi/AtspiBridge.h"

#include <cstdlib>
#include <cstring>

#include "platform/linux/bus/DBusLibrary.h"
#include "platform/linux/bus/DBusLink.h"
#include "platform/linux/bus/DBusWriter.h"
#include "ui/TForm.h"

namespace {

constexpr const char* A11yBusName = "org.a11y.Bus";
constexpr const char* A11yBusPath = "/org/a11y/bus";
constexpr const char* StatusIface = "org.a11y.Status";
constexpr const char* RegistryName = "org.a11y.atspi.Registry";
constexpr const char* ObjectEvents = "org.a11y.atspi.Event.Object";
constexpr const char* WindowEvents = "org.a11y.atspi.Event.Window";
constexpr const char* FocusEvents = "org.a11y.atspi.Event.Focus";

// The pause before another attempt, so that a bus that keeps refusing is not asked in a tight
// loop.
constexpr auto BusRetry = std::chrono::seconds(1);

// A call to a name that is not started for it: asking whether accessibility is on must not start
// the accessibility bus.
DBusMessage* CallNoStart(const char* name, const char* path, const char* iface, const char* member) {
  // The caller owns the message and must unref it after the call is sent.
  DBusMessage* m = DBus().message_new_method_call(name, path, iface, member);
  DBus().message_set_auto_start(m, FALSE);
  return m;
}

// False for an error reply and for null alike.
bool IsReturn(DBusMessage* reply) { return reply && DBus().message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN; }

}  // namespace

AtspiBridge::AtspiBridge(TForm& form, SessionBus& session, Host host)
    : FForm(&form),
      FHost(std::move(host)),
      FObjects(&form),
      FDispatcher(FObjects),
      FKeys([this](const WindowEvent& key) { FHost.deliverKey(key); }),
      FSessionBus(session) {
  // This callback and the key one hold `this`, so the bridge must stay at the same address while
  // they can run.
  FDispatcher.Screen = [this] { return FHost.screen(); };
}

AtspiBridge::~AtspiBridge() {
  FSessionBus.Remove(*this);
  // Flushed in the body, while FHost still exists, because keys are delivered through it.
  FKeys.Flush();
  if (FForm && FRegistered) FForm->SetAccListener(nullptr);
}

// For a form that is going away: the pointer is cleared first and the form is not called again, so
// its listener is not reset here. Leaving the session bus and dropping the retry keep the bridge
// from connecting anew.
void AtspiBridge::ForgetForm() {
  FForm = nullptr;
  FRegistered = false;
  FBus.reset();
  FSessionBus.Remove(*this);
  FSession = nullptr;
  FRetryAt.reset();
}

void AtspiBridge::Start() {
  // A second call must not add the bridge to the session bus again.
  if (FStarted) return;
  FStarted = true;
  FSessionBus.Add(*this);
}

void AtspiBridge::RetryIn(std::chrono::milliseconds delay) { FRetryAt = Clock::now() + delay; }

// The matches are requested before the status is asked, so that a change made just after the
// answer is still signalled.
void AtspiBridge::SessionUp(DBusLink& link) {
  FSession = &link;
  FSession->AddMatch("type='signal',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
                     "path='/org/a11y/bus',arg0='org.a11y.Status'");
  FSession->AddMatch("type='signal',sender='org.freedesktop.DBus',member='NameOwnerChanged',arg0='org.a11y.Bus'");
  AskStatus();
}

// Without the session bus the status is unknown and counts as off. The accessibility connection is
// only marked here; Dispatch drops it.
void AtspiBridge::SessionDown() {
  FSession = nullptr;
  FIsEnabled = FScreenReaderEnabled = false;
  FStatusOwner.clear();
  if (FBus) FDropBus = true;
}

void AtspiBridge::AskStatus() {
  DBusMessage* call = CallNoStart(A11yBusName, A11yBusPath, DBUS_INTERFACE_PROPERTIES, "GetAll");
  DBusWriter(call).String(StatusIface);
  FSession->Call(call, [this](DBusMessage* reply) {
    // Cleared before the reply is looked at, so an error or an unexpected signature reads as
    // switched off.
    FIsEnabled = FScreenReaderEnabled = false;
    FStatusOwner.clear();
    DBusMessageIter it;
    if (IsReturn(reply) && DBus().message_has_signature(reply, "a{sv}") && DBus().message_iter_init(reply, &it)) {
      // Signals carry the sender's unique name, not the well-known one, so this is what
      // SessionSignal compares with to know the real launcher.
      FStatusOwner = DBus().message_get_sender(reply) ? DBus().message_get_sender(reply) : "";
      ReadStatus(it);
    }
    FollowStatus();
  });
  DBus().message_unref(call);
}

// Takes an iterator standing on an a{sv} dictionary; both callers check the signature first.
// Properties that are not listed keep their value, since PropertiesChanged may name only one of
// the two.
void AtspiBridge::ReadStatus(DBusMessageIter& dictionary) {
  DBusMessageIter entries;
  DBus().message_iter_recurse(&dictionary, &entries);
  for (; DBus().message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY; DBus().message_iter_next(&entries)) {
    DBusMessageIter entry, value;
    DBus().message_iter_recurse(&entries, &entry);
    const char* name = nullptr;
    DBus().message_iter_get_basic(&entry, &name);
    DBus().message_iter_next(&entry);
    DBus().message_iter_recurse(&entry, &value);
    // message_iter_get_basic writes a value of the argument's own type, so anything but a boolean
    // must not reach `on`.
    if (DBus().message_iter_get_arg_type(&value) != DBUS_TYPE_BOOLEAN) continue;
    dbus_bool_t on = FALSE;
    DBus().message_iter_get_basic(&value, &on);
    if (std::strcmp(name, "IsEnabled") == 0) FIsEnabled = on;
    if (std::strcmp(name, "ScreenReaderEnabled") == 0) FScreenReaderEnabled = on;
  }
}

// Brings the connection in line with the two flags; either one is enough to want it. If the status
// goes off and on again before Dispatch runs, FDropBus is withdrawn and the existing connection
// stays.
void AtspiBridge::FollowStatus() {
  if (FIsEnabled || FScreenReaderEnabled) {
    FDropBus = false;
    if (!FBus) FindBus();
  } else if (FBus) {
    FDropBus = true;
  }
}

void AtspiBridge::SessionSignal(DBusMessage* m) {
  DBusMessageIter it;
  if (DBus().message_is_signal(m, DBUS_INTERFACE_PROPERTIES, "PropertiesChanged") &&
      DBus().message_has_signature(m, "sa{sv}as") && DBus().message_get_sender(m) &&
      FStatusOwner == DBus().message_get_sender(m)) {
    const char* iface = nullptr;
    // The signature check above guarantees the string, the dictionary and their order, so the
    // iterator steps need no checks.
    DBus().message_iter_init(m, &it);
    DBus().message_iter_get_basic(&it, &iface);
    if (std::strcmp(iface, StatusIface) != 0) return;
    DBus().message_iter_next(&it);
    ReadStatus(it);
    FollowStatus();
  } else if (DBus().message_is_signal(m, DBUS_INTERFACE_DBUS, "NameOwnerChanged") &&
             DBus().message_has_signature(m, "sss") && DBus().message_has_sender(m, DBUS_SERVICE_DBUS)) {
    const char *name = nullptr, *before = nullptr, *after = nullptr;
    DBus().message_get_args(m, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &before, DBUS_TYPE_STRING, &after,
                          DBUS_TYPE_INVALID);
    if (std::strcmp(name, A11yBusName) != 0) return;
    // An empty new owner means that the name was given up.
    if (*after) {
      AskStatus();  // the launcher (re)started: its setting and its bus are new
    } else {
      FIsEnabled = FScreenReaderEnabled = false;
      FStatusOwner.clear();
      FollowStatus();
    }
  }
}

// An address offered by the host is used at once; otherwise the launcher is asked and the bus is
// opened from the reply.
void AtspiBridge::FindBus() {
  if (!FSession) return;
  if (std::string address = FHost.screenBusAddress(); !address.empty()) {
    OpenBus(address);
    return;
  }
  DBusMessage* call = CallNoStart(A11yBusName, A11yBusPath, A11yBusName, "GetAddress");
  FSession->Call(call, [this](DBusMessage* reply) {
    const char* address = nullptr;
    // An empty address is handled like a failed call: tried again later.
    if (!IsReturn(reply) || !DBus().message_get_args(reply, nullptr, DBUS_TYPE_STRING, &address, DBUS_TYPE_INVALID) ||
        !*address) {
      RetryIn(BusRetry);
      return;
    }
    // The reply comes later: meanwhile accessibility may have been switched off, or another
    // attempt may have opened the bus.
    if (!FBus && (FIsEnabled || FScreenReaderEnabled)) OpenBus(address);
  });
  DBus().message_unref(call);
}

// A set FBus means only that a connection was begun. Registration follows in OnReady, and
// FRegistered tells when it is done.
void AtspiBridge::OpenBus(const std::string& address) {
  FBus = DBusLink::Open(address);
  if (!FBus) {
    RetryIn(BusRetry);
    return;
  }
  FBus->OnMessage = [this](DBusMessage* m) { OnBusMessage(m); };
  FBus->OnReady = [this] {
    // The unique name exists only once the connection is ready, and references sent to clients
    // need it.
    FDispatcher.busName = FBus->UniqueName();
    FBus->AddMatch("type='signal',sender='org.freedesktop.DBus',member='NameOwnerChanged',"
                   "arg0='org.a11y.atspi.Registry'");
    Embed();
  };
}

// Offers the application's root object to the registry, which answers with the object that becomes
// its parent. Only then is the form listened to, so no change events go out before registration.
void AtspiBridge::Embed() {
  DBusMessage* call =
      DBus().message_new_method_call(RegistryName, "/org/a11y/atspi/accessible/root", "org.a11y.atspi.Socket", "Embed");
  DBusWriter(call).Reference(FBus->UniqueName(), AtspiObjects::RootPath);
  // The call itself may start the registry, whose NameOwnerChanged then arrives before the reply;
  // this flag keeps OnBusMessage from embedding a second time.
  FEmbedding = true;
  FBus->Call(call, [this](DBusMessage* reply) {
    const char *bus = nullptr, *path = nullptr;
    DBusMessageIter it, ref;
    FEmbedding = false;
    if (!IsReturn(reply) || !DBus().message_has_signature(reply, "(so)")) {
      // Only marked, since this runs in a callback of the very link that would be destroyed.
      FDropBus = true;  // tried again after a pause
      return;
    }
    DBus().message_iter_init(reply, &it);
    DBus().message_iter_recurse(&it, &ref);
    DBus().message_iter_get_basic(&ref, &bus);
    DBus().message_iter_next(&ref);
    DBus().message_iter_get_basic(&ref, &path);
    // Lets OnBusMessage tell a new registry from a late notice about the one already joined.
    FRegistryOwner = DBus().message_get_sender(reply) ? DBus().message_get_sender(reply) : "";
    FDispatcher.parentBus = bus;
    FDispatcher.parentPath = path;
    FRegistered = true;
    if (FForm) FForm->SetAccListener(this);
  });
  DBus().message_unref(call);
}

void AtspiBridge::OnBusMessage(DBusMessage* m) {
  if (DBus().message_is_signal(m, DBUS_INTERFACE_DBUS, "NameOwnerChanged")) {
    const char *name = nullptr, *before = nullptr, *after = nullptr;
    if (DBus().message_has_sender(m, DBUS_SERVICE_DBUS) &&
        DBus().message_get_args(m, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &before, DBUS_TYPE_STRING,
                              &after, DBUS_TYPE_INVALID) &&
        std::strcmp(name, RegistryName) == 0 && *after && !FEmbedding && FRegistryOwner != after)
      Embed();  // a new registry knows nothing of us
    return;
  }
  // The reply is ours to unref whether or not it is sent; a caller that set the no-reply flag gets
  // none.
  DBusMessage* reply = FDispatcher.Answer(m);
  if (!reply) return;
  if (!DBus().message_get_no_reply(m)) FBus->Send(reply);
  DBus().message_unref(reply);
}

// Returns to the unconnected state, from which FindBus can start over. FKeys is flushed while the
// link still exists. The status flags stay, because Dispatch uses them to decide on a new attempt.
void AtspiBridge::DropBus() {
  FKeys.Flush();
  FBus.reset();
  FEmbedding = false;
  FRegistryOwner.clear();
  FDropBus = false;
  if (FRegistered && FForm) FForm->SetAccListener(nullptr);
  FRegistered = false;
}

void AtspiBridge::Watch(std::vector<pollfd>& fds) const {
  if (FBus) FBus->Watch(fds);
}

// The shortest of the waits, or -1 when nothing is timed. With 300 ms left on the bus and 120 ms
// to the retry it gives 120.
int AtspiBridge::TimeLeftMs() const {
  int left = -1;
  auto take = [&left](int ms) {
    if (ms >= 0 && (left < 0 || ms < left)) left = ms;
  };
  if (FBus) take(FBus->TimeLeftMs());
  // A pending drop must not wait for input: zero makes the loop come back to Dispatch at once.
  if (FDropBus) take(0);
  if (FRetryAt) {
    // Rounded up, so that 0.3 ms left gives 1; rounding down would give 0 and keep the loop
    // spinning until the time came.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*FRetryAt - Clock::now()).count();
    take(ms > 0 ? int(ms) : 0);
  }
  return left;
}

// The order matters: messages are served first, then a lost or unwanted link is dropped, then a
// due retry may open a new one.
void AtspiBridge::Dispatch() {
  if (FBus) FBus->Dispatch();
  if (FBus && !FBus->Connected()) {
    FDropBus = true;
    if (FSession) RetryIn(BusRetry);
  }
  if (FDropBus) {
    // Worked out before DropBus clears FBus. It is true when a live link is dropped though
    // accessibility is on, as after a refused Embed; a lost link had its retry set above.
    const bool again = FBus && FBus->Connected() && (FIsEnabled || FScreenReaderEnabled);
    DropBus();
    if (again) RetryIn(BusRetry);
  }
  if (FRetryAt && Clock::now() >= *FRetryAt) {
    // Cleared before FindBus, which may set a new time that must survive.
    FRetryAt.reset();
    if (FSession && !FBus && (FIsEnabled || FScreenReaderEnabled)) FindBus();
  }
}

// False leaves the key to the caller. After true the caller must not handle it as well, since
// FKeys delivers keys through FHost.deliverKey.
bool AtspiBridge::TakeKey(const WindowEvent& key) {
  if (!FRegistered || !FBus) return false;
  FKeys.Take(*FBus, key);
  return true;
}

void AtspiBridge::WindowFocus(bool active) {
  // Recorded even when unregistered, so that the dispatcher has the right state once a client
  // asks.
  FDispatcher.active = active;
  if (!FRegistered || !FForm) return;
  const std::string name = FForm->AccName();
  Emit(*FForm, ObjectEvents, "StateChanged", "active", active, 0, "i", [](DBusWriter& w) { w.Int32(0); });
  Emit(*FForm, WindowEvents, active ? "Activate" : "Deactivate", "", 0, 0, "s",
       [&name](DBusWriter& w) { w.String(name); });
}

void AtspiBridge::Emit(const TControl& control, const char* iface, const char* member, const char* detail, int detail1,
                       int detail2, const char* valueType, const std::function<void(DBusWriter&)>& value) {
  Emit(FDispatcher.PathOf(&control), iface, member, detail, detail1, detail2, valueType, value);
}

// Builds the body shared by AT-SPI events: a string, two integers, a variant and an empty property
// dictionary. `value` must write exactly one value of `valueType`, since the variant is declared
// with that signature. Focus gained, for example, is "focused", 1, 0 and a variant holding the
// integer 0.
void AtspiBridge::Emit(const std::string& path, const char* iface, const char* member, const char* detail, int detail1,
                       int detail2, const char* valueType, const std::function<void(DBusWriter&)>& value) {
  if (!FBus) return;
  DBusMessage* signal = DBus().message_new_signal(path.c_str(), iface, member);
  DBusWriter w(signal);
  w.String(detail).Int32(detail1).Int32(detail2).Open(DBUS_TYPE_VARIANT, valueType);
  value(w);
  w.Close().Open(DBUS_TYPE_ARRAY, "{sv}").Close();
  FBus->Send(signal);
  DBus().message_unref(signal);
}

// Translates a control's change into the matching AT-SPI signals; nothing is sent before
// registration.
void AtspiBridge::AccChanged(TControl& c, TAccChange change) {
  if (!FRegistered) return;
  auto none = [](DBusWriter& w) { w.Int32(0); };
  auto childEvent = [&](const char* what) {
    TControl* parent = c.AccParent();
    if (!parent) return;
    const std::vector<TControl*> siblings = parent->AccChildren();
    // Stays -1 when the parent does not list the control among its children.
    int index = -1;
    for (std::size_t i = 0; i < siblings.size(); ++i)
      if (siblings[i] == &c) index = int(i);
    Emit(*parent, ObjectEvents, "ChildrenChanged", what, index, 0, "(so)",
         [&](DBusWriter& w) { FDispatcher.WriteReference(w, &c); });
  };
  switch (change) {
    case TAccChange::acName: {
      const std::string name = c.AccName();
      Emit(c, ObjectEvents, "PropertyChange", "accessible-name", 0, 0, "s", [&name](DBusWriter& w) { w.String(name); });
      break;
    }
    case TAccChange::acValue:
    case TAccChange::acScrolled: {
      // A control without a value sends no value event, but a scrolled one still reports its
      // visible data below.
      if (const std::optional<TAccValue> v = c.AccValue()) {
        const double current = v->current;
        Emit(c, ObjectEvents, "PropertyChange", "accessible-value", 0, 0, "d",
             [current](DBusWriter& w) { w.Double(current); });
      }
      if (change == TAccChange::acScrolled) Emit(c, ObjectEvents, "VisibleDataChanged", "", 0, 0, "i", none);
      break;
    }
    case TAccChange::acShown:
    case TAccChange::acHidden: {
      // Serves both as the choice of "add" or "remove" and as the new state, 1 or 0, in the
      // events.
      const int on = change == TAccChange::acShown;
      childEvent(on ? "add" : "remove");
      Emit(c, ObjectEvents, "StateChanged", "visible", on, 0, "i", none);
      Emit(c, ObjectEvents, "StateChanged", "showing", on, 0, "i", none);
      break;
    }
    case TAccChange::acChildren:
      break;  // told with acShown and acHidden, whose events name the child
    case TAccChange::acBounds: {
      const Rect r = FDispatcher.Extents(c, 0);
      Emit(c, ObjectEvents, "BoundsChanged", "", 0, 0, "(iiii)", [&r](DBusWriter& w) {
        w.Open(DBUS_TYPE_STRUCT).Int32(r.left).Int32(r.top).Int32(r.width()).Int32(r.height()).Close();
      });
      break;
    }
    case TAccChange::acFocusIn:
      Emit(c, ObjectEvents, "StateChanged", "focused", 1, 0, "i", none);
      Emit(c, FocusEvents, "Focus", "", 0, 0, "i", none);
      break;
    case TAccChange::acFocusOut:
      Emit(c, ObjectEvents, "StateChanged", "focused", 0, 0, "i", none);
      break;
  }
}

// The child is named by its id alone and its index is handed in, so the control need not exist any
// more.
void AtspiBridge::AccGone(TControl& parent, TAccId id, int index) {
  if (!FRegistered) return;
  Emit(parent, ObjectEvents, "ChildrenChanged", "remove", index, 0, "(so)",
       [&](DBusWriter& w) { w.Reference(FDispatcher.busName, AtspiObjects::PathOf(id)); });
}

// Sets, renames or removes the alert, an extra child of the root. Its text is kept even when
// unregistered, with no event sent. Going from none to "A" sends "add", from "A" to "B" a name
// change, and from "B" to none "remove".
void AtspiBridge::SetAlert(std::optional<std::string> text) {
  const bool was = FDispatcher.alert.has_value();
  if (!text) {
    // Told while the alert is still set; it is cleared afterwards.
    if (was && FRegistered) AlertChildEvent("remove");
    FDispatcher.alert.reset();
    return;
  }
  // Copied, because `text` is moved away on the next line and the event still needs it.
  const std::string name = *text;
  FDispatcher.alert = std::move(text);
  if (!FRegistered) return;
  if (!was) {
    AlertChildEvent("add");
  } else {
    Emit(std::string(AtspiDispatcher::AlertPath), ObjectEvents, "PropertyChange", "accessible-name", 0, 0, "s",
         [&name](DBusWriter& w) { w.String(name); });
  }
}

void AtspiBridge::AlertChildEvent(const char* what) {
  // The window is child 0 and the alert child 1; once the form is gone the alert is child 0.
  const int index = FForm ? 1 : 0;  // after the window
  Emit(std::string(AtspiObjects::RootPath), ObjectEvents, "ChildrenChanged", what, index, 0, "(so)",
       [this](DBusWriter& w) { w.Reference(FDispatcher.busName, AtspiDispatcher::AlertPath); });
}
