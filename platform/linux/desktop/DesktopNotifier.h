#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/bus/SessionBus.h"
#include "ui/Notice.h"

// Notices as the desktop's notifications (org.freedesktop.Notifications), over the session bus.
// Each key has at most one notification standing: the next replaces it. Where no server answers
// (no session bus, an error, or no answer in time) the notice goes to `fallback`, the program's
// own box. Notices asked for before the bus is up wait for it.
class DesktopNotifier final : public SessionBusClient {
 public:
  static constexpr int AnswerMs = 5000;

  DesktopNotifier(SessionBus& session, std::function<void(const TNotice&)> fallback);
  ~DesktopNotifier() override;
  DesktopNotifier(const DesktopNotifier&) = delete;
  DesktopNotifier& operator=(const DesktopNotifier&) = delete;

  void Notify(const TNotice& notice);
  void Withdraw(std::string_view key);

  void SessionUp(DBusLink& link) override;
  void SessionDown() override;

 private:
  struct Standing {
    unsigned id = 0;              // the server's, 0 while none stands
    bool asking = false;          // a Notify call waits for its answer
    std::optional<TNotice> next;  // asked for while the call waits
    bool withdrawn = false;       // withdrawn while the call waits
  };
  void Send(const TNotice& notice);
  void Answered(const TNotice& notice, DBusMessage* reply);
  void Close(unsigned id);

  SessionBus& FSession;
  DBusLink* FLink = nullptr;
  std::function<void(const TNotice&)> FFallback;
  std::vector<TNotice> FWaiting;  // until the bus is up
  std::map<std::string, Standing, std::less<>> FStanding;
};
