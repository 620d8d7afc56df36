#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/PollSource.h"
#include "platform/linux/atspi/AtspiDispatcher.h"
#include "platform/linux/atspi/AtspiKeyForwarder.h"
#include "platform/linux/atspi/AtspiObjects.h"
#include "platform/linux/bus/SessionBus.h"
#include "ui/Accessible.h"

class DBusLink;
class DBusWriter;
class TForm;

// The window's accessible tree on the accessibility bus (AT-SPI 2). Asks the session bus, over the
// program's shared link, whether accessibility is on, and only then connects to the accessibility
// bus and registers the application with the registry; follows the setting while the program runs,
// and registers again when the registry or the bus comes back. Nothing here waits on a bus: the
// window's wait polls it.
class AtspiBridge final : public PollSource, public TAccListener, public SessionBusClient {
 public:
  using Clock = std::chrono::steady_clock;
  struct Host {
    // The accessibility bus the screen names (the X root window's AT_SPI_BUS); empty: none.
    std::function<std::string()> screenBusAddress = [] { return std::string(); };
    std::function<AtspiScreen()> screen = [] { return AtspiScreen{}; };
    // A key the screen reader did not consume, handed back to the program.
    std::function<void(const WindowEvent&)> deliverKey = [](const WindowEvent&) {};
  };

  AtspiBridge(TForm& form, SessionBus& session, Host host);
  ~AtspiBridge() override;
  AtspiBridge(const AtspiBridge&) = delete;
  AtspiBridge& operator=(const AtspiBridge&) = delete;

  // Starts looking, once the session bus is up; without a session bus nothing happens.
  void Start();
  bool Started() const { return FStarted; }
  // The form is going away: the bridge no longer touches it.
  void ForgetForm();

  void WindowFocus(bool active);
  // True when the key was taken: it comes back through deliverKey unless a screen reader
  // consumed it.
  bool TakeKey(const WindowEvent& key);

  bool Registered() const { return FRegistered; }
  bool Connected() const { return FBus != nullptr; }

  void Watch(std::vector<pollfd>& fds) const override;
  int TimeLeftMs() const override;
  void Dispatch() override;

  void AccChanged(TControl& control, TAccChange change) override;
  void AccGone(TControl& parent, TAccId id, int index) override;

  // The program's notice box, beside the window: its text, or nothing once it has closed.
  void SetAlert(std::optional<std::string> text);

  void SessionUp(DBusLink& link) override;
  void SessionDown() override;
  void SessionSignal(DBusMessage* message) override;

 private:
  void AskStatus();
  void ReadStatus(DBusMessageIter& dictionary);
  void FollowStatus();
  void FindBus();
  void OpenBus(const std::string& address);
  void OnBusMessage(DBusMessage* message);
  void Embed();
  void DropBus();
  void RetryIn(std::chrono::milliseconds delay);
  // Emits an AT-SPI event from `control`'s object; `value` writes the variant's content.
  void Emit(const TControl& control, const char* iface, const char* member, const char* detail, int detail1,
            int detail2, const char* valueType, const std::function<void(DBusWriter&)>& value);
  void Emit(const std::string& path, const char* iface, const char* member, const char* detail, int detail1,
            int detail2, const char* valueType, const std::function<void(DBusWriter&)>& value);
  void AlertChildEvent(const char* what);

  TForm* FForm;
  Host FHost;
  AtspiObjects FObjects;
  AtspiDispatcher FDispatcher;
  AtspiKeyForwarder FKeys;
  SessionBus& FSessionBus;
  DBusLink* FSession = nullptr;  // while the session bus is up
  std::unique_ptr<DBusLink> FBus;
  std::string FStatusOwner;  // the unique name that answered for org.a11y.Status
  bool FStarted = false;
  bool FIsEnabled = false;
  bool FScreenReaderEnabled = false;
  bool FRegistered = false;
  bool FEmbedding = false;     // an Embed call waits for its answer
  std::string FRegistryOwner;  // the registry's unique name that answered it
  bool FDropBus = false;  // the accessibility bus is to be let go after this turn
  std::optional<Clock::time_point> FRetryAt;
};
