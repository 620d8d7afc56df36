#include "platform/linux/desktop/DesktopNotifier.h"

#include <algorithm>

#include "platform/linux/bus/DBusLink.h"
#include "platform/linux/bus/DBusWriter.h"

namespace {

constexpr const char* Service = "org.freedesktop.Notifications";
constexpr const char* Path = "/org/freedesktop/Notifications";

}  // namespace

DesktopNotifier::DesktopNotifier(SessionBus& session, std::function<void(const TNotice&)> fallback)
    : FSession(session), FFallback(std::move(fallback)) {
  FSession.Add(*this);
}

DesktopNotifier::~DesktopNotifier() { FSession.Remove(*this); }

void DesktopNotifier::Notify(const TNotice& notice) {
  if (notice.level == TNotice::Level::Note) {
    FFallback(notice);
    return;
  }
  if (FLink) {
    Send(notice);
    return;
  }
  if (FSession.Current() == SessionBus::State::Down) {
    FFallback(notice);
    return;
  }
  const auto same =
      std::find_if(FWaiting.begin(), FWaiting.end(), [&](const TNotice& n) { return n.key == notice.key; });
  if (same != FWaiting.end())
    *same = notice;
  else
    FWaiting.push_back(notice);
}

void DesktopNotifier::Withdraw(std::string_view key) {
  std::erase_if(FWaiting, [key](const TNotice& n) { return n.key == key; });
  const auto it = FStanding.find(key);
  if (it == FStanding.end()) return;
  if (it->second.asking) {
    it->second.next.reset();
    it->second.withdrawn = true;
    return;
  }
  Close(it->second.id);
  FStanding.erase(it);
}

void DesktopNotifier::SessionUp(DBusLink& link) {
  FLink = &link;
  std::vector<TNotice> waiting;
  waiting.swap(FWaiting);
  for (const TNotice& n : waiting) Send(n);
}

void DesktopNotifier::SessionDown() {
  FLink = nullptr;
  // Ids of a server reached over a link now gone mean nothing to the next.
  std::erase_if(FStanding, [](const auto& entry) { return !entry.second.asking; });
  std::vector<TNotice> waiting;
  waiting.swap(FWaiting);
  for (const TNotice& n : waiting) FFallback(n);
}

void DesktopNotifier::Send(const TNotice& notice) {
  Standing& standing = FStanding[notice.key];
  if (standing.asking) {  // its id is not known yet: the newer goes once it is
    standing.next = notice;
    standing.withdrawn = false;
    return;
  }
  standing.asking = true;
  DBusMessage* call = DBus().message_new_method_call(Service, Path, Service, "Notify");
  DBusWriter w(call);
  w.String("Quenlow").UInt32(standing.id).String("quenlow").String(notice.title).String(notice.text);
  w.Open(DBUS_TYPE_ARRAY, "s").Close();
  w.Open(DBUS_TYPE_ARRAY, "{sv}");
  const unsigned char urgency = notice.level == TNotice::Level::Urgent ? 2 : 1;  // critical : normal
  w.Open(DBUS_TYPE_DICT_ENTRY).String("urgency").Open(DBUS_TYPE_VARIANT, "y").Byte(urgency).Close().Close();
  w.Open(DBUS_TYPE_DICT_ENTRY).String("desktop-entry").Open(DBUS_TYPE_VARIANT, "s").String("quenlow").Close().Close();
  w.Close();
  w.Int32(-1);
  FLink->Call(
      call, [this, notice](DBusMessage* reply) { Answered(notice, reply); }, AnswerMs);
  DBus().message_unref(call);
}

void DesktopNotifier::Answered(const TNotice& notice, DBusMessage* reply) {
  const auto it = FStanding.find(notice.key);
  if (it == FStanding.end()) return;
  Standing& standing = it->second;
  standing.asking = false;
  dbus_uint32_t id = 0;
  const bool shown = reply && DBus().message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
                     DBus().message_get_args(reply, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
  if (!shown) {
    std::optional<TNotice> next = std::move(standing.next);
    const bool withdrawn = standing.withdrawn;
    FStanding.erase(it);
    if (!withdrawn) FFallback(next ? *next : notice);
    return;
  }
  standing.id = id;
  if (standing.withdrawn) {
    Close(id);
    FStanding.erase(it);
  } else if (standing.next) {
    const TNotice next = std::move(*standing.next);
    standing.next.reset();
    if (FLink)
      Send(next);
    else
      FFallback(next);
  }
}

void DesktopNotifier::Close(unsigned id) {
  if (!FLink || id == 0) return;
  DBusMessage* call = DBus().message_new_method_call(Service, Path, Service, "CloseNotification");
  DBusWriter(call).UInt32(id);
  DBus().message_set_no_reply(call, TRUE);
  FLink->Send(call);
  DBus().message_unref(call);
}
