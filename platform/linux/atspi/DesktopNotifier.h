#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/atspi/SessionBus.h"
#include "ui/Notice.h"

// Notices as the desktop's notifications (org.freedesktop.Notifications), over the session bus.
// Each key has at most one notification standing: the next replaces it. Where no server answers
// (no session bus, an error, or no answer in time) the notice goes to `fallback`, the program's
// own box. Notices asked for before the bus is up, or before the server has told what it can do
// (GetCapabilities), wait for it. The body goes out as markup, escaped, to a server that reads it
// as markup, and as it is to one that does not.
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

  // `text` with &, < and > written as the entities a notification body's markup reads.
  static std::string Escaped(std::string_view text);

 private:
  struct Standing {
    unsigned id = 0;              // the server's, 0 while none stands
    bool asking = false;          // a Notify call waits for its answer
    std::optional<TNotice> next;  // asked for while the call waits
    bool withdrawn = false;       // withdrawn while the call waits
  };
  void Capable(DBusMessage* reply);
  void Send(const TNotice& notice);
  void Answered(const TNotice& notice, DBusMessage* reply);
  void Close(unsigned id);

  SessionBus& FSession;
  DBusLink* FLink = nullptr;
  bool FCapable = false;  // the server's capabilities are known (or it did not tell them)
  bool FMarkup = false;   // it reads the body as markup
  std::function<void(const TNotice&)> FFallback;
  std::vector<TNotice> FWaiting;  // until the bus is up
  std::map<std::string, Standing, std::less<>> FStanding;
};
