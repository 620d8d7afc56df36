// The real program on a dense screen: the scale it takes from the desktop, its window as the
// headless rendering at that scale (in blocks at a whole scale), clicks at the window's pixels, the
// width it keeps.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "gfx/Png.h"
#include "gfx/ScaleRule.h"
#include "tests/platform/MountHelpers.h"
#include "tests/support/Xvfb.h"

#include "tests/support/OnScreen.h"
#include "tests/support/HeldClock.h"
#include "tests/support/QuenlowProcess.h"
#include "tests/support/RunCommand.h"
#include "tests/support/XClient.h"
#include "tests/e2e/EndToEnd.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 292, kHeight = 331, kFrameDown = 27;  // the client area at the design size

class ScaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "xrdb"})
      if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  void TearDown() override { Stop(); }

  // A fresh server holding `resources` (loaded with xrdb, as a desktop session does), and the
  // program on it with `environment`, shown at the scale (120ths) it is expected to choose.
  void Launch(int n, const std::string& resources, const QuenlowProcess::Environment& environment) {
    Stop();
    FScale = n;
    FServer = std::make_unique<Xvfb>();
    ASSERT_EQ(FServer->Start(), "");
    const std::string display = FServer->Name();
    // Connected first: when its last client leaves, the server starts afresh and forgets the resources.
    FDisplay = XOpenDisplay(display.c_str());
    ASSERT_NE(FDisplay, nullptr);
    if (!resources.empty()) {
      ASSERT_TRUE(Shell("printf '%s\\n' '" + resources + "' | DISPLAY=" + display + " xrdb -nocpp -merge"));
    }
    FProgram = std::make_unique<QuenlowProcess>(kBin + "/quenlow", display, environment);
    ASSERT_TRUE(WaitFor([&] { return (FWindow = FindQuenlowWindow(FDisplay)) != 0; }, kPatience))
        << "no window appeared";
  }
  // Moves the window to the screen's corner, where more of a large one can be read back.
  void MoveToCorner() {
    XMoveWindow(FDisplay, FWindow, 0, 0);
    XSync(FDisplay, False);
    ASSERT_TRUE(WaitFor([&] { return Position() == Point{0, 0}; }, kPatience));
  }
  void Stop() {
    FProgram.reset();
    if (FDisplay) XCloseDisplay(FDisplay);
    FDisplay = nullptr;
    FServer.reset();
  }

  // Mounting needs root; the drives are compared in a root whose free space no other work moves
  // (EnterPrivateRoot), and the test's mounts stay with this process and its children.
  void NeedPrivateDrives() {
    if (geteuid() != 0) GTEST_SKIP() << "a root of the test's own needs root to mount";
    if (const std::string why = EnterPrivateRoot(); !why.empty()) GTEST_SKIP() << why;
  }


  Point Position() {
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(FDisplay, FWindow, DefaultRootWindow(FDisplay), 0, 0, &x, &y, &child);
    return {x, y};
  }
  Point Size() {
    XWindowAttributes a{};
    XGetWindowAttributes(FDisplay, FWindow, &a);
    return {a.width, a.height};
  }
  // What the server shows of the client area; only its part on the screen can be read.
  Surface Capture() { return ReadWindow(FDisplay, FWindow, OnScreen(FDisplay, FWindow)); }

  // What quenlow-render draws of this machine's drives at the window's height and scale, of the same part.
  Surface ScaledRendering() {
    const int height = SizeToDesign(Size().y, FScale) + kFrameDown;
    const std::string out = "/tmp/quenlow-scale-" + std::to_string(getpid()) + ".png";
    EXPECT_TRUE(Shell(kBin + "/quenlow-render window --live " + out + " --height " + std::to_string(height) +
                      " --scale " + std::to_string(FScale / 120.0)));
    const std::optional<Surface> s = ReadPng(out);
    std::remove(out.c_str());
    return s ? Crop(*s, OnScreen(FDisplay, FWindow)) : Surface{};
  }

  static bool Same(const Surface& a, const Surface& b) {
    return a.width() == b.width() && a.height() == b.height() && a.pixels() == b.pixels();
  }
  // Whether the window comes to show the scaled rendering. Free space moves while other programs
  // write, so each try clicks the band, for the window to survey again, and renders afresh at once.
  bool ShowsRendering() {
    const auto end = Clock::now() + kPatience;
    do {
      Click(ScaledBand());
      const Surface want = ScaledRendering();
      if (WaitFor([&] { return Same(Capture(), want); }, 700ms)) return true;
    } while (Clock::now() < end);
    return false;
  }
  // A design pixel in the window's pixels: the last of its span, the one furthest from E().
  Point OnWindow(Point design) const {
    return {ToDevice(design.x + 1, FScale) - 1, ToDevice(design.y + 1, FScale) - 1};
  }
  // The band, which lies a fixed distance above the client area's bottom edge.
  Point ScaledBand() { return OnWindow({kBand.x, SizeToDesign(Size().y, FScale) - (kHeight - kBand.y)}); }

  // At the window's own pixels.
  void Click(Point p) {
    ASSERT_TRUE(Shell("DISPLAY=" + FServer->Name() + " xdotool mousemove --window " + std::to_string(FWindow) + " " +
                      std::to_string(p.x) + " " + std::to_string(p.y) + " click 1"));
  }
  void ResizeTo(int width, int height) {
    XResizeWindow(FDisplay, FWindow, unsigned(width), unsigned(height));
    XSync(FDisplay, False);
  }
  // Widens the window from outside and waits for the program to take back its scaled width. It
  // handles its events in order, so once it has answered, what it did about a click is on screen.
  bool RoundTrip() {
    ResizeTo(ToDevice(kWidth, FScale) + 100, Size().y);
    return WaitFor([&] { return Size().x == ToDevice(kWidth, FScale); }, kPatience);
  }

  int FScale = kScaleUnit;
  std::unique_ptr<Xvfb> FServer;
  Display* FDisplay = nullptr;
  std::unique_ptr<QuenlowProcess> FProgram;
  Window FWindow = 0;
};

TEST_F(ScaleTest, TakesItsScaleFromTheDesktopAndShowsTheRenderingAtIt) {
  NeedPrivateDrives();
  if (IsSkipped() || HasFatalFailure()) return;
  struct Case {
    const char* what;
    const char* resources;
    QuenlowProcess::Environment environment;
    int scale;
  };
  const Case cases[] = {
      {"Xft.dpi 192", "Xft.dpi:\t192", {}, 240},
      {"Xft.dpi 288", "Xft.dpi:\t288", {}, 360},
      {"QUENLOW_SCALE=2", "", {{"QUENLOW_SCALE", "2"}}, 240},
      {"QUENLOW_SCALE=3 over Xft.dpi 192", "Xft.dpi:\t192", {{"QUENLOW_SCALE", "3"}}, 360},
      {"GDK_SCALE=2", "", {{"GDK_SCALE", "2"}}, 240},
      // Between whole scales the window is drawn at the screen's pixels: 365, 438 and 511 wide.
      {"Xft.dpi 144", "Xft.dpi:\t144", {}, 180},
      {"Xft.dpi 120", "Xft.dpi:\t120", {}, 150},
      {"QUENLOW_SCALE=1.75", "", {{"QUENLOW_SCALE", "1.75"}}, 210},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Launch(c.scale, c.resources, c.environment);
    if (HasFatalFailure()) return;
    const auto E = [n = c.scale](int x) { return ToDevice(x, n); };
    EXPECT_EQ(Size(), (Point{E(kWidth), E(kHeight)}));
    EXPECT_EQ(Position(), (Point{400, 103})) << "with no window manager, where the program wishes";
    MoveToCorner();
    EXPECT_TRUE(ShowsRendering()) << "the window differs from quenlow-render window --live, scaled";

    EXPECT_TRUE(RoundTrip()) << "widened, the window takes its scaled width back";
    // The resize rule sees the height in the program's pixels: foot panel and scroll box move.
    ResizeTo(E(kWidth), E(200));
    EXPECT_TRUE(ShowsRendering()) << "at 200 of the program's pixels high";
    ResizeTo(E(kWidth) + 37, E(150));
    EXPECT_TRUE(WaitFor([&] { return Size() == Point{E(kWidth), E(150)}; }, kPatience));
    EXPECT_TRUE(ShowsRendering()) << "at 150 of the program's pixels high";
  }
}

// A drive mounted while the program runs shows after any survey; a tick of the timer would show it
// too, so the test holds the timer. At 2x the click goes to the band, at 1.5x to the header: each
// where it shows, not at its place unscaled.
TEST_F(ScaleTest, AClickOnTheBandOrHeaderAtTheWindowsPixelsSurveys) {
  NeedPrivateDrives();
  if (IsSkipped() || HasFatalFailure()) return;
  TempDir dir;
  const std::string image = dir.path() + "/d.img";
  if (!Shell("truncate -s 16M '" + image + "' && mkfs.ext4 -q -F '" + image + "'"))
    GTEST_SKIP() << "mkfs.ext4 did not make an image";
  struct Case {
    const char* what;
    const char* resources;
    const char* quenlowScale;  // nullptr: not set
    int scale;
    bool header;  // else the band
  };
  const Case cases[] = {{"QUENLOW_SCALE=2, the band", "", "2", 240, false},
                        {"Xft.dpi 144, the header", "Xft.dpi:\t144", nullptr, 180, true}};
  constexpr Point kHeaderBand{17 + 5, 17 + 10};  // the header's caption band, left of its text
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeldClock clock;
    QuenlowProcess::Environment environment = clock.Environment();
    if (c.quenlowScale) environment.emplace_back("QUENLOW_SCALE", c.quenlowScale);
    Launch(c.scale, c.resources, environment);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ShowsRendering());
    const Surface before = Capture();
    const std::string mountPoint = dir.Subdir(c.header ? "h" : "b");
    ASSERT_TRUE(Shell("mount -o loop '" + image + "' '" + mountPoint + "'")) << "loop devices unusable";

    // Taken as the window's pixels, the design place lies on a control that does not survey.
    Click(c.header ? kHeaderBand : kBand);
    ASSERT_TRUE(RoundTrip()) << "the program stopped answering";
    EXPECT_TRUE(Same(Capture(), before)) << "a click at the unscaled place surveyed";
    Click(c.header ? OnWindow(kHeaderBand) : ScaledBand());
    ASSERT_TRUE(RoundTrip()) << "the program stopped answering";
    EXPECT_FALSE(Same(Capture(), before)) << "a click at the window's pixels did not survey";
    Stop();
    ASSERT_TRUE(Shell("umount '" + mountPoint + "'"));
  }
}

}  // namespace
