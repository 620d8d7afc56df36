#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PollSource.h"
#include "platform/linux/bus/SessionBus.h"
#include "ui/Notice.h"

// Notices as the desktop's notifications (org.freedesktop.Notifications), over the session bus.
// Each key has at most one notification standing: the next replaces it. Where no server answers
// (no session bus, an error, or no answer in time) the notice goes to `fallback`, the program's
// own box. Notices asked for before the bus is up, or before the server has told what it can do
// (GetCapabilities), wait for it. The body goes out as markup, escaped, to a server that reads it
// as markup, and as it is to one that does not.
//
// A warning of a drive on this computer first has the drive's trash measured, on a thread of its
// own and for a second at most, and says how much of the drive it holds. Where the server offers
// actions, the warning offers the drive's folder (a click on it: the file manager's ShowFolders,
// else xdg-open), a disk usage analyzer where one is installed, and emptying the trash where it
// holds files; a notification then says what emptying freed. The work that touches the drive runs
// off the window's thread; its end comes back through the notifier's own descriptor (PollSource).
class DesktopNotifier final : public SessionBusClient, public PollSource {
 public:
  static constexpr int AnswerMs = 5000;
  static constexpr int TrashWalkMs = 1000;
  // A warning whose drive keeps the walk waiting longer goes out without word of the trash.
  static constexpr int TrashWaitMs = 2000;

  DesktopNotifier(SessionBus& session, std::function<void(const TNotice&)> fallback);
  ~DesktopNotifier() override;
  DesktopNotifier(const DesktopNotifier&) = delete;
  DesktopNotifier& operator=(const DesktopNotifier&) = delete;

  void Notify(const TNotice& notice);
  void Withdraw(std::string_view key);

  void SessionUp(DBusLink& link) override;
  void SessionDown() override;
  void SessionSignal(DBusMessage* m) override;

  void Watch(std::vector<pollfd>& fds) const override;
  int TimeLeftMs() const override;
  void Dispatch() override;

  // Does what the warning's action names: "default" opens the drive's folder, "examine" starts the
  // disk usage analyzer, "empty-trash" empties its trash. `token`: the activation token, if any.
  void Act(const TNotice& warning, std::string_view action, const std::string& token);

  // `text` with &, < and > written as the entities a notification body's markup reads.
  static std::string Escaped(std::string_view text);

 private:
  struct Standing {
    unsigned id = 0;              // the server's, 0 while none stands
    bool asking = false;          // a Notify call waits for its answer
    std::optional<TNotice> next;  // asked for while the call waits
    bool withdrawn = false;       // withdrawn while the call waits
    TNotice shown;                // what was sent last
  };
  // What a warning offers beside its text, found off the window's thread.
  struct Ways {
    bool trashHolds = false;
    std::optional<std::vector<std::string>> analyzer;
  };
  struct Done;  // work finished off the window's thread, for Dispatch

  void Measured(TNotice notice, unsigned generation, const std::string& trashLine, Ways ways);
  void Go(const TNotice& notice);
  void ToBox(TNotice notice);
  void Capable(DBusMessage* reply);
  void Send(const TNotice& notice);
  void Invoked(unsigned id, std::string_view action);
  void OpenFolder(const std::string& folder, const std::string& token);
  void Empty(const TNotice& warning);
  void Answered(const TNotice& notice, DBusMessage* reply);
  void Close(unsigned id);

  SessionBus& FSession;
  DBusLink* FLink = nullptr;
  std::function<void(const TNotice&)> FFallback;
  std::vector<TNotice> FWaiting;  // until the bus is up
  std::map<std::string, Standing, std::less<>> FStanding;
  bool FCapable = false;  // the server's capabilities are known (or it did not tell them)
  bool FMarkup = false;   // it reads the body as markup
  bool FActions = false;  // it shows actions
  std::shared_ptr<Done> FDone;
  struct Measuring {
    unsigned generation = 0;
    std::chrono::steady_clock::time_point deadline;
    TNotice notice;
  };
  std::map<std::string, Measuring, std::less<>> FMeasuring;  // by key: the walk that key waits for
  std::string FServer;  // the unique name of the server that answered Notify
  unsigned FGeneration = 0;
  std::map<std::string, Ways, std::less<>> FWays;  // by key, for the warnings sent
  std::map<unsigned, std::string> FTokens;         // activation tokens by notification id
};
