// Notices from the X11 backend: to the desktop's notification server on the session bus (here
// python3-dbusmock's notification daemon, which logs every call), and the program's own notice box
// where no server answers.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/desktop/DesktopNotifier.h"
#include "platform/linux/boxes/ErrorBoxView.h"
#include "platform/x11/X11Backend.h"
#include "tests/support/AccessibilityBus.h"
#include "tests/support/DaemonLog.h"
#include "tests/support/HeldClock.h"
#include "tests/support/Xvfb.h"
#include "ui/TForm.h"

#include <X11/Xatom.h>
#include "tests/support/XClient.h"
#include "tests/support/Patience.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const char* const kPython = "/usr/bin/python3";

const TNotice kWarning{"drive:1", "Drive D: is almost full", "d: [USB]\n700 MB free of 16000 MB (95 % used)",
                       TNotice::Level::Warning};
const TNotice kUrgent{"drive:1", "Drive D: is almost full", "d: [USB] 80 MB free of 16000 MB (99 % used)",
                      TNotice::Level::Urgent};
const TNotice kOther{"drive:2", "Drive E: is almost full", "e: /srv 10 MB free of 900 MB (98 % used)",
                     TNotice::Level::Warning};

// A process the test started, ended with it; what it prints is read a line at a time.
class Child {
 public:
  using Environment = std::vector<std::pair<std::string, std::string>>;
  explicit Child(const std::vector<std::string>& argv, const Environment& environment = {}) {
    int out[2];
    if (pipe(out) != 0) return;
    FPid = fork();
    if (FPid == 0) {
      const int devnull = open("/dev/null", O_WRONLY);
      dup2(out[1], STDOUT_FILENO);
      dup2(devnull, STDERR_FILENO);
      close(out[0]);
      for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    close(out[1]);
    FOut = out[0];
  }
  ~Child() {
    if (FOut >= 0) close(FOut);
    if (FPid <= 0) return;
    kill(FPid, SIGTERM);
    waitpid(FPid, nullptr, 0);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The next line it prints, without its newline; empty when none came in kPatience.
  std::string Line() {
    const auto deadline = Clock::now() + kPatience;
    for (std::size_t end; (end = FPending.find('\n')) == std::string::npos;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      pollfd p{FOut, POLLIN, 0};
      char buffer[256];
      ssize_t n = 0;
      if (left <= 0 || poll(&p, 1, int(left)) <= 0 || (n = read(FOut, buffer, sizeof buffer)) <= 0) return {};
      FPending.append(buffer, std::size_t(n));
    }
    const std::size_t end = FPending.find('\n');
    std::string line = FPending.substr(0, end);
    FPending.erase(0, end + 1);
    return line;
  }

 private:
  pid_t FPid = -1;
  int FOut = -1;
  std::string FPending;
};

bool NotificationServerOnBus() {
  return AccessibilityBus::Run(
             "dbus-send --session --print-reply --dest=org.freedesktop.DBus / "
             "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications")
             .find("boolean true") != std::string::npos;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}


class X11NoticeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    if (!OnPath("dbus-daemon") || !OnPath("dbus-send")) GTEST_SKIP() << "dbus-daemon or dbus-send is not installed";
    ASSERT_EQ(FServer.Start(), "");
    Peer = XOpenDisplay(FServer.Name().c_str());
    ASSERT_NE(Peer, nullptr);
    ASSERT_EQ(FBus.StartSession(), "");
  }
  void TearDown() override {
    FBackend.reset();
    FDaemon.reset();
    if (Peer) XCloseDisplay(Peer);
  }

  // The notification daemon on the session bus, logging into FLog.
  // The daemon's own capabilities where `capabilities` is none, else those (blank-separated).
  void StartDaemon(std::optional<std::string> capabilities = std::nullopt) {
    if (std::system((std::string(kPython) + " -c 'import dbusmock' 2>/dev/null").c_str()) != 0)
      GTEST_SKIP() << "python3-dbusmock is not installed";
    std::vector<std::string> command{kPython, "-m", "dbusmock", "--template", "notification_daemon", "-l", FLog.path};
    if (capabilities) command.insert(command.end(), {"-p", "{\"capabilities\": \"" + *capabilities + "\"}"});
    FDaemon = std::make_unique<Child>(command);
    ASSERT_TRUE(Until(NotificationServerOnBus)) << "the notification daemon did not start";
  }
  // A server that takes every call and never answers; it prints "asked" for each Notify.
  void StartSilentServer() {
    FDaemon = std::make_unique<Child>(std::vector<std::string>{kPython, "-c", R"(
import dbus, dbus.service, dbus.mainloop.glib
from gi.repository import GLib
dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
class Silent(dbus.service.Object):
    @dbus.service.method('org.freedesktop.Notifications', in_signature='susssasa{sv}i', out_signature='u',
                         async_callbacks=('reply', 'error'))
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout, reply, error):
        print('asked', flush=True)
bus = dbus.SessionBus()
name = dbus.service.BusName('org.freedesktop.Notifications', bus)
Silent(bus, '/org/freedesktop/Notifications')
GLib.MainLoop().run()
)"});
    ASSERT_TRUE(Until(NotificationServerOnBus)) << "the silent server did not start";
  }

  // The main window, made, shown and painted once, as the program has it before its first pass.
  X11Backend& Open() {
    FBackend = std::make_unique<X11Backend>(X11Backend::Options{FServer.Name()});
    EXPECT_TRUE(FBackend->Create(40, 30, 292, 331, "Quenlow"));
    FBackend->Show();
    const Surface first(292, 331);
    FBackend->Present(first, first.bounds());
    return *FBackend;
  }

  // Runs the window's loop until `done` holds; false when it never did. Events seen go to `seen`.
  bool Pump(const std::function<bool()>& done, std::vector<WindowEvent>* seen = nullptr) {
    for (const auto deadline = Clock::now() + kPatience; !done();) {
      if (Clock::now() >= deadline) return false;
      if (const std::optional<WindowEvent> e = FBackend->WaitEvent(20); e && seen) seen->push_back(*e);
    }
    return true;
  }
  // Waits, without the window's loop, until `done` holds.
  static bool Until(const std::function<bool()>& done) {
    for (const auto deadline = Clock::now() + kPatience; !done(); std::this_thread::sleep_for(10ms))
      if (Clock::now() >= deadline) return false;
    return true;
  }

  Window Box() const { return Window(FBackend->NoticeBoxId()); }
  bool BoxShown() {
    XWindowAttributes a{};
    return Box() && XGetWindowAttributes(Peer, Box(), &a) && a.map_state == IsViewable;
  }
  std::string Log() const { return ReadFile(FLog.path); }

  // The lines a screen reader's probe (tests/e2e/atspi_probe.py) prints, while the window's loop,
  // which answers its calls, goes on.
  std::vector<std::string> Probe(const std::string& arguments) {
    const std::string command =
        std::string(kPython) + " " + QUENLOW_SOURCE_DIR + "/tests/e2e/atspi_probe.py " + arguments + " 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    if (!out) return {};
    fcntl(fileno(out), F_SETFL, O_NONBLOCK);
    std::string text;
    bool ended = false;
    Pump([&] {
      char buffer[4096];
      for (ssize_t n; (n = read(fileno(out), buffer, sizeof buffer)) != 0;) {
        if (n < 0) return false;
        text.append(buffer, std::size_t(n));
      }
      return ended = true;
    });
    pclose(out);
    if (!ended) ADD_FAILURE() << "the probe did not finish";
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
      lines.push_back(line.substr(0, line.find('\t', line.find('\t', line.find('\t') + 1) + 1)));
    return lines;
  }

  struct TempFile {
    TempFile() {
      char name[] = "/tmp/quenlow-notices-XXXXXX";
      close(mkstemp(name));
      path = name;
    }
    ~TempFile() { unlink(path.c_str()); }
    std::string path;
  };

  const std::string& FServerName() const { return FServer.Name(); }

  Display* Peer = nullptr;
  AccessibilityBus FBus;
  TempFile FLog;
  std::unique_ptr<Child> FDaemon;
  std::unique_ptr<X11Backend> FBackend;

 private:
  Xvfb FServer;
};

// Warnings go to the desktop: a drive's urgent warning replaces its first (replaces_id), another
// drive has its own, and a withdrawn notice is closed. Only a note goes to the box.
TEST_F(X11NoticeTest, WarningsBecomeTheDesktopsNotificationsAndTheNextOfADriveReplacesItsLast) {
  StartDaemon();
  X11Backend& b = Open();
  b.Notify(kWarning);  // before the bus is up, as the first pass is: it waits for the link
  ASSERT_TRUE(Pump([&] { return DaemonCalls(Log(), "Notify").size() == 1; })) << Log();
  b.Notify(kUrgent);
  b.Notify(kOther);
  ASSERT_TRUE(Pump([&] { return DaemonCalls(Log(), "Notify").size() == 3; })) << Log();
  // D's urgent warning waits for the id of its first; E's goes at once, so the two may come either way.
  std::vector<std::string> d, e;
  for (const std::string& call : DaemonCalls(Log(), "Notify"))
    (call.find("\"Drive D: is almost full\"") != std::string::npos ? d : e).push_back(call);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0],
            "Notify \"Quenlow\" 0 \"quenlow\" \"Drive D: is almost full\" \"d: [USB]\n700 MB free of 16000 MB (95 % "
            "used)\" [] {\"urgency\": 1, \"desktop-entry\": \"quenlow\"} -1");
  EXPECT_EQ(d[1],
            "Notify \"Quenlow\" 1 \"quenlow\" \"Drive D: is almost full\" \"d: [USB] 80 MB free of 16000 MB (99 % "
            "used)\" [] {\"urgency\": 2, \"desktop-entry\": \"quenlow\"} -1");
  ASSERT_EQ(e.size(), 1u);
  EXPECT_TRUE(e[0].starts_with("Notify \"Quenlow\" 0 \"quenlow\" \"Drive E: is almost full\"")) << e[0];

  b.Withdraw(kUrgent.key);
  ASSERT_TRUE(Pump([&] { return !DaemonCalls(Log(), "CloseNotification").empty(); })) << Log();
  EXPECT_EQ(DaemonCalls(Log(), "CloseNotification"), std::vector<std::string>{"CloseNotification 1"});
  b.Notify(kWarning);  // warned again later: a new notification, replacing nothing
  ASSERT_TRUE(Pump([&] { return DaemonCalls(Log(), "Notify").size() == 4; })) << Log();
  EXPECT_TRUE(DaemonCalls(Log(), "Notify")[3].starts_with("Notify \"Quenlow\" 0 ")) << DaemonCalls(Log(), "Notify")[3];

  TNotice note{"settings", "Quenlow", "quenlow.conf, line 3: warn-at = lots", TNotice::Level::Note};
  b.Notify(note);
  EXPECT_TRUE(BoxShown() || Pump([&] { return BoxShown(); })) << "a note goes to the program's own box";
  EXPECT_EQ(DaemonCalls(Log(), "Notify").size(), 4u) << "a note went to the desktop";
}

// A server that reads the body as markup gets its &, < and > as entities; one that does not gets the
// text as it is.
TEST_F(X11NoticeTest, TheBodyIsEscapedWhereTheServerReadsMarkup) {
  const TNotice notice{"drive:1", "Drive D: is almost full", "d: /media/u/R&D<b>\n9 MB free of 900 MB (99 % used)",
                       TNotice::Level::Urgent};
  for (const bool markup : {true, false}) {
    SCOPED_TRACE(markup ? "body-markup" : "plain");
    StartDaemon(markup ? std::nullopt : std::optional<std::string>("body icon-static"));
    X11Backend& b = Open();
    b.Notify(notice);
    ASSERT_TRUE(Pump([&] { return DaemonCalls(Log(), "Notify").size() == 1; })) << Log();
    const std::string call = DaemonCalls(Log(), "Notify")[0];
    const std::string body = markup ? "\"d: /media/u/R&amp;D&lt;b&gt;\n9 MB" : "\"d: /media/u/R&D<b>\n9 MB";
    EXPECT_NE(call.find(body), std::string::npos) << call;
    EXPECT_NE(call.find("\"Drive D: is almost full\""), std::string::npos) << "the summary is never markup";
    FBackend.reset();
    FDaemon.reset();
    std::ofstream(FLog.path, std::ios::trunc).flush();
    ASSERT_TRUE(Until([] { return !NotificationServerOnBus(); }));
  }
}

// Where no server answers, the program's own box: one at a time, a newer notice replacing its
// text; it takes no focus, closes when its notice is withdrawn or the user closes it.
TEST_F(X11NoticeTest, WhereNoServerAnswersTheProgramsOwnBoxShowsOneNoticeAtATime) {
  struct Case {
    const char* name;
    bool bus;  // a session bus without a notification server (ServiceUnknown), or no bus at all
  };
  for (const Case& c : {Case{"no server on the bus", true}, Case{"no session bus", false}}) {
    SCOPED_TRACE(c.name);
    if (!c.bus) unsetenv("DBUS_SESSION_BUS_ADDRESS");
    X11Backend& b = Open();
    b.Notify(kWarning);
    ASSERT_TRUE(Pump([&] { return BoxShown(); })) << "no box appeared";
    const Window first = Box();

    XWMHints* hints = XGetWMHints(Peer, first);
    ASSERT_NE(hints, nullptr);
    EXPECT_TRUE((hints->flags & InputHint) && !hints->input) << "the box would take the focus";
    XFree(hints);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(Peer, first, XInternAtom(Peer, "_NET_WM_WINDOW_TYPE", False), 0, 1, False, XA_ATOM, &type,
                       &format, &count, &after, &data);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(*reinterpret_cast<Atom*>(data), XInternAtom(Peer, "_NET_WM_WINDOW_TYPE_NOTIFICATION", False));
    XFree(data);

    b.Notify(kOther);
    ASSERT_TRUE(Pump([&] { return Box() == first && BoxShown(); }));
    char* title = nullptr;
    ASSERT_TRUE(Pump([&] {
      if (title) XFree(title);
      title = nullptr;
      return XFetchName(Peer, first, &title) && std::string(title) == kOther.title;
    })) << "the box still shows the first notice";
    XFree(title);

    b.Withdraw(kWarning.key);
    EXPECT_EQ(Box(), first) << "the box closed when a notice it does not show was withdrawn";
    b.Withdraw(kOther.key);
    EXPECT_EQ(Box(), 0u) << "the box stayed after its notice was withdrawn";

    b.Notify(kUrgent);
    ASSERT_TRUE(Pump([&] { return BoxShown(); }));
    SendDeleteWindow(Peer, Box());
    EXPECT_TRUE(Pump([&] { return Box() == 0; })) << "the box did not close at the window manager's asking";
    FBackend.reset();
  }
}

// Where no server answers, the box offers what a notification's actions would: here "Open", and a
// click on it opens the drive's folder (xdg-open, there being no bus for a file manager).
TEST_F(X11NoticeTest, TheBoxOffersToOpenTheDrive) {
  if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  char dirName[] = "/tmp/quenlow-box-XXXXXX";
  ASSERT_NE(mkdtemp(dirName), nullptr);
  const std::string dir = dirName, drive = dir + "/R&D 'x' $(id)";
  ASSERT_EQ(mkdir(drive.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir + "/data").c_str(), 0755), 0);
  std::ofstream(dir + "/xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << dir << "/args'\n";
  chmod((dir + "/xdg-open").c_str(), 0755);
  const std::string path = getenv("PATH");
  setenv("PATH", (dir + ":" + path).c_str(), 1);
  setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
  setenv("XDG_DATA_DIRS", (dir + "/data").c_str(), 1);
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  X11Backend& b = Open();
  TNotice notice = kWarning;
  notice.place = drive;
  notice.local = true;
  b.Notify(notice);
  ASSERT_TRUE(Pump([&] { return BoxShown(); })) << "no box appeared";
  const ErrorBoxView view(notice.title, notice.text, ErrorBoxView::Icon::Warning, {"Open"});
  ASSERT_EQ(view.OtherButtons().size(), 1u);
  XWindowAttributes a{};
  XGetWindowAttributes(Peer, Box(), &a);
  EXPECT_EQ(a.width, view.Width()) << "the box has no room for its button";
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(Peer, Box(), DefaultRootWindow(Peer), 0, 0, &x, &y, &child);
  const Rect open = view.OtherButtons()[0];
  ASSERT_EQ(std::system(("DISPLAY=" + FServerName() + " xdotool mousemove " + std::to_string(x + (open.left + open.right) / 2) +
                         " " + std::to_string(y + (open.top + open.bottom) / 2) + " click 1")
                            .c_str()),
            0);
  EXPECT_TRUE(Pump([&] { return !ReadFile(dir + "/args").empty(); })) << "xdg-open did not start";
  EXPECT_EQ(ReadFile(dir + "/args"), drive + "\n");
  setenv("PATH", path.c_str(), 1);
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_DATA_DIRS");
  std::filesystem::remove_all(dir);
}

// The notice box, as another client finds it on the screen; 0 while there is none.
Window FindBox(Display* d) {
  const Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
  const Atom notification = XInternAtom(d, "_NET_WM_WINDOW_TYPE_NOTIFICATION", False);
  Window root = 0, parent = 0, *children = nullptr, found = 0;
  unsigned count = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    Atom actual = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, children[i], type, 0, 1, False, XA_ATOM, &actual, &format, &items, &after, &data) ==
            Success &&
        items == 1 && *reinterpret_cast<Atom*>(data) == notification)
      found = children[i];
    if (data) XFree(data);
  }
  if (children) XFree(children);
  return found;
}

// A server that takes the call and never answers, with the program's clock held: the window goes
// on meanwhile, and only once the clock has moved on by the time allowed does the box show.
TEST_F(X11NoticeTest, AServerThatNeverAnswersHoldsNothingAndTheBoxAppearsOnceTheTimeIsUp) {
  StartSilentServer();
  HeldClock clock;
  Child::Environment environment = clock.Environment();
  environment.emplace_back("DISPLAY", FServerName());
  Child window({NOTICE_PROBE}, environment);
  const std::string id = window.Line();
  ASSERT_TRUE(id.starts_with("window ")) << id;
  ASSERT_EQ(FDaemon->Line(), "asked") << "the notice did not reach the server";

  XResizeWindow(Peer, Window(std::stoul(id.substr(7))), 292, 200);
  XSync(Peer, False);
  EXPECT_EQ(window.Line(), "resize 292x200") << "the window no longer follows";
  EXPECT_EQ(FindBox(Peer), 0u) << "the box came before the time was up";

  clock.Advance(std::chrono::milliseconds(DesktopNotifier::AnswerMs));
  EXPECT_TRUE(Until([&] { return FindBox(Peer) != 0; })) << "no box once the server kept silent";
}

// A screen reader finds the box as an alert beside the window, its text as its name, until it
// closes; the window's own tree stays as it is.
TEST_F(X11NoticeTest, AScreenReaderFindsTheBoxAsAnAlertBesideTheWindow) {
  if (const std::string why = AccessibilityBus::Missing(); !why.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(FBus.StartLauncher(FServerName(), true));
  X11Backend& b = Open();
  TForm form(nullptr, &b);
  form.SetCaption("Quenlow");
  b.SetAccessibleRoot(&form);
  b.Notify(kWarning);  // no notification server on this bus
  ASSERT_TRUE(Pump([&] { return BoxShown(); }));
  EXPECT_EQ(Probe("tree quenlow 20"),
            (std::vector<std::string>{"0\tapplication\tquenlow", "1\tframe\tQuenlow",
                                      "1\talert\td: [USB] 700 MB free of 16000 MB (95 % used)"}));
  b.Withdraw(kWarning.key);
  EXPECT_EQ(Probe("tree quenlow 20"), (std::vector<std::string>{"0\tapplication\tquenlow", "1\tframe\tQuenlow"}));
  b.SetAccessibleRoot(nullptr);
}

}  // namespace
