#include "platform/linux/atspi/AtspiKeyForwarder.h"

#include <chrono>

#include "platform/linux/atspi/DBusLink.h"
#include "platform/linux/atspi/DBusWriter.h"

void AtspiKeyForwarder::Take(DBusLink& link, const WindowEvent& key) {
  if (FQueue.size() >= MaxWaiting) Flush();  // a registry that stopped answering: keys go on, in order
  FQueue.push_back(key);
  if (!FAsking) AskNext(link);
}

void AtspiKeyForwarder::Flush() {
  std::deque<WindowEvent> keys;
  keys.swap(FQueue);
  FAsking = false;
  ++FAsked;
  for (const WindowEvent& key : keys) FDeliver(key);
}

void AtspiKeyForwarder::AskNext(DBusLink& link) {
  if (FQueue.empty()) return;
  FAsking = true;
  const unsigned asked = ++FAsked;
  const WindowEvent& key = FQueue.front();
  DBusMessage* call = dbus_message_new_method_call("org.a11y.atspi.Registry",
                                                   "/org/a11y/atspi/registry/deviceeventcontroller",
                                                   "org.a11y.atspi.DeviceEventController", "NotifyListenersSync");
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  DBusWriter(call)
      .Open(DBUS_TYPE_STRUCT)
      .UInt32(key.kind == WindowEvent::Kind::KeyDown ? 0 : 1)  // pressed, released
      .Int32(int(key.sysKey))
      .Int16(short(key.sysCode))
      .Int16(short(key.modifiers))
      .Int32(int(now.count() & 0x7FFFFFFF))
      .String(key.text)
      .Bool(!key.text.empty() && static_cast<unsigned char>(key.text[0]) >= 0x20)
      .Close();
  link.Call(
      call,
      [this, &link, asked](DBusMessage* reply) {
        if (asked != FAsked || !FAsking || FQueue.empty()) return;  // flushed meanwhile
        dbus_bool_t consumed = FALSE;
        if (reply && dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN)
          dbus_message_get_args(reply, nullptr, DBUS_TYPE_BOOLEAN, &consumed, DBUS_TYPE_INVALID);
        const WindowEvent key = FQueue.front();
        FQueue.pop_front();
        FAsking = false;
        if (!consumed) FDeliver(key);
        AskNext(link);
      },
      AnswerTimeoutMs);
  dbus_message_unref(call);
}
