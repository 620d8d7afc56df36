/*
 * Holds key events in a queue and asks the registry about the front one; the answer removes that
 * key, delivers it unless it was consumed, and asks about the next. One question is out at a time,
 * which keeps the keys in order. FAsked numbers the questions, so that an answer from before a
 * Flush is ignored.
 */
#include "platform/linux/atspi/AtspiKeyForwarder.h"

#include <chrono>

#include "platform/linux/bus/DBusLink.h"
#include "platform/linux/bus/DBusWriter.h"

void AtspiKeyForwarder::Take(DBusLink& link, const WindowEvent& key) {
  if (FQueue.size() >= MaxWaiting) Flush();  // a registry that stopped answering: keys go on, in order
  FQueue.push_back(key);
  if (!FAsking) AskNext(link);
}

void AtspiKeyForwarder::Flush() {
  std::deque<WindowEvent> keys;
  keys.swap(FQueue);
  FAsking = false;
  // Makes a late answer stale: with question 5 out, FAsked becomes 6, and the callback that holds
  // 5 returns at once.
  ++FAsked;
  for (const WindowEvent& key : keys) FDeliver(key);
}

std::pair<std::string, bool> AtspiKeyForwarder::EventString(const WindowEvent& key) {
  // Return, Tab, Escape, BackSpace and Delete type control characters: they go by their names.
  const unsigned char first = key.text.empty() ? 0 : static_cast<unsigned char>(key.text[0]);
  // Bytes from 0x80 up, which begin a UTF-8 character beyond ASCII, count as text too.
  if (first >= 0x20 && first != 0x7F) return {key.text, true};
  return {key.sysName, false};
}

void AtspiKeyForwarder::AskNext(DBusLink& link) {
  if (FQueue.empty()) return;
  FAsking = true;
  const unsigned asked = ++FAsked;
  const WindowEvent& key = FQueue.front();
  DBusMessage* call = DBus().message_new_method_call("org.a11y.atspi.Registry",
                                                   "/org/a11y/atspi/registry/deviceeventcontroller",
                                                   "org.a11y.atspi.DeviceEventController", "NotifyListenersSync");
  // Only the low 31 bits are sent, so the Int32 is never negative; it wraps after about 24.8 days.
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  const auto [text, typed] = EventString(key);
  DBusWriter(call)
      .Open(DBUS_TYPE_STRUCT)
      .UInt32(key.kind == WindowEvent::Kind::KeyDown ? 0 : 1)  // pressed, released
      .Int32(int(key.sysKey))
      .Int16(short(key.sysCode))
      .Int16(short(key.modifiers))
      .Int32(int(now.count() & 0x7FFFFFFF))
      .String(text)
      .Bool(typed)
      .Close();
  link.Call(
      call,
      [this, &link, asked](DBusMessage* reply) {
        if (asked != FAsked || !FAsking || FQueue.empty()) return;  // flushed meanwhile
        // Stays false on an error or a missing reply, so the key is delivered rather than lost.
        dbus_bool_t consumed = FALSE;
        if (reply && DBus().message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN)
          DBus().message_get_args(reply, nullptr, DBUS_TYPE_BOOLEAN, &consumed, DBUS_TYPE_INVALID);
        const WindowEvent key = FQueue.front();
        FQueue.pop_front();
        FAsking = false;
        if (!consumed) FDeliver(key);
        AskNext(link);
      },
      AnswerTimeoutMs);
  DBus().message_unref(call);
}
