/*
 * Runs one private D-Bus connection from the window's loop without blocking it. Watch and
 * TimeLeftMs tell the loop what to wait for and how long; Dispatch then reads, lets libdbus pass
 * messages to Filter, and expires overdue calls. Filter finds the handler that Call stored in
 * FPending by the reply's serial, and gives other messages to OnMessage. A handler gets null when
 * its call could not be sent, ran out of time or lost its connection.
 */
#include "platform/linux/atspi/DBusLink.h"

#include <algorithm>

namespace {

// Messages handled per turn of the window's loop, so that a flood of calls never starves it.
constexpr int MessagesPerTurn = 64;

}  // namespace

std::unique_ptr<DBusLink> DBusLink::Open(const std::string& address) {
  DBusError error;
  dbus_error_init(&error);
  DBusConnection* connection = dbus_connection_open_private(address.c_str(), &error);
  dbus_error_free(&error);
  if (!connection) return nullptr;
  std::unique_ptr<DBusLink> link(new DBusLink(connection));
  // The bus expects Hello before anything else on a new connection. OnReady can still be set after
  // Open returns, since the reply comes in a later Dispatch; a Hello that cannot be sent closes
  // the connection and never reaches OnReady.
  DBusMessage* hello = dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello");
  DBusLink* self = link.get();
  link->Call(
      hello,
      [self](DBusMessage* reply) {
        const char* name = nullptr;
        if (!reply || !dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID)) {
          dbus_connection_close(self->FConnection);
          return;
        }
        self->FUniqueName = name;
        if (self->OnReady) self->OnReady();
      },
      5000);
  dbus_message_unref(hello);
  return link;
}

DBusLink::DBusLink(DBusConnection* connection) : FConnection(connection) {
  dbus_connection_set_exit_on_disconnect(FConnection, FALSE);
  dbus_connection_add_filter(FConnection, Filter, this, nullptr);
}

DBusLink::~DBusLink() {
  FPending.clear();  // no handler runs once the owner lets go
  dbus_connection_remove_filter(FConnection, Filter, this);
  // A private connection has to be closed before its last reference is dropped.
  dbus_connection_close(FConnection);
  dbus_connection_unref(FConnection);
}

bool DBusLink::Connected() const { return dbus_connection_get_is_connected(FConnection); }

void DBusLink::Call(DBusMessage* call, ReplyHandler handler, int timeoutMs) {
  dbus_uint32_t serial = 0;
  if (!Connected() || !dbus_connection_send(FConnection, call, &serial)) {
    handler(nullptr);
    return;
  }
  // Storing the handler after sending is early enough, since replies are delivered only while
  // messages are dispatched.
  FPending[serial] = {std::move(handler), Clock::now() + std::chrono::milliseconds(timeoutMs)};
}

void DBusLink::Send(DBusMessage* message) {
  if (Connected()) dbus_connection_send(FConnection, message, nullptr);
}

void DBusLink::AddMatch(const std::string& rule) {
  DBusMessage* m = dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "AddMatch");
  const char* text = rule.c_str();
  dbus_message_append_args(m, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
  dbus_message_set_no_reply(m, TRUE);
  Send(m);
  dbus_message_unref(m);
}

void DBusLink::Watch(std::vector<pollfd>& fds) const {
  int fd = -1;
  if (!Connected() || !dbus_connection_get_unix_fd(FConnection, &fd)) return;
  short events = POLLIN;
  // Asked for only while something is queued: an idle socket is writable nearly all the time, and
  // the loop would wake without pause.
  if (dbus_connection_has_messages_to_send(FConnection)) events |= POLLOUT;
  fds.push_back({fd, events, 0});
}

int DBusLink::TimeLeftMs() const {
  // Messages libdbus has already read (while sending, say) would wait in vain for the socket.
  if (dbus_connection_get_dispatch_status(FConnection) == DBUS_DISPATCH_DATA_REMAINS) return 0;
  if (FPending.empty()) return -1;
  Clock::time_point first = Clock::time_point::max();
  for (const auto& [serial, waiting] : FPending) first = std::min(first, waiting.deadline);
  // Rounded up, so that 0.4 ms left gives a wait of 1 ms and not a run of zero waits until the
  // deadline.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(first - Clock::now()).count();
  return left > 0 ? int(std::min<long long>(left, 1 << 30)) : 0;
}

void DBusLink::Dispatch() {
  // libdbus does no I/O at all in an iteration of 0 ms while it authenticates; it is given one
  // only when the socket is ready, so that the millisecond is never waited for.
  std::vector<pollfd> fds;
  Watch(fds);
  if (!fds.empty() && poll(fds.data(), 1, 0) > 0) dbus_connection_read_write(FConnection, 1);
  int handled = 0;
  while (handled < MessagesPerTurn && dbus_connection_dispatch(FConnection) == DBUS_DISPATCH_DATA_REMAINS) ++handled;
  if (!Connected()) {
    FailAll();
    return;
  }
  Expire(Clock::now());  // what is left to send goes when the socket takes it: Watch asks for POLLOUT
}

void DBusLink::Expire(Clock::time_point now) {
  for (auto it = FPending.begin(); it != FPending.end();) {
    if (it->second.deadline > now) {
      ++it;
      continue;
    }
    ReplyHandler handler = std::move(it->second.handler);
    // Erased before the handler runs, so the handler may make a new Call: inserting into a map
    // leaves `it` valid.
    it = FPending.erase(it);
    handler(nullptr);
  }
}

void DBusLink::FailAll() {
  std::map<dbus_uint32_t, Waiting> pending;
  // Emptied first, so that a handler which calls again does not change the map being walked.
  pending.swap(FPending);
  for (auto& [serial, waiting] : pending) waiting.handler(nullptr);
}

DBusHandlerResult DBusLink::Filter(DBusConnection*, DBusMessage* message, void* data) {
  auto* self = static_cast<DBusLink*>(data);
  const int type = dbus_message_get_type(message);
  if (type == DBUS_MESSAGE_TYPE_METHOD_RETURN || type == DBUS_MESSAGE_TYPE_ERROR) {
    const auto it = self->FPending.find(dbus_message_get_reply_serial(message));
    // An answer that comes after its call has expired is dropped here.
    if (it == self->FPending.end()) return DBUS_HANDLER_RESULT_HANDLED;
    ReplyHandler handler = std::move(it->second.handler);
    self->FPending.erase(it);
    handler(message);
    return DBUS_HANDLER_RESULT_HANDLED;
  }
  // Dispatch finds the connection closed afterwards and fails the pending calls itself.
  if (dbus_message_is_signal(message, DBUS_INTERFACE_LOCAL, "Disconnected"))
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  if (self->OnMessage) {
    self->OnMessage(message);
    return DBUS_HANDLER_RESULT_HANDLED;
  }
  // libdbus itself answers a method call left unhandled with an UnknownMethod error.
  return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}
