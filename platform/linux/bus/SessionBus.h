#pragma once
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/PollSource.h"
#include "platform/linux/bus/DBusLibrary.h"

class DBusLink;

// Whoever talks on the session bus through the program's one link to it.
class SessionBusClient {
 public:
  virtual ~SessionBusClient() = default;
  // The link is ready, first or again after it went away.
  virtual void SessionUp(DBusLink& link) = 0;
  // The link went away, or there is none to be had; another try follows where there is a bus.
  virtual void SessionDown() = 0;
  // A signal that came in (match rules are each client's own).
  virtual void SessionSignal(DBusMessage*) {}
};

// The program's one link to the session bus, shared by the accessible tree and the desktop's
// notifications. Opened once asked for and opened again after it went away; driven by the
// window's wait like every link.
class SessionBus final : public PollSource {
 public:
  using Clock = std::chrono::steady_clock;
  enum class State { Idle, Connecting, Up, Down };

  SessionBus();
  ~SessionBus() override;
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  // Starts connecting to `address` (empty: $DBUS_SESSION_BUS_ADDRESS). Without a session bus or
  // libdbus the state is Down for good, and the clients hear so.
  void Start(std::string address = {});
  bool Started() const { return FState != State::Idle; }
  State Current() const { return FState; }
  // The link while it is up; null otherwise.
  DBusLink* Link() const;

  // A client hears SessionUp at once when the link is up already.
  void Add(SessionBusClient& client);
  void Remove(SessionBusClient& client);

  void Watch(std::vector<pollfd>& fds) const override;
  int TimeLeftMs() const override;
  void Dispatch() override;

 private:
  void Open();
  void Lost();
  void OnMessage(DBusMessage* m);

  std::string FAddress;
  State FState = State::Idle;
  std::unique_ptr<DBusLink> FLink;
  std::vector<SessionBusClient*> FClients;
  std::optional<Clock::time_point> FRetryAt;
};
