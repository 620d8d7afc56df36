#include "platform/linux/bus/DBusLink.h"

#include <algorithm>
#include <vector>

namespace {

// Messages handled per turn of the window's loop, so that a flood of calls never starves it.
constexpr int MessagesPerTurn = 64;

}  // namespace

std::unique_ptr<DBusLink> DBusLink::Open(const std::string& address) {
  std::shared_ptr<DBusConnect> connect = DBusConnect::Start(address);
  if (!connect) return nullptr;
  return std::unique_ptr<DBusLink>(new DBusLink(std::move(connect)));
}

void DBusLink::Attach(DBusConnection* connection) {
  FConnection = connection;
  DBus().connection_set_exit_on_disconnect(FConnection, FALSE);
  DBus().connection_set_watch_functions(
      FConnection,
      [](DBusWatch* w, void* self) -> dbus_bool_t {
        static_cast<DBusLink*>(self)->FWatches.push_back(w);
        return TRUE;
      },
      [](DBusWatch* w, void* self) {
        auto& watches = static_cast<DBusLink*>(self)->FWatches;
        watches.erase(std::remove(watches.begin(), watches.end(), w), watches.end());
      },
      nullptr, this, nullptr);
  DBus().connection_add_filter(FConnection, Filter, this, nullptr);
  DBusMessage* hello =
      DBus().message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello");
  Call(
      hello,
      [this](DBusMessage* reply) {
        const char* name = nullptr;
        if (!reply || !DBus().message_get_args(reply, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID)) {
          DBus().connection_close(FConnection);
          return;
        }
        FUniqueName = name;
        if (OnReady) OnReady();
      },
      5000);
  DBus().message_unref(hello);
}

DBusLink::~DBusLink() {
  FPending.clear();  // no handler runs once the owner lets go
  if (!FConnection) return;  // a connection still being made is closed by the worker
  DBus().connection_remove_filter(FConnection, Filter, this);
  DBus().connection_close(FConnection);
  DBus().connection_set_watch_functions(FConnection, nullptr, nullptr, nullptr, nullptr, nullptr);
  DBus().connection_unref(FConnection);
}

bool DBusLink::Connected() const {
  return FConnection ? DBus().connection_get_is_connected(FConnection) : FConnect != nullptr;
}

void DBusLink::Call(DBusMessage* call, ReplyHandler handler, int timeoutMs) {
  dbus_uint32_t serial = 0;
  if (!FConnection || !Connected() || !DBus().connection_send(FConnection, call, &serial)) {
    handler(nullptr);
    return;
  }
  FPending[serial] = {std::move(handler), Clock::now() + std::chrono::milliseconds(timeoutMs)};
}

void DBusLink::Send(DBusMessage* message) {
  if (FConnection && Connected()) DBus().connection_send(FConnection, message, nullptr);
}

void DBusLink::AddMatch(const std::string& rule) {
  DBusMessage* m = DBus().message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "AddMatch");
  const char* text = rule.c_str();
  DBus().message_append_args(m, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
  DBus().message_set_no_reply(m, TRUE);
  Send(m);
  DBus().message_unref(m);
}

void DBusLink::Watch(std::vector<pollfd>& fds) const {
  if (FConnect) fds.push_back({FConnect->Fd(), POLLIN, 0});
  for (DBusWatch* w : FWatches) {
    if (!DBus().watch_get_enabled(w)) continue;
    const unsigned flags = DBus().watch_get_flags(w);
    short events = 0;
    if (flags & DBUS_WATCH_READABLE) events |= POLLIN;
    if (flags & DBUS_WATCH_WRITABLE) events |= POLLOUT;
    fds.push_back({DBus().watch_get_unix_fd(w), events, 0});
  }
}

int DBusLink::TimeLeftMs() const {
  if (!FConnection) return -1;
  // Messages libdbus has already read (while sending, say) would wait in vain for the socket.
  if (DBus().connection_get_dispatch_status(FConnection) == DBUS_DISPATCH_DATA_REMAINS) return 0;
  if (FPending.empty()) return -1;
  Clock::time_point first = Clock::time_point::max();
  for (const auto& [serial, waiting] : FPending) first = std::min(first, waiting.deadline);
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(first - Clock::now()).count();
  return left > 0 ? int(std::min<long long>(left, 1 << 30)) : 0;
}

void DBusLink::Dispatch() {
  if (FConnect) {
    if (!FConnect->Done()) return;
    DBusConnection* connection = FConnect->Take();
    FConnect.reset();
    if (connection) Attach(connection);
    return;
  }
  if (!FConnection) return;  // it could not be made
  // libdbus says through its watches what it waits for (only input while it authenticates);
  // each ready one is handed back to it, so that nothing here ever blocks or spins. Every ready
  // watch gets its turn: when the bus hangs up with a message still to send, the output watch is
  // ready for good and libdbus learns of the end only by reading. A handled watch may change the
  // list, so each one is looked for again before it is handled.
  const std::vector<DBusWatch*> watches = FWatches;
  for (DBusWatch* w : watches) {
    if (std::find(FWatches.begin(), FWatches.end(), w) == FWatches.end() || !DBus().watch_get_enabled(w)) continue;
    std::vector<pollfd> fd;
    const unsigned flags = DBus().watch_get_flags(w);
    fd.push_back({DBus().watch_get_unix_fd(w), short(((flags & DBUS_WATCH_READABLE) ? POLLIN : 0) |
                                                   ((flags & DBUS_WATCH_WRITABLE) ? POLLOUT : 0)),
                  0});
    if (poll(fd.data(), 1, 0) <= 0) continue;
    unsigned happened = 0;
    if (fd[0].revents & POLLIN) happened |= DBUS_WATCH_READABLE;
    if (fd[0].revents & POLLOUT) happened |= DBUS_WATCH_WRITABLE;
    if (fd[0].revents & POLLHUP) happened |= DBUS_WATCH_HANGUP;
    if (fd[0].revents & (POLLERR | POLLNVAL)) happened |= DBUS_WATCH_ERROR;
    DBus().watch_handle(w, happened);
  }
  int handled = 0;
  while (handled < MessagesPerTurn && DBus().connection_dispatch(FConnection) == DBUS_DISPATCH_DATA_REMAINS) ++handled;
  if (!Connected()) {
    FailAll();
    return;
  }
  Expire(Clock::now());  // what is left to send goes when the socket takes it: a write watch says so
}

void DBusLink::Expire(Clock::time_point now) {
  for (auto it = FPending.begin(); it != FPending.end();) {
    if (it->second.deadline > now) {
      ++it;
      continue;
    }
    ReplyHandler handler = std::move(it->second.handler);
    it = FPending.erase(it);
    handler(nullptr);
  }
}

void DBusLink::FailAll() {
  std::map<dbus_uint32_t, Waiting> pending;
  pending.swap(FPending);
  for (auto& [serial, waiting] : pending) waiting.handler(nullptr);
}

DBusHandlerResult DBusLink::Filter(DBusConnection*, DBusMessage* message, void* data) {
  auto* self = static_cast<DBusLink*>(data);
  const int type = DBus().message_get_type(message);
  if (type == DBUS_MESSAGE_TYPE_METHOD_RETURN || type == DBUS_MESSAGE_TYPE_ERROR) {
    const auto it = self->FPending.find(DBus().message_get_reply_serial(message));
    if (it == self->FPending.end()) return DBUS_HANDLER_RESULT_HANDLED;
    ReplyHandler handler = std::move(it->second.handler);
    self->FPending.erase(it);
    handler(message);
    return DBUS_HANDLER_RESULT_HANDLED;
  }
  if (DBus().message_is_signal(message, DBUS_INTERFACE_LOCAL, "Disconnected"))
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  if (self->OnMessage) {
    self->OnMessage(message);
    return DBUS_HANDLER_RESULT_HANDLED;
  }
  return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}
