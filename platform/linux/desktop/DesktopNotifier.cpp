/*
 * Shows notices as desktop notifications and carries out what the user clicks on them. A warning
 * that names a place goes from Notify to a worker thread, comes back through Dispatch into
 * Measured, and reaches Go, which sends it, queues it or gives it to the fallback box. Send and
 * Answered keep one entry per key in FStanding, so that a key has one Notify call under way at a
 * time. Signals from the server go through Invoked to Act, which the notice box's buttons reach
 * too. The notifier's own state belongs to the window's thread; workers touch just the shared
 * Done.
 */
#include "platform/linux/desktop/DesktopNotifier.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/linux/DriveOpeners.h"
#include "platform/linux/Trash.h"
#include "platform/linux/bus/DBusLink.h"
#include "platform/linux/bus/DBusWriter.h"

namespace {

constexpr const char* Service = "org.freedesktop.Notifications";
constexpr const char* Path = "/org/freedesktop/Notifications";

// The first line of a warning's text: the drive as its view names it.
std::string DriveName(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

// Work finished on another thread, each a step for the window's thread; the descriptor is readable
// while any waits. Shared with the threads, which may outlive the notifier.
struct DesktopNotifier::Done {
  // EFD_NONBLOCK lets Dispatch read when no step waits, and EFD_CLOEXEC keeps the descriptor out
  // of the programs started from here. If eventfd fails, Watch leaves the descriptor out, and
  // steps run when something else brings a Dispatch.
  int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  std::mutex lock;
  std::vector<std::function<void(DesktopNotifier&)>> steps;
  // Runs when the last holder lets go, which may be a worker that ends after the notifier. Steps
  // still queued then are dropped without running, and they take the notifier as an argument, so
  // none holds a pointer to one that is gone.
  ~Done() {
    if (fd >= 0) ::close(fd);
  }
  void Add(std::function<void(DesktopNotifier&)> step) {
    {
      std::lock_guard<std::mutex> hold(lock);
      steps.push_back(std::move(step));
    }
    // Written after the step is in the list, so that a window thread woken by it finds the step
    // there.
    const std::uint64_t one = 1;
    if (fd >= 0 && ::write(fd, &one, sizeof one) < 0) {
    }
  }
  // Runs `work` on a thread of its own, its end on the window's thread.
  static void Off(const std::shared_ptr<Done>& done, std::function<std::function<void(DesktopNotifier&)>()> work) {
    try {
      // The thread's copy of `done` keeps the mutex and the descriptor alive until its step is
      // added, whatever became of the notifier.
      std::thread([done, work = std::move(work)] { done->Add(work()); }).detach();
    } catch (const std::system_error&) {
      // No thread to be had: the step is dropped, as a query that never answers would be.
    }
  }
};

DesktopNotifier::DesktopNotifier(SessionBus& session, std::function<void(const TNotice&)> fallback)
    : FSession(session), FFallback(std::move(fallback)), FDone(std::make_shared<Done>()) {
  // The session calls back into this object from here until Remove in the destructor, so the
  // session has to outlive the notifier.
  FSession.Add(*this);
}

DesktopNotifier::~DesktopNotifier() { FSession.Remove(*this); }

void DesktopNotifier::Watch(std::vector<pollfd>& fds) const {
  if (FDone->fd >= 0) fds.push_back({FDone->fd, POLLIN, 0});
}

// Milliseconds until the nearest measuring deadline, 0 if one has passed and -1 if nothing is
// being measured. Deadlines 300 and 1200 ms off give 300. The cap of 1 << 30 keeps the count
// within an int.
int DesktopNotifier::TimeLeftMs() const {
  int left = -1;
  const auto now = std::chrono::steady_clock::now();
  for (const auto& [key, m] : FMeasuring) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(m.deadline - now).count();
    const int wait = ms <= 0 ? 0 : int(std::min<long long>(ms, 1 << 30));
    if (left < 0 || wait < left) left = wait;
  }
  return left;
}

void DesktopNotifier::Dispatch() {
  const auto now = std::chrono::steady_clock::now();
  std::vector<TNotice> late;
  // Warnings whose time is up are taken out first and sent after, so that nothing Go sets off
  // meets the map in the middle of an erase. A result that comes later finds no entry and is
  // dropped in Measured.
  std::erase_if(FMeasuring, [&](const auto& entry) {
    if (entry.second.deadline > now) return false;
    late.push_back(entry.second.notice);
    return true;
  });
  for (const TNotice& n : late) Go(n);
  std::uint64_t count = 0;
  // Reading sets the counter back to 0, and it has to come before the steps are taken. A step
  // added after the swap then makes the descriptor readable again; read afterwards, its signal
  // would be wiped and the step left lying.
  if (::read(FDone->fd, &count, sizeof count) < 0) {
  }
  std::vector<std::function<void(DesktopNotifier&)>> steps;
  {
    std::lock_guard<std::mutex> hold(FDone->lock);
    // Swapped out under the lock and run without it, so a worker that finishes meanwhile need not
    // wait for the steps to run.
    steps.swap(FDone->steps);
  }
  for (const auto& step : steps) step(*this);
}

void DesktopNotifier::Notify(const TNotice& notice) {
  if (notice.level == TNotice::Level::Note) {
    FFallback(notice);
    return;
  }
  if (notice.place.empty()) {
    Go(notice);
    return;
  }
  // What the warning offers is found first, off this thread: the trash's walk touches the drive.
  const unsigned generation = ++FGeneration;
  FMeasuring[notice.key] = {generation, std::chrono::steady_clock::now() + std::chrono::milliseconds(TrashWaitMs), notice};
  TrashPlaces places{notice.place, DataHome(), ::getuid()};
  // The lambda owns copies of all it uses, since it may outlive this call and the notifier. Should
  // no thread start, the entry's deadline still sends the warning from Dispatch.
  Done::Off(FDone, [notice, generation, places = std::move(places)]() -> std::function<void(DesktopNotifier&)> {
    Ways ways;
    std::string line;
    if (notice.local) {
      const TrashSize size =
          MeasureTrash(places, std::chrono::steady_clock::now() + std::chrono::milliseconds(TrashWalkMs));
      ways.trashHolds = size.holdsFiles;
      if (size.holdsFiles) line = TrashAmountText(size) + " of it is in the trash";
    }
    ways.analyzer = DiskUsageAnalyzer(notice.place);
    return [notice, generation, line, ways](DesktopNotifier& n) mutable {
      n.Measured(std::move(notice), generation, line, std::move(ways));
    };
  });
}

void DesktopNotifier::Measured(TNotice notice, unsigned generation, const std::string& trashLine, Ways ways) {
  const auto it = FMeasuring.find(notice.key);
  // Withdrawn, sent without it for taking too long, or a newer one came.
  if (it == FMeasuring.end() || it->second.generation != generation) return;
  FMeasuring.erase(it);
  if (!trashLine.empty()) notice.text.append("\n").append(trashLine);
  // Stored before Go, because Send and ToBox look up by key which actions to offer.
  FWays[notice.key] = std::move(ways);
  Go(notice);
}

// Sends when the server's abilities are known, goes to the box when the bus is down, and otherwise
// queues. The queue holds one notice per key: a newer one takes the older one's place in the
// order.
void DesktopNotifier::Go(const TNotice& notice) {
  if (FLink && FCapable) {
    Send(notice);
    return;
  }
  if (!FLink && FSession.Current() == SessionBus::State::Down) {
    ToBox(notice);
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
  // With the entry gone, the worker's result is ignored when it arrives.
  if (const auto m = FMeasuring.find(key); m != FMeasuring.end()) FMeasuring.erase(m);
  std::erase_if(FWaiting, [key](const TNotice& n) { return n.key == key; });
  const auto it = FStanding.find(key);
  if (it == FStanding.end()) return;
  // The server's id is not known yet, so nothing can be closed now. The mark makes Answered close
  // the notification as soon as the id comes.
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
  // Holds notices back in FWaiting until Capable has run for this link, as the body's form and the
  // actions depend on its answer.
  FCapable = false;
  FLink->AddMatch("type='signal',interface='org.freedesktop.Notifications',member='ActionInvoked'");
  FLink->AddMatch("type='signal',interface='org.freedesktop.Notifications',member='ActivationToken'");
  DBusMessage* call = DBus().message_new_method_call(Service, Path, Service, "GetCapabilities");
  FLink->Call(
      call, [this](DBusMessage* reply) { Capable(reply); }, AnswerMs);
  DBus().message_unref(call);
}

// A missing or failed answer counts as a server with neither markup nor actions, so the waiting
// notices still go out, as plain text.
void DesktopNotifier::Capable(DBusMessage* reply) {
  FCapable = true;
  FMarkup = false;
  FActions = false;
  DBusMessageIter it, names;
  if (reply && DBus().message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
      DBus().message_iter_init(reply, &it) && DBus().message_iter_get_arg_type(&it) == DBUS_TYPE_ARRAY) {
    DBus().message_iter_recurse(&it, &names);
    // The argument type stops being a string at the array's end, which ends the loop.
    while (DBus().message_iter_get_arg_type(&names) == DBUS_TYPE_STRING) {
      const char* name = nullptr;
      DBus().message_iter_get_basic(&names, &name);
      if (std::string_view(name) == "body-markup") FMarkup = true;
      if (std::string_view(name) == "actions") FActions = true;
      DBus().message_iter_next(&names);
    }
  }
  if (!FLink) return;
  std::vector<TNotice> waiting;
  waiting.swap(FWaiting);
  for (const TNotice& n : waiting) Send(n);
}

void DesktopNotifier::SessionDown() {
  FLink = nullptr;
  FCapable = false;
  // Ids of a server reached over a link now gone mean nothing to the next.
  std::erase_if(FStanding, [](const auto& entry) { return !entry.second.asking; });
  std::vector<TNotice> waiting;
  // Emptied before the loop, so a notice queued from within the fallback would not change the list
  // being walked.
  waiting.swap(FWaiting);
  for (const TNotice& n : waiting) ToBox(n);
}

void DesktopNotifier::Send(const TNotice& notice) {
  Standing& standing = FStanding[notice.key];
  if (standing.asking) {  // its id is not known yet: the newer goes once it is
    standing.next = notice;
    standing.withdrawn = false;
    return;
  }
  // From here until Answered, further notices of this key wait in `next`, where a newer one
  // overwrites an older.
  standing.asking = true;
  standing.shown = notice;
  DBusMessage* call = DBus().message_new_method_call(Service, Path, Service, "Notify");
  DBusWriter w(call);
  // The id of the notification already standing makes the server replace it; 0 asks for a new one.
  w.String("Quenlow").UInt32(standing.id).String("quenlow").String(notice.title);
  w.String(FMarkup ? Escaped(notice.text) : notice.text);
  // Actions are a flat list of name and label in turn. The array is written even when empty, since
  // the call's signature requires it. The names have to match those ToBox writes and Act compares.
  w.Open(DBUS_TYPE_ARRAY, "s");
  if (FActions && !notice.place.empty()) {
    w.String("default").String("Open");
    const auto ways = FWays.find(notice.key);
    if (ways != FWays.end() && ways->second.analyzer) w.String("examine").String("Examine\u2026");
    if (ways != FWays.end() && ways->second.trashHolds) w.String("empty-trash").String("Empty Trash");
  }
  w.Close();
  w.Open(DBUS_TYPE_ARRAY, "{sv}");
  const unsigned char urgency = notice.level == TNotice::Level::Urgent ? 2 : 1;  // critical : normal
  w.Open(DBUS_TYPE_DICT_ENTRY).String("urgency").Open(DBUS_TYPE_VARIANT, "y").Byte(urgency).Close().Close();
  w.Open(DBUS_TYPE_DICT_ENTRY).String("desktop-entry").Open(DBUS_TYPE_VARIANT, "s").String("quenlow").Close().Close();
  w.Close();
  // An expiry of -1 leaves the time on screen to the server.
  w.Int32(-1);
  FLink->Call(
      call, [this, notice](DBusMessage* reply) { Answered(notice, reply); }, AnswerMs);
  DBus().message_unref(call);
}

// Settles what happened while the call was out. Send and Withdraw each clear what the other set,
// so at most one of `next` and `withdrawn` holds here. Without a usable id, the newest notice goes
// to the box, unless it was withdrawn.
void DesktopNotifier::Answered(const TNotice& notice, DBusMessage* reply) {
  const auto it = FStanding.find(notice.key);
  if (it == FStanding.end()) return;
  Standing& standing = it->second;
  standing.asking = false;
  dbus_uint32_t id = 0;
  const bool shown = reply && DBus().message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
                     DBus().message_get_args(reply, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
  if (!shown) {
    // Moved out before the erase, which destroys the entry that `standing` refers to.
    std::optional<TNotice> next = std::move(standing.next);
    const bool withdrawn = standing.withdrawn;
    FStanding.erase(it);
    if (!withdrawn) ToBox(next ? *next : notice);
    return;
  }
  standing.id = id;
  if (const char* server = DBus().message_get_sender(reply)) FServer = server;
  if (standing.withdrawn) {
    Close(id);
    FStanding.erase(it);
  } else if (standing.next) {
    // Taken out of the entry before Send fills it again. The id is already stored, so this notice
    // replaces the one just shown.
    const TNotice next = std::move(*standing.next);
    standing.next.reset();
    if (FLink)
      Send(next);
    else
      ToBox(next);
  }
}

// Goes once over the original text, so an & written here is not escaped again: "a<b & c" becomes
// "a&lt;b &amp; c".
std::string DesktopNotifier::Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

void DesktopNotifier::SessionSignal(DBusMessage* m) {
  const bool invoked = DBus().message_is_signal(m, Service, "ActionInvoked");
  if (!invoked && !DBus().message_is_signal(m, Service, "ActivationToken")) return;
  // Only the server that showed the warnings speaks for the user's clicks on them.
  const char* sender = DBus().message_get_sender(m);
  // Until a first Notify has been answered, FServer is empty and these signals are ignored.
  if (FServer.empty() || !sender || FServer != sender) return;
  dbus_uint32_t id = 0;
  const char* text = nullptr;
  if (!DBus().message_get_args(m, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID)) return;
  if (invoked)
    Invoked(id, text);
  else
    FTokens[id] = text;  // it comes just before the action it is for
}

void DesktopNotifier::Invoked(unsigned id, std::string_view action) {
  // Id 0 marks entries the server has not answered yet, so it must not match one of them.
  const auto it = std::find_if(FStanding.begin(), FStanding.end(),
                               [id](const auto& entry) { return entry.second.id == id && id != 0; });
  std::string token;
  // The token is removed even if no warning matches, as it belongs to this one click.
  if (const auto t = FTokens.find(id); t != FTokens.end()) {
    token = t->second;
    FTokens.erase(t);
  }
  if (it == FStanding.end()) return;
  const TNotice warning = it->second.shown;
  Act(warning, action, token);
}

void DesktopNotifier::Act(const TNotice& warning, std::string_view action, const std::string& token) {
  if (warning.place.empty()) return;
  if (action == "default") {
    OpenFolder(warning.place, token);
  } else if (action == "examine") {
    const auto ways = FWays.find(warning.key);
    if (ways != FWays.end() && ways->second.analyzer) StartProgram(*ways->second.analyzer, {});
  } else if (action == "empty-trash") {
    Empty(warning);
  }
}

// Takes a copy, as the actions are rebuilt here from FWays by the rules Send uses for a server
// that shows actions.
void DesktopNotifier::ToBox(TNotice notice) {
  notice.actions.clear();
  if (!notice.place.empty() && notice.level != TNotice::Level::Note) {
    notice.actions.emplace_back("default", "Open");
    const auto ways = FWays.find(notice.key);
    if (ways != FWays.end() && ways->second.analyzer) notice.actions.emplace_back("examine", "Examine\u2026");
    if (ways != FWays.end() && ways->second.trashHolds) notice.actions.emplace_back("empty-trash", "Empty Trash");
  }
  FFallback(notice);
}

void DesktopNotifier::OpenFolder(const std::string& folder, const std::string& token) {
  // Holds copies of both strings, because it may run from the reply's callback, long after this
  // call returned.
  const auto xdgOpen = [folder, token] {
    StartProgram({"xdg-open", folder}, token.empty() ? std::vector<std::string>{}
                                                     : std::vector<std::string>{"XDG_ACTIVATION_TOKEN=" + token});
  };
  if (!FLink) return xdgOpen();
  DBusMessage* call = DBus().message_new_method_call("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                     "org.freedesktop.FileManager1", "ShowFolders");
  DBusWriter w(call);
  w.Open(DBUS_TYPE_ARRAY, "s").String(FileUri(folder)).Close();
  w.String(token);
  FLink->Call(
      call,
      [xdgOpen](DBusMessage* reply) {
        if (!reply || DBus().message_get_type(reply) != DBUS_MESSAGE_TYPE_METHOD_RETURN) xdgOpen();
      },
      AnswerMs);
  DBus().message_unref(call);
}

void DesktopNotifier::Empty(const TNotice& warning) {
  TrashPlaces places{warning.place, DataHome(), ::getuid()};
  const std::string drive = DriveName(warning.text);
  const std::string key = "trash:" + warning.key;
  // Cleared at once, so the warning does not offer emptying again unless a new measurement finds
  // files.
  FWays[warning.key].trashHolds = false;
  Done::Off(FDone, [places = std::move(places), drive, key]() -> std::function<void(DesktopNotifier&)> {
    const TrashEmptied emptied = EmptyTrash(places);
    // The report has a key of its own, "trash:" and the warning's, so it does not replace the
    // warning. With 3 failures it names the first and adds "nor 2 more".
    TNotice told{key, "Trash emptied", drive + "\n" + TrashAmountText({emptied.bytes, true, true}) + " freed"};
    if (emptied.failures > 0) {
      told.title = "The trash could not be emptied entirely";
      told.text += "\n" + emptied.firstFailure + " could not be removed (" + emptied.failureReason + ")";
      if (emptied.failures > 1) told.text += ", nor " + std::to_string(emptied.failures - 1) + " more";
    }
    return [told](DesktopNotifier& n) { n.Notify(told); };
  });
}

void DesktopNotifier::Close(unsigned id) {
  if (!FLink || id == 0) return;
  DBusMessage* call = DBus().message_new_method_call(Service, Path, Service, "CloseNotification");
  DBusWriter(call).UInt32(id);
  // No answer is wanted, so the message goes out by Send, without a callback.
  DBus().message_set_no_reply(call, TRUE);
  FLink->Send(call);
  DBus().message_unref(call);
}
