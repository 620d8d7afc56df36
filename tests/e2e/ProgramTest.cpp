// The real program in a real X server: what it shows, which clicks survey the drives, the timer,
// resizing, closing, and a filesystem that hangs.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <csignal>
#include <memory>
#include <vector>
#include <optional>
#include <string>

#include "gfx/Png.h"
#include "tests/platform/MountHelpers.h"
#include "tests/support/Xvfb.h"

#include "tests/support/HeldClock.h"
#include "tests/support/QuenlowProcess.h"
#include "tests/support/RunCommand.h"
#include "tests/support/XClient.h"
#include "tests/e2e/EndToEnd.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kTimer = 5s;  // the timer's interval

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = FServer.Start(); !why.empty()) GTEST_SKIP() << why;
    if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    FDisplay = XOpenDisplay(FServer.Name().c_str());
    ASSERT_NE(FDisplay, nullptr);
  }
  void TearDown() override {
    FProgram.reset();
    if (FDisplay) XCloseDisplay(FDisplay);
  }

  // Root needed to mount; the namespace keeps the test's mounts to this process and its children.
  void NeedMounts() {
    if (geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    if (const std::string why = EnterPrivateMountNamespace(); !why.empty()) GTEST_SKIP() << why;
  }
  // For the tests that compare figures: the program, quenlow-render and the test run in a root whose
  // free space no other work moves (EnterPrivateRoot), where the drives are C and the test's mounts.
  void NeedPrivateDrives() {
    if (geteuid() != 0) GTEST_SKIP() << "a root of the test's own needs root to mount";
    if (const std::string why = EnterPrivateRoot(); !why.empty()) GTEST_SKIP() << why;
  }

  // Starts the program and waits for its window to show what the headless rendering shows, made
  // just before.
  void Start() {
    const Surface expected = Render();
    ASSERT_NO_FATAL_FAILURE(Launch());
    if (WaitFor([&] { return Same(Capture(), expected); }, 1s)) return;
    // Free space moved between the rendering and the program's first survey, or the first frame is
    // slow to come.
    ASSERT_TRUE(ShowsRendering(kBand)) << "the window differs from quenlow-render window --live";
  }
  // Starts the program with `arguments` and waits for its window.
  void Launch(const std::vector<std::string>& arguments = {}) {
    std::vector<std::string> command{kBin + "/quenlow"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    QuenlowProcess::Environment environment{{"DISPLAY", FServer.Name()}};
    if (FClock) for (const auto& variable : FClock->Environment()) environment.push_back(variable);
    FProgram = std::make_unique<QuenlowProcess>(command, environment);
    ASSERT_TRUE(WaitFor([&] { return (FWindow = FindQuenlowWindow(FDisplay)) != 0; }, kPatience))
        << "no window appeared";
  }
  // Holds the timer of the program started next: it ticks only on Tick(), so that what changes on
  // screen until then was done by a click.
  void HoldTimer() { FClock = std::make_unique<HeldClock>(); }
  // Moves the held clock on by the timer's interval: the timer ticks once.
  void Tick() { FClock->Advance(kTimer); }

  XWindowAttributes Attributes() {
    XWindowAttributes a{};
    XGetWindowAttributes(FDisplay, FWindow, &a);
    return a;
  }

  Surface Capture() {
    const XWindowAttributes a = Attributes();
    return ReadWindow(FDisplay, FWindow, Rect::FromSize(0, 0, a.width, a.height));
  }

  // What quenlow-render draws of this machine's drives at outer height `height`.
  Surface Render(int height = 358) {
    const std::string out = "/tmp/quenlow-e2e-" + std::to_string(getpid()) + ".png";
    EXPECT_TRUE(Shell(kBin + "/quenlow-render window --live " + out + " --height " + std::to_string(height)));
    std::optional<Surface> s = ReadPng(out);
    std::remove(out.c_str());
    return s ? *s : Surface{};
  }

  bool Same(const Surface& a, const Surface& b) {
    return a.width() == b.width() && a.height() == b.height() && a.pixels() == b.pixels();
  }
  // Whether the window comes to show what quenlow-render draws of the drives now. Free space moves
  // while other tests write, so each try renders afresh; where `refresh` is given, it is clicked
  // before each further try, so that the window surveys again too.
  bool ShowsRendering(std::optional<Point> refresh = std::nullopt) {
    const int height = Attributes().height + 27;
    const auto end = Clock::now() + kPatience;
    do {
      const Surface want = Render(height);
      if (WaitFor([&] { return Same(Capture(), want); }, 700ms)) return true;
      if (refresh) Click(refresh->x, refresh->y);
    } while (Clock::now() < end);
    return false;
  }
  // The band of the window's own surface above the bottom strip, at any height.
  Point Band() { return {100, Attributes().height - 19}; }

  void Click(int x, int y) {
    ASSERT_TRUE(Shell("DISPLAY=" + FServer.Name() + " xdotool mousemove --window " + std::to_string(FWindow) + " " +
                      std::to_string(x) + " " + std::to_string(y) + " click 1"));
  }
  bool Focus() {
    return Shell("DISPLAY=" + FServer.Name() + " xdotool windowfocus --sync " + std::to_string(FWindow));
  }
  bool Key(const std::string& key) { return Shell("DISPLAY=" + FServer.Name() + " xdotool key " + key); }
  // On this test's own connection, synced: what the test asks next is ordered after it.
  void ResizeTo(int width, int height) {
    XResizeWindow(FDisplay, FWindow, unsigned(width), unsigned(height));
    XSync(FDisplay, False);
  }
  // Whether the program takes its width back; false only when it stopped answering.
  bool TakesItsWidthBack() {
    return WaitFor([&] { return Attributes().width == 292; }, kPatience);
  }
  // Widens the window from outside and waits for the program to take its width back. It handles
  // its events in order, and paints after each, so once it has answered, what it did about an
  // earlier click or key is on screen.
  bool RoundTrip() {
    ResizeTo(400, Attributes().height);
    return TakesItsWidthBack();
  }

  // An ext4 image, made before the program starts so that mounting it later is quick.
  std::string MakeImage(const TempDir& dir, const std::string& name) {
    const std::string image = dir.path() + "/" + name + ".img";
    if (!Shell("truncate -s 16M '" + image + "' && mkfs.ext4 -q -F '" + image + "'")) return {};
    return image;
  }
  bool Mount(const std::string& image, const std::string& mountPoint) {
    return Shell("mount -o loop '" + image + "' '" + mountPoint + "'");
  }

  Xvfb FServer;
  Display* FDisplay = nullptr;
  std::unique_ptr<QuenlowProcess> FProgram;
  Window FWindow = 0;
  std::unique_ptr<HeldClock> FClock;  // the program's, once HoldTimer was called
};

TEST_F(ProgramTest, ShowsWhatTheHeadlessRenderingShows) {
  NeedPrivateDrives();
  if (IsSkipped() || HasFatalFailure()) return;
  Start();
  const XWindowAttributes a = Attributes();
  EXPECT_EQ(a.width, 292);
  EXPECT_EQ(a.height, 331);
}

struct Place {
  const char* what;
  int x, y;
};

// Each click is seen through a drive mounted while the program runs, which any survey shows. A tick
// of the timer would show it too, so the test holds the timer.
TEST_F(ProgramTest, AClickElsewhereThanOnTheBandOrTheHeaderDoesNotSurvey) {
  NeedPrivateDrives();
  if (IsSkipped() || HasFatalFailure()) return;
  TempDir dir;
  const std::string image = MakeImage(dir, "d");
  if (image.empty()) GTEST_SKIP() << "mkfs.ext4 did not make an image";
  HoldTimer();
  Start();
  const Surface before = Capture();
  ASSERT_TRUE(Mount(image, dir.Subdir("d"))) << "loop devices unusable";

  const Place still[] = {{"side panel", 5, 100}, {"top strip", 100, 5}, {"bottom strip", 100, 322},
                         {"foot panel", 100, 295}, {"drive panel", 150, 100}, {"scroll box", 100, 200}};
  for (const Place& p : still) {
    Click(p.x, p.y);
    ASSERT_TRUE(RoundTrip()) << "the program stopped answering";
    EXPECT_TRUE(Same(Capture(), before)) << "a click on the " << p.what << " surveyed";
  }
  Click(kBand.x, kBand.y);
  ASSERT_TRUE(RoundTrip()) << "the program stopped answering";
  EXPECT_FALSE(Same(Capture(), before)) << "a survey shows nothing of the new drive, so the clicks above told nothing";
}

TEST_F(ProgramTest, AClickOnTheBandOrTheHeaderSurveysAndSoDoesTheTimer) {
  NeedPrivateDrives();
  if (IsSkipped() || HasFatalFailure()) return;
  TempDir dir;
  const char* names[] = {"d", "e", "f"};
  std::string images[3];
  for (int i = 0; i < 3; ++i)
    if ((images[i] = MakeImage(dir, names[i])).empty()) GTEST_SKIP() << "mkfs.ext4 did not make an image";
  HoldTimer();
  Start();

  const Place surveying[] = {{"blue band above the bottom strip", kBand.x, kBand.y},
                             {"header's frame", 17 + 100, 17 + 1}};
  for (int i = 0; i < 2; ++i) {
    const Place& p = surveying[i];
    const Surface before = Capture();
    ASSERT_TRUE(Mount(images[i], dir.Subdir(names[i]))) << "loop devices unusable";
    Click(p.x, p.y);
    ASSERT_TRUE(RoundTrip()) << "the program stopped answering";
    EXPECT_FALSE(Same(Capture(), before)) << "a click on the " << p.what << " did not survey";
  }
  EXPECT_TRUE(ShowsRendering(kBand)) << "the window differs from quenlow-render window --live";

  // No click from here on: only the timer can show the third drive.
  ASSERT_TRUE(Mount(images[2], dir.Subdir(names[2])));
  const Surface before = Capture();
  ASSERT_TRUE(RoundTrip());
  EXPECT_TRUE(Same(Capture(), before)) << "surveyed with neither a click nor a tick";
  Tick();
  EXPECT_TRUE(ShowsRendering()) << "the timer";
}

// The keys go to the window that has the focus; with no window manager the test gives it.
TEST_F(ProgramTest, WithTheFocusF5SurveysAsAClickOnTheBandDoes) {
  NeedPrivateDrives();
  if (IsSkipped() || HasFatalFailure()) return;
  TempDir dir;
  const std::string image = MakeImage(dir, "d");
  if (image.empty()) GTEST_SKIP() << "mkfs.ext4 did not make an image";
  HoldTimer();
  Start();
  ASSERT_TRUE(Focus());
  const Surface before = Capture();
  ASSERT_TRUE(Mount(image, dir.Subdir("d"))) << "loop devices unusable";
  ASSERT_TRUE(Key("F5"));
  ASSERT_TRUE(RoundTrip()) << "the program stopped answering";
  EXPECT_FALSE(Same(Capture(), before)) << "F5 did not survey";
  EXPECT_TRUE(ShowsRendering(kBand)) << "the window differs from quenlow-render window --live";
}

TEST_F(ProgramTest, ThePagingKeysScrollTheDriveListAndHomeBringsBackThePicture) {
  NeedPrivateDrives();
  if (IsSkipped() || HasFatalFailure()) return;
  Start();
  ASSERT_TRUE(Focus());
  const Surface top = Capture();
  for (const char* key : {"End", "Prior", "Up", "Next", "Down"}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(Key(key));
    ASSERT_TRUE(RoundTrip()) << "the program stopped answering";
    EXPECT_FALSE(Same(Capture(), top)) << "the list is not at its top";
  }
  ASSERT_TRUE(Key("Home"));
  EXPECT_TRUE(ShowsRendering(kBand)) << "back at the top, the window differs from quenlow-render window --live";
}

TEST_F(ProgramTest, KeepsItsWidthAndFollowsTheHeight) {
  NeedPrivateDrives();
  if (IsSkipped() || HasFatalFailure()) return;
  Start();
  EXPECT_TRUE(RoundTrip());

  ResizeTo(292, 431);
  EXPECT_TRUE(ShowsRendering(Band())) << "a taller window: foot panel and scroll box by the resize rule";

  ResizeTo(292, 50);  // outer 77: no scroll box, the foot panel above the client area
  EXPECT_TRUE(ShowsRendering(Band()));
  ResizeTo(420, 50);
  EXPECT_TRUE(TakesItsWidthBack()) << "the program stopped answering";
}

TEST_F(ProgramTest, ClosingEndsTheProgramWithStatusZero) {
  NeedPrivateDrives();
  if (IsSkipped() || HasFatalFailure()) return;
  Start();
  SendDeleteWindow(FDisplay, FWindow);
  EXPECT_EQ(FProgram->Wait(kPatience), std::optional<int>(0));
}

TEST_F(ProgramTest, ABadLineInTheSettingsFileIsToldOnStandardErrorAndTheWindowOpens) {
  TempDir config;
  std::ofstream(config.Subdir("quenlow") + "/quenlow.conf") << "# quenlow\nwarn-at = 120\n";
  const std::string errors = config.path() + "/stderr";
  FProgram = std::make_unique<QuenlowProcess>(
      // On this machine's drives, whose fullness is not the test's: no warnings.
      std::vector<std::string>{"sh", "-c", "exec \"$0\" --warn-at off 2>\"$1\"", kBin + "/quenlow", errors},
      QuenlowProcess::Environment{{"DISPLAY", FServer.Name()}, {"XDG_CONFIG_HOME", config.path()}});
  ASSERT_TRUE(WaitFor([&] { return (FWindow = FindQuenlowWindow(FDisplay)) != 0; }, kPatience)) << "no window appeared";
  std::ifstream file(errors);
  const std::string told((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(told, "quenlow: " + config.path() +
                      "/quenlow/quenlow.conf:2: warn-at takes a percent from 50 to 100, or off; line ignored\n");
  SendDeleteWindow(FDisplay, FWindow);
  EXPECT_EQ(FProgram->Wait(kPatience), std::optional<int>(0));
}

TEST_F(ProgramTest, AHangingFilesystemNeitherFreezesTheWindowNorCountsNorKeepsItFromClosing) {
  NeedPrivateDrives();
  if (IsSkipped() || HasFatalFailure()) return;
  if (access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "/dev/fuse is not usable";
  TempDir dir;
  Start();
  HangingFuse fuse(dir.Subdir("hang"));
  if (!fuse.Error().empty()) GTEST_SKIP() << fuse.Error();

  Click(kBand.x, kBand.y);
  // A frozen window would not answer for as long as the server holds the request.
  EXPECT_TRUE(RoundTrip()) << "the window froze";
  // quenlow-render, too, leaves out the drive that does not answer.
  EXPECT_TRUE(ShowsRendering(kBand)) << "the hung drive changed what the window shows";
  SendDeleteWindow(FDisplay, FWindow);
  EXPECT_EQ(FProgram->Wait(kPatience), std::optional<int>(0)) << "closed while the server still hangs";
  fuse.Release();
}

// The header's count of drives at the end of a survey of this machine's drives.
std::string DriveCount() {
  const CommandResult survey = RunCommand(kBin + "/quenlow-render survey --live");
  const std::size_t at = survey.output.rfind("Label157.Caption=");
  return at == std::string::npos ? "" : survey.output.substr(at, survey.output.find('\n', at) - at);
}

TEST_F(ProgramTest, SlowFilesystemsAreWaitedForTogether) {
  NeedPrivateDrives();
  if (IsSkipped() || HasFatalFailure()) return;
  if (access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "/dev/fuse is not usable";
  TempDir dir;
  const std::string before = DriveCount();
  ASSERT_EQ(before.rfind(" Drives"), before.size() - 7) << before;
  const int drivesBefore = std::stoi(before.substr(before.find('=') + 1));
  Start();
  // Twenty servers that answer after 50 ms: asked one after another, a pass would hold the window
  // a second, or leave all but six out once its wait is spent.
  std::vector<std::unique_ptr<HangingFuse>> servers;
  for (int i = 0; i < 20; ++i) {
    servers.push_back(std::make_unique<HangingFuse>(dir.Subdir("slow" + std::to_string(i)), 50ms));
    if (!servers.back()->Error().empty()) GTEST_SKIP() << servers.back()->Error();
  }

  // Every mount this test made counts, in quenlow-render's pass and so in the window's.
  EXPECT_EQ(DriveCount(), "Label157.Caption=" + std::to_string(drivesBefore + 20) + " Drives");
  Click(kBand.x, kBand.y);
  EXPECT_TRUE(RoundTrip()) << "the window froze";
  EXPECT_TRUE(ShowsRendering(kBand)) << "the window differs from quenlow-render window --live";
  for (const auto& server : servers) EXPECT_GE(server->StatfsRequests(), 1);
}

// The process named `name` that `ancestor` started, or one of its children did; 0 when none.
pid_t Descendant(pid_t ancestor, const std::string& name) {
  const auto parentOf = [](pid_t pid, std::string* comm) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t open = text.find('('), close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos) return pid_t(0);
    if (comm) *comm = text.substr(open + 1, close - open - 1);
    return pid_t(std::atoi(text.c_str() + close + 4));  // ") S ppid"
  };
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string id = entry.path().filename();
    if (id.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string comm;
    pid_t pid = pid_t(std::stoi(id));
    if (parentOf(pid, &comm) == 0 || comm != name) continue;
    for (pid_t up = pid; up > 1; up = parentOf(up, nullptr))
      if (up == ancestor) return pid;
  }
  return 0;
}

// sshd on 127.0.0.1 with keys made here, serving a folder that sshfs mounts: a real network
// filesystem whose server the test stops (SIGSTOP on its sftp-server) and resumes.
TEST_F(ProgramTest, AStoppedSshfsServerHoldsNeitherTheWindowNorAPipelineAndItsDriveReturns) {
  NeedMounts();
  if (access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "/dev/fuse is not usable";
  if (access("/usr/sbin/sshd", X_OK) != 0 || !OnPath("sshfs") || !OnPath("ssh-keygen"))
    GTEST_SKIP() << "openssh-server and sshfs are not installed (scripts/install-deps.sh)";
  TempDir dir;
  const std::string d = dir.path();
  const std::string port = std::to_string(20000 + getpid() % 20000);
  ASSERT_TRUE(Shell("ssh-keygen -q -t ed25519 -N '' -f " + d + "/host && ssh-keygen -q -t ed25519 -N '' -f " + d +
                    "/user && cp " + d + "/user.pub " + d + "/authorized_keys && chmod 600 " + d + "/authorized_keys"));
  std::ofstream(d + "/sshd_config") << "Port " << port << "\nListenAddress 127.0.0.1\nHostKey " << d
                                    << "/host\nAuthorizedKeysFile " << d << "/authorized_keys\nPidFile " << d
                                    << "/sshd.pid\nPermitRootLogin prohibit-password\nPasswordAuthentication no\n"
                                    << "KbdInteractiveAuthentication no\nUsePAM no\nStrictModes no\n"
                                    << "Subsystem sftp /usr/lib/openssh/sftp-server\n";
  ASSERT_TRUE(Shell("mkdir -p /run/sshd && /usr/sbin/sshd -f " + d + "/sshd_config -E " + d + "/sshd.log"));
  pid_t sshd = 0;
  ASSERT_TRUE(WaitFor([&] { return (std::ifstream(d + "/sshd.pid") >> sshd) && sshd > 0; }, 10s)) << "sshd did not start";
  const std::string before = DriveCount();
  const std::string mountPoint = dir.Subdir("remote");
  dir.Subdir("export");
  const bool mounted = Shell("sshfs -p " + port + " -o IdentityFile=" + d + "/user,StrictHostKeyChecking=no," +
                             "UserKnownHostsFile=/dev/null,BatchMode=yes root@127.0.0.1:" + d + "/export " + mountPoint);
  if (!mounted) {
    ::kill(sshd, SIGTERM);
    FAIL() << "sshfs could not mount over loopback";
  }
  const std::string with = DriveCount();
  EXPECT_NE(with, before) << "the sshfs mount is a drive";

  // On this machine's drives, whose figures others move and whose fullness is not the test's: no
  // warnings, and the window is not compared with a rendering.
  Launch({"--warn-at", "off"});
  pid_t sftp = 0;
  EXPECT_TRUE(WaitFor([&] { return (sftp = Descendant(sshd, "sftp-server")) != 0; }, 10s));
  if (sftp) {
    ASSERT_EQ(::kill(sftp, SIGSTOP), 0);
    const CommandResult piped = RunCommand("timeout 60 " + kBin + "/quenlow-render survey --live | grep Drives");
    EXPECT_EQ(piped.status, 0) << "the pipeline did not end: " << piped.output;
    EXPECT_EQ(DriveCount(), before) << "the stopped server's drive is left out";
    Click(kBand.x, kBand.y);
    EXPECT_TRUE(RoundTrip()) << "the window froze";
    SendDeleteWindow(FDisplay, FWindow);
    EXPECT_EQ(FProgram->Wait(kPatience), std::optional<int>(0)) << "closed while the server is stopped";
    ASSERT_EQ(::kill(sftp, SIGCONT), 0);
    EXPECT_TRUE(WaitFor([&] { return DriveCount() == with; }, 20s)) << "the drive did not return";
  }
  Shell("umount -l " + mountPoint);
  ::kill(sshd, SIGTERM);
}

}  // namespace
