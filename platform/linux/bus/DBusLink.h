#pragma once
#include <poll.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/bus/DBusConnect.h"
#include "platform/linux/bus/DBusLibrary.h"

// One private connection to a message bus, driven by the window's wait: nothing here ever blocks
// on the bus, not even making the connection, which a worker does (DBusConnect). Replies come
// back through handlers, in the same thread, from Dispatch().
class DBusLink {
 public:
  using Clock = std::chrono::steady_clock;
  // Gets the reply or error; null when no answer came in time or the bus went away.
  using ReplyHandler = std::function<void(DBusMessage* reply)>;

  // Starts connecting to the bus at `address`; once connected, says Hello. Null only when no
  // worker can be had; an address that leads nowhere ends the link (Connected() turns false).
  static std::unique_ptr<DBusLink> Open(const std::string& address);
  ~DBusLink();
  DBusLink(const DBusLink&) = delete;
  DBusLink& operator=(const DBusLink&) = delete;

  // False once the bus has gone away or could not be reached; the owner then drops the link.
  bool Connected() const;
  // True once Hello was answered; the name the bus gave us.
  bool Ready() const { return !FUniqueName.empty(); }
  const std::string& UniqueName() const { return FUniqueName; }

  // Sends a method call; `handler` runs once, with the answer or null (at once, before the
  // connection is made).
  void Call(DBusMessage* call, ReplyHandler handler, int timeoutMs = 25000);
  void Send(DBusMessage* message);
  void AddMatch(const std::string& rule);

  // Method calls and signals that come in; a method call must be answered (Send).
  std::function<void(DBusMessage*)> OnMessage;
  // Runs once Hello has been answered.
  std::function<void()> OnReady;

  void Watch(std::vector<pollfd>& fds) const;
  int TimeLeftMs() const;
  // Reads, writes and handles what has come. Called when the socket is ready or the time came.
  void Dispatch();
  std::size_t Pending() const { return FPending.size(); }

 private:
  struct Waiting {
    ReplyHandler handler;
    Clock::time_point deadline;
  };
  explicit DBusLink(std::shared_ptr<DBusConnect> connect) : FConnect(std::move(connect)) {}
  void Attach(DBusConnection* connection);
  static DBusHandlerResult Filter(DBusConnection*, DBusMessage* message, void* self);
  void Expire(Clock::time_point now);
  void FailAll();

  std::shared_ptr<DBusConnect> FConnect;  // while the connection is being made
  DBusConnection* FConnection = nullptr;
  std::string FUniqueName;
  std::map<dbus_uint32_t, Waiting> FPending;  // by the serial of the call
  std::vector<DBusWatch*> FWatches;           // what libdbus waits for on the socket
};
