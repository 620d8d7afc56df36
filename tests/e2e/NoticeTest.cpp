// The real program warning before a drive fills: a loop-mounted image filled and freed step by
// step, a click on the window surveying after each step, and python3-dbusmock's notification
// daemon on a private session bus recording every call it gets.
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/Rect.h"
#include "survey/DriveWarnings.h"
#include "survey/SurveyPass.h"
#include "tests/platform/MountHelpers.h"
#include "tests/support/AccessibilityBus.h"
#include "tests/support/DaemonLog.h"
#include "tests/support/HeldClock.h"
#include "tests/support/Xvfb.h"

#include "tests/support/QuenlowProcess.h"
#include "tests/support/RunCommand.h"
#include "tests/e2e/EndToEnd.h"

namespace {

using namespace std::chrono_literals;



// A loop-mounted ext4 image with no blocks kept for root, so that its used share is what a file
// in it takes. A large one is sparse: only what its filesystem writes takes room.
class Drive {
 public:
  Drive(const TempDir& dir, const std::string& name, const std::string& size = "256M") : FMount(dir.Subdir(name)) {
    const std::string image = dir.path() + "/" + name + ".img";
    FMade = Shell("truncate -s " + size + " '" + image + "' && mkfs.ext4 -q -F -m 0 -E lazy_itable_init=1," +
                  "lazy_journal_init=1 '" + image + "' && mount -o loop '" + image + "' '" + FMount + "'");
  }
  bool Made() const { return FMade; }
  const std::string& Path() const { return FMount; }
  bool MakeReadOnly() { return Shell("mount -o remount,ro '" + FMount + "'"); }
  // The figure its gauge draws.
  int Percent() const {
    struct statvfs s {};
    if (statvfs(FMount.c_str(), &s) != 0) return -1;
    return GaugePercent(Megabytes(std::int64_t(s.f_blocks * s.f_frsize)),
                        Megabytes(std::int64_t(s.f_bavail * s.f_frsize)));
  }
  // Fills it to `share` (0..1) of its size with one file, which grows or shrinks; returns the figure.
  int FillTo(double share) {
    struct statvfs s {};
    if (statvfs(FMount.c_str(), &s) != 0) return -1;
    const double size = double(s.f_blocks * s.f_frsize), free = double(s.f_bavail * s.f_frsize);
    FBallast = std::max<std::int64_t>(0, FBallast + std::int64_t(free - size * (1 - share)));
    const int fd = open((FMount + "/ballast").c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0) return -1;
    const bool done = ftruncate(fd, 0) == 0 && (FBallast == 0 || fallocate(fd, 0, 0, FBallast) == 0) && syncfs(fd) == 0;
    close(fd);
    return done ? Percent() : -1;
  }

 private:
  std::string FMount;
  bool FMade = false;
  std::int64_t FBallast = 0;
};

class NoticeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = FServer.Start(); !why.empty()) GTEST_SKIP() << why;
    if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    if (!OnPath("dbus-daemon") || !OnPath("dbus-send")) GTEST_SKIP() << "dbus-daemon or dbus-send is not installed";
    if (std::system("/usr/bin/python3 -c 'import dbusmock' 2>/dev/null") != 0)
      GTEST_SKIP() << "python3-dbusmock is not installed";
    if (geteuid() != 0) GTEST_SKIP() << "a root of the test's own needs root to mount";
    // Drive C there is a small tmpfs of its own, far from full; D and E are the test's.
    if (const std::string why = EnterPrivateRoot(); !why.empty()) GTEST_SKIP() << why;
    FDir = std::make_unique<TempDir>();  // in the private /tmp
    FDisplay = XOpenDisplay(FServer.Name().c_str());
    ASSERT_NE(FDisplay, nullptr);
    ASSERT_EQ(FBus.StartSession(), "");
    FLog = FDir->path() + "/notifications.log";
    ASSERT_NO_FATAL_FAILURE(StartDaemon());
  }
  // The notification daemon, with its own capabilities or those given (blank-separated).
  void StartDaemon(const std::string& capabilities = "") {
    std::vector<std::string> command{"/usr/bin/python3", "-m", "dbusmock", "--template", "notification_daemon",
                                     "-l", FLog};
    if (!capabilities.empty()) command.insert(command.end(), {"-p", "{\"capabilities\": \"" + capabilities + "\"}"});
    FDaemon.reset();
    ASSERT_TRUE(WaitFor([] { return !NameOwned("org.freedesktop.Notifications"); }, kPatience));
    FDaemon = std::make_unique<QuenlowProcess>(command);
    ASSERT_TRUE(WaitFor([] { return NameOwned("org.freedesktop.Notifications"); }, kPatience))
        << "the notification daemon did not start";
  }
  static bool NameOwned(const std::string& name) {
    return AccessibilityBus::Run(
               "dbus-send --session --print-reply --dest=org.freedesktop.DBus / "
               "org.freedesktop.DBus.NameHasOwner string:" +
               name)
               .find("boolean true") != std::string::npos;
  }
  // The daemon emits ActionInvoked for notification `id`, as when the user picks `action`.
  static bool Invoke(unsigned id, const std::string& action) {
    return Shell("/usr/bin/python3 -c \"import dbus; o = dbus.SessionBus().get_object("
                 "'org.freedesktop.Notifications', '/org/freedesktop/Notifications'); "
                 "o.EmitSignal('org.freedesktop.Notifications', 'ActionInvoked', 'us', [dbus.UInt32(" +
                 std::to_string(id) + "), '" + action + "'], dbus_interface='org.freedesktop.DBus.Mock')\"");
  }
  void TearDown() override {
    FProgram.reset();
    FFileManager.reset();
    FDaemon.reset();
    if (FDisplay) XCloseDisplay(FDisplay);
  }

  // The program on a held clock, so that only a click surveys.
  void Start(std::vector<std::string> arguments = {}, const QuenlowProcess::Environment& more = {}) {
    arguments.insert(arguments.begin(), kBin + "/quenlow");
    QuenlowProcess::Environment environment = FClock.Environment();
    environment.insert(environment.end(), more.begin(), more.end());
    environment.insert(environment.begin(), {"DISPLAY", FServer.Name()});
    FProgram = std::make_unique<QuenlowProcess>(arguments, environment);
    ASSERT_TRUE(WaitFor([&] { return (FWindow = FindQuenlowWindow(FDisplay)) != 0; }, kPatience))
        << "no window appeared";
  }
  void Survey() {
    ASSERT_TRUE(Shell("DISPLAY=" + FServer.Name() + " xdotool mousemove --window " + std::to_string(FWindow) + " " +
                      std::to_string(kBand.x) + " " + std::to_string(kBand.y) + " click 1"));
  }
  // Waits until the program has handled what came before: it takes its width back after a resize.
  bool RoundTrip() {
    XResizeWindow(FDisplay, FWindow, 400, 331);
    XSync(FDisplay, False);
    return WaitFor(
        [&] {
          XWindowAttributes a{};
          XGetWindowAttributes(FDisplay, FWindow, &a);
          return a.width == 292;
        },
        kPatience);
  }
  // Waits until whatever the program has sent the notification daemon so far is in the log. The
  // program answers a ping on its session link (libdbus does) after all it sent there before, and
  // the daemon takes its calls in the order the bus hands them over, so once the daemon has
  // answered a call made after that answer, the program's calls are behind it.
  bool Settled() {
    std::string name;
    const bool found = WaitFor(
        [&] {
          const std::string names = AccessibilityBus::Run(
              "dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListNames");
          for (std::size_t at = 0; (at = names.find("string \":", at)) != std::string::npos;) {
            const std::size_t end = names.find('"', at + 8);
            const std::string candidate = names.substr(at + 8, end - at - 8);
            const std::string pid = AccessibilityBus::Run(
                "dbus-send --session --print-reply --dest=org.freedesktop.DBus / "
                "org.freedesktop.DBus.GetConnectionUnixProcessID string:" +
                candidate);
            if (pid.find("uint32 " + std::to_string(FProgram->Pid())) != std::string::npos) name = candidate;
            at = end;
          }
          return !name.empty();
        },
        kPatience);
    return found &&
           AccessibilityBus::Run("dbus-send --session --print-reply --dest=" + name +
                                 " / org.freedesktop.DBus.Peer.Ping")
                   .find("method return") != std::string::npos &&
           AccessibilityBus::Run(
               "dbus-send --session --print-reply --dest=org.freedesktop.Notifications "
               "/org/freedesktop/Notifications org.freedesktop.Notifications.GetServerInformation")
                   .find("method return") != std::string::npos;
  }
  std::vector<std::string> Notified() const { return DaemonCallsIn(FLog, "Notify"); }
  // Once the program has told all it had to tell: one warning, of the drive at `letter`.
  void ExpectOnlyTheWarningOf(char letter) {
    ASSERT_TRUE(WaitFor([&] { return !Notified().empty(); }, kPatience)) << "no warning came";
    ASSERT_TRUE(RoundTrip()) << "the program stopped answering";
    ASSERT_TRUE(Settled()) << "the program's session link did not answer";
    ASSERT_EQ(Notified().size(), 1u) << ::testing::PrintToString(Notified());
    EXPECT_NE(Notified()[0].find(std::string("\"Drive ") + letter + ": is almost full\""), std::string::npos)
        << Notified()[0];
  }
  std::vector<std::string> Closed() const { return DaemonCallsIn(FLog, "CloseNotification"); }
  bool NotifiedCount(std::size_t count) {
    return WaitFor([&] { return Notified().size() >= count; }, kPatience) && Notified().size() == count;
  }

  static bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= end) return false;
      usleep(20000);
    }
    return true;
  }

  std::unique_ptr<QuenlowProcess> FFileManager;
  Xvfb FServer;
  Display* FDisplay = nullptr;
  AccessibilityBus FBus;
  std::unique_ptr<TempDir> FDir;
  std::string FLog;
  std::unique_ptr<QuenlowProcess> FDaemon;
  HeldClock FClock;
  std::unique_ptr<QuenlowProcess> FProgram;
  Window FWindow = 0;
};

// What the daemon got for drive D: its replaces_id, the urgency and the used share it reads.
std::string Summary(const std::string& call) {
  std::istringstream in(call);
  std::string member, app, replaces;
  in >> member >> app >> replaces;
  const std::size_t urgency = call.find("\"urgency\": ");
  const std::size_t share = call.find(" % used)");
  const std::size_t open = call.rfind('(', share);
  return replaces + " " + (urgency == std::string::npos ? "?" : call.substr(urgency + 11, 1)) + " " +
         (share == std::string::npos ? "?" : call.substr(open + 1, share - open - 1)) +
         (call.find("\"Drive D: is almost full\"") != std::string::npos ? " D" : " ?") +
         (call.find("\"desktop-entry\": \"quenlow\"") != std::string::npos ? "" : " no desktop-entry");
}

// One warning at the level and an urgent one replacing it; freed well below and filled again, a
// new warning; freed only a little and filled again, none. Drive E, warned and freed beside it,
// shows that the program has surveyed and told all it had to tell about D before.
TEST_F(NoticeTest, ADriveWarnsOnceAtTheLevelThenUrgentlyAndAgainOnlyAfterItWasFreedWellBelow) {
  Drive d(*FDir, "d"), e(*FDir, "e");
  if (!d.Made() || !e.Made()) GTEST_SKIP() << "no loop device to mount an image on";
  Start();

  ASSERT_EQ(d.FillTo(0.96), 96);
  Survey();
  ASSERT_TRUE(NotifiedCount(1));
  EXPECT_EQ(Summary(Notified()[0]), "0 1 96 D");

  ASSERT_EQ(d.FillTo(0.995), 99);
  Survey();
  ASSERT_TRUE(NotifiedCount(2));
  EXPECT_EQ(Summary(Notified()[1]), "1 2 99 D") << "the urgent warning does not replace the first";

  ASSERT_EQ(d.FillTo(0.85), 85);
  Survey();
  ASSERT_TRUE(WaitFor([&] { return !Closed().empty(); }, kPatience)) << "the warning stayed";
  EXPECT_EQ(Closed(), std::vector<std::string>{"CloseNotification 1"});
  ASSERT_EQ(d.FillTo(0.96), 96);
  Survey();
  ASSERT_TRUE(NotifiedCount(3));
  EXPECT_EQ(Summary(Notified()[2]), "0 1 96 D") << "no new warning after the drive was freed";

  ASSERT_EQ(d.FillTo(0.93), 93);
  ASSERT_EQ(e.FillTo(0.96), 96);
  Survey();
  ASSERT_TRUE(NotifiedCount(4)) << "E's warning did not come, or D warned again";
  EXPECT_NE(Notified()[3].find("\"Drive E: is almost full\""), std::string::npos) << Notified()[3];
  ASSERT_EQ(d.FillTo(0.96), 96);
  ASSERT_EQ(e.FillTo(0.50), 50);
  Survey();
  ASSERT_TRUE(WaitFor([&] { return Closed().size() == 2; }, kPatience)) << "E's warning was not withdrawn";
  EXPECT_EQ(Notified().size(), 4u) << "D, back at 96 after 93, warned again";
}

// The first pass runs before the session bus is reached: a drive already over the level then
// warns once the link is up.
TEST_F(NoticeTest, ADriveAlreadyFullAtTheStartWarnsOnceTheBusIsReached) {
  Drive d(*FDir, "d");
  if (!d.Made()) GTEST_SKIP() << "no loop device to mount an image on";
  ASSERT_EQ(d.FillTo(0.995), 99);
  Start();
  ASSERT_TRUE(NotifiedCount(1));
  EXPECT_EQ(Summary(Notified()[0]), "0 2 99 D");
}

TEST_F(NoticeTest, WithWarningsOffAFullDriveTellsNothing) {
  Drive d(*FDir, "d");
  if (!d.Made()) GTEST_SKIP() << "no loop device to mount an image on";
  ASSERT_EQ(d.FillTo(0.995), 99);
  Start({"--warn-at", "off"});
  Survey();
  ASSERT_TRUE(RoundTrip()) << "the program stopped answering";
  ASSERT_TRUE(Settled()) << "the program's session link did not answer";
  EXPECT_EQ(Notified(), std::vector<std::string>{});
}

// A drive mounted read-only and a large one filled on purpose raise nothing; a small one as full
// beside them warns, which shows that the pass reached them all.
TEST_F(NoticeTest, ReadOnlyAndLargeDrivesFilledOnPurposeRaiseNoWarning) {
  Drive readOnly(*FDir, "d"), large(*FDir, "e", "1200G"), small(*FDir, "f");
  if (!readOnly.Made() || !large.Made() || !small.Made()) GTEST_SKIP() << "no loop device to mount an image on";
  ASSERT_EQ(readOnly.FillTo(0.985), 98);
  ASSERT_TRUE(readOnly.MakeReadOnly());
  ASSERT_EQ(large.FillTo(0.965), 96);
  ASSERT_EQ(small.FillTo(0.985), 98);
  Start();
  Survey();
  ExpectOnlyTheWarningOf('F');
}

// An ignored mount point stays quiet; the amount given on the command line is what counts.
TEST_F(NoticeTest, AnIgnoredDriveAndOneWithMoreThanTheAmountFreeRaiseNoWarning) {
  Drive ignored(*FDir, "d"), roomy(*FDir, "e"), full(*FDir, "f");
  if (!ignored.Made() || !roomy.Made() || !full.Made()) GTEST_SKIP() << "no loop device to mount an image on";
  ASSERT_EQ(ignored.FillTo(0.995), 99);
  ASSERT_EQ(roomy.FillTo(0.955), 95);  // about 11 MB free
  ASSERT_EQ(full.FillTo(0.985), 98);   // about 4 MB free
  const std::string config = FDir->Subdir("config");
  std::ofstream(FDir->Subdir("config/quenlow") + "/quenlow.conf") << "ignore = " << ignored.Path() << "\n";
  Start({"--warn-below", "8M"}, {{"XDG_CONFIG_HOME", config}});
  Survey();
  ExpectOnlyTheWarningOf('F');
}

// A mount point with markup's characters goes out escaped to a server that reads markup; a server
// without actions gets none, and a trash that holds nothing is not named.
TEST_F(NoticeTest, AMountPointWithMarkupCharactersGoesOutEscapedAndNoActionsToAServerWithout) {
  Drive d(*FDir, "R&D<b>");
  if (!d.Made()) GTEST_SKIP() << "no loop device to mount an image on";
  ASSERT_EQ(d.FillTo(0.985), 98);
  Start();
  ASSERT_TRUE(NotifiedCount(1));
  EXPECT_NE(Notified()[0].find("/R&amp;D&lt;b&gt;\n"), std::string::npos) << Notified()[0];
  EXPECT_EQ(Notified()[0].find("R&D<b>"), std::string::npos) << Notified()[0];
  EXPECT_NE(Notified()[0].find("used)\" [] {"), std::string::npos) << Notified()[0];
}

// A stick whose trash holds 100 MB, one link in it leading out: the warning names the trash and
// offers its actions; a click opens the drive's folder in the file manager; emptying the trash
// frees it, says so, and leaves what the link leads to whole.
TEST_F(NoticeTest, TheWarningNamesTheTrashOpensTheDriveAndEmptiesTheTrashOnly) {
  ASSERT_NO_FATAL_FAILURE(StartDaemon("body body-markup actions"));
  const std::string fileManagerLog = FDir->path() + "/filemanager.log";
  FFileManager = std::make_unique<QuenlowProcess>(std::vector<std::string>{
      "/usr/bin/python3", "-m", "dbusmock", "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", "-l", fileManagerLog});
  ASSERT_TRUE(WaitFor([] { return NameOwned("org.freedesktop.FileManager1"); }, kPatience));
  ASSERT_TRUE(Shell("dbus-send --session --print-reply --dest=org.freedesktop.FileManager1 "
                    "/org/freedesktop/FileManager1 org.freedesktop.DBus.Mock.AddMethod "
                    "string:org.freedesktop.FileManager1 string:ShowFolders string:ass string: string:"));

  Drive d(*FDir, "d");
  if (!d.Made()) GTEST_SKIP() << "no loop device to mount an image on";
  const std::string trash = d.Path() + "/.Trash-" + std::to_string(getuid());
  const std::string outside = FDir->Subdir("mine");
  ASSERT_TRUE(Shell("mkdir -p '" + trash + "/files' '" + trash + "/info' && fallocate -l 100M '" + trash +
                    "/files/film.mkv' && ln -s '" +
                    outside + "' '" + trash + "/files/link out' && fallocate -l 1M '" + outside + "/precious'"));
  std::ofstream(trash + "/info/film.mkv.trashinfo") << "[Trash Info]\nPath=/film.mkv\n";
  ASSERT_EQ(d.FillTo(0.985), 98);
  Start();
  ASSERT_TRUE(NotifiedCount(1));
  const std::string warning = Notified()[0];
  EXPECT_NE(warning.find("\n100 MB of it is in the trash\""), std::string::npos) << warning;
  EXPECT_NE(warning.find("\"default\", \"Open\""), std::string::npos) << warning;
  EXPECT_NE(warning.find("\"empty-trash\", \"Empty Trash\""), std::string::npos) << warning;

  ASSERT_TRUE(Invoke(1, "default"));
  EXPECT_TRUE(WaitFor([&] { return !DaemonCallsIn(fileManagerLog, "ShowFolders").empty(); }, kPatience))
      << "the file manager was not asked";
  const std::vector<std::string> shown = DaemonCallsIn(fileManagerLog, "ShowFolders");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("\"file://" + d.Path() + "\""), std::string::npos) << shown[0];

  // The same signal from another client on the bus is not the user's click.
  ASSERT_TRUE(Shell("dbus-send --session --type=signal /org/freedesktop/Notifications "
                    "org.freedesktop.Notifications.ActionInvoked uint32:1 string:empty-trash"));
  ASSERT_TRUE(RoundTrip()) << "the program stopped answering";
  ASSERT_TRUE(Settled()) << "the program's session link did not answer";
  EXPECT_TRUE(std::filesystem::exists(trash + "/files/film.mkv")) << "another client emptied the trash";

  ASSERT_TRUE(Invoke(1, "empty-trash"));
  ASSERT_TRUE(NotifiedCount(2)) << "no word of what emptying the trash freed";
  EXPECT_NE(Notified()[1].find("\"Trash emptied\""), std::string::npos) << Notified()[1];
  EXPECT_NE(Notified()[1].find("\n100 MB freed\""), std::string::npos) << Notified()[1];
  EXPECT_TRUE(std::filesystem::is_empty(trash + "/files"));
  EXPECT_TRUE(std::filesystem::is_empty(trash + "/info"));
  EXPECT_EQ(std::filesystem::file_size(outside + "/precious"), std::uintmax_t(1) << 20) << "the link was followed";
}

// Without a file manager on the bus a click opens the drive with xdg-open; "Examine…" starts the
// analyzer the data directories name, with the drive's folder; an empty trash offers no emptying.
TEST_F(NoticeTest, WithoutAFileManagerXdgOpenOpensTheDriveAndTheAnalyzerExaminesIt) {
  ASSERT_NO_FATAL_FAILURE(StartDaemon("body actions"));
  Drive d(*FDir, "d");
  if (!d.Made()) GTEST_SKIP() << "no loop device to mount an image on";
  const std::string bin = FDir->Subdir("bin"), data = FDir->Subdir("data");
  std::filesystem::create_directories(data + "/applications");
  // Each program writes its arguments, one a line, to a file named after it.
  for (const char* program : {"xdg-open", "analyzer"}) {
    std::ofstream(bin + "/" + program) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << bin << "/" << program
                                       << ".args'\n";
    std::filesystem::permissions(bin + "/" + program, std::filesystem::perms::owner_all);
  }
  std::ofstream(data + "/applications/org.gnome.baobab.desktop")
      << "[Desktop Entry]\nName=Disk Usage Analyzer\nExec=" << bin << "/analyzer %U\n";
  const auto read = [](const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  ASSERT_EQ(d.FillTo(0.985), 98);
  Start({}, {{"PATH", bin + ":" + getenv("PATH")}, {"XDG_DATA_DIRS", data}});
  ASSERT_TRUE(NotifiedCount(1));
  EXPECT_NE(Notified()[0].find("[\"default\", \"Open\", \"examine\", \"Examine\u2026\"]"), std::string::npos)
      << Notified()[0];

  ASSERT_TRUE(Invoke(1, "default"));
  EXPECT_TRUE(WaitFor([&] { return !read(bin + "/xdg-open.args").empty(); }, kPatience)) << "xdg-open did not start";
  EXPECT_EQ(read(bin + "/xdg-open.args"), d.Path() + "\n");
  ASSERT_TRUE(Invoke(1, "examine"));
  EXPECT_TRUE(WaitFor([&] { return !read(bin + "/analyzer.args").empty(); }, kPatience)) << "no analyzer started";
  EXPECT_EQ(read(bin + "/analyzer.args"), "file://" + d.Path() + "\n");
}

}  // namespace
