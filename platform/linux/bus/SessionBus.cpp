/*
 * Keeps one DBusLink for the registered clients and tells them when it comes and goes. Start
 * settles the address and Open makes the link; clients hear SessionUp once OnReady has run.
 * Dispatch drives the link, notices its end and, through Lost, plans the next Open.
 */
#include "platform/linux/bus/SessionBus.h"

#include <algorithm>
#include <cstdlib>

#include "platform/linux/bus/DBusLink.h"

namespace {

constexpr auto Retry = std::chrono::seconds(5);

}  // namespace

SessionBus::SessionBus() = default;
SessionBus::~SessionBus() = default;

void SessionBus::Start(std::string address) {
  // Only the first call counts; a later one is ignored, even with another address.
  if (FState != State::Idle) return;
  FState = State::Down;
  if (address.empty()) {
    const char* env = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (env) address = env;
  }
  // FRetryAt stays unset here, so Dispatch never tries again.
  if (address.empty() || !LoadDBusLibrary()) {
    for (SessionBusClient* c : std::vector(FClients)) c->SessionDown();
    return;
  }
  FAddress = std::move(address);
  Open();
}

DBusLink* SessionBus::Link() const { return FState == State::Up ? FLink.get() : nullptr; }

// Adding a client twice keeps one entry. Only the pointer is kept, so a client must be removed
// before it is destroyed.
void SessionBus::Add(SessionBusClient& client) {
  if (std::find(FClients.begin(), FClients.end(), &client) == FClients.end()) FClients.push_back(&client);
  if (FState == State::Up) client.SessionUp(*FLink);
}

void SessionBus::Remove(SessionBusClient& client) {
  FClients.erase(std::remove(FClients.begin(), FClients.end(), &client), FClients.end());
}

void SessionBus::Open() {
  FLink = DBusLink::Open(FAddress);
  if (!FLink) {
    Lost();
    return;
  }
  FState = State::Connecting;
  FLink->OnMessage = [this](DBusMessage* m) { OnMessage(m); };
  FLink->OnReady = [this] {
    FState = State::Up;
    // Walks a copy, since a client may add or remove clients while it is called; the search skips
    // those removed meanwhile.
    for (SessionBusClient* c : std::vector(FClients))
      if (FLink && std::find(FClients.begin(), FClients.end(), c) != FClients.end()) c->SessionUp(*FLink);
  };
}

void SessionBus::Lost() {
  FState = State::Down;
  FRetryAt = Clock::now() + Retry;
  for (SessionBusClient* c : std::vector(FClients))
    if (std::find(FClients.begin(), FClients.end(), c) != FClients.end()) c->SessionDown();
}

void SessionBus::OnMessage(DBusMessage* m) {
  if (DBus().message_get_type(m) == DBUS_MESSAGE_TYPE_METHOD_CALL) {
    // Nothing of ours lives on the session bus.
    if (DBus().message_get_no_reply(m)) return;
    // The caller gets an error at once instead of waiting for its timeout.
    DBusMessage* error = DBus().message_new_error(m, DBUS_ERROR_UNKNOWN_OBJECT, "no such object");
    FLink->Send(error);
    DBus().message_unref(error);
    return;
  }
  for (SessionBusClient* c : std::vector(FClients))
    if (std::find(FClients.begin(), FClients.end(), c) != FClients.end()) c->SessionSignal(m);
}

void SessionBus::Watch(std::vector<pollfd>& fds) const {
  if (FLink) FLink->Watch(fds);
}

int SessionBus::TimeLeftMs() const {
  int left = FLink ? FLink->TimeLeftMs() : -1;
  if (FRetryAt) {
    // Rounded up, so that the wait does not end just before the retry is due: 1200.4 ms left gives
    // 1201. A negative `left` means no deadline, so the retry time then replaces it.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*FRetryAt - Clock::now()).count();
    const int retry = ms > 0 ? int(ms) : 0;
    if (left < 0 || retry < left) left = retry;
  }
  return left;
}

void SessionBus::Dispatch() {
  if (FLink) FLink->Dispatch();
  if (FLink && !FLink->Connected()) {
    // Dropped only after the link's own Dispatch has returned, as its callbacks run inside that
    // call. By the time clients hear SessionDown the old link is gone.
    FLink.reset();
    Lost();
  }
  if (FRetryAt && Clock::now() >= *FRetryAt) {
    // Cleared before Open, because a failed Open sets a new time through Lost that must survive.
    FRetryAt.reset();
    Open();
  }
}
