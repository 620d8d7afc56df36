#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "gfx/ScaleRule.h"
#include "tests/platform/MountHelpers.h"
#include "tests/support/HeldClock.h"
#include "tests/support/QuenlowProcess.h"
#include "tests/support/Sway.h"
#include "tests/wayland/Pictures.h"

namespace {

class SwayTest : public testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "a root of the test's own needs root to mount";
    if (const std::string why = EnterPrivateRoot(); !why.empty()) GTEST_SKIP() << why;
  }

  void StartSway(int width, int height, const std::string& scale) {
    FSway = std::make_unique<Sway>();
    const std::string why = FSway->Start(width, height, scale);
    ASSERT_TRUE(why.empty()) << why;
  }
  // sway 1.8 offers fractional scales; Debian 12 has 1.7.
  static bool HasFractionalScales() {
    const std::string version = RunCommand("sway --version").output;
    int major = 0, minor = 0;
    return std::sscanf(version.c_str(), "sway version %d.%d", &major, &minor) == 2 && (major > 1 || minor >= 8);
  }

  // The program as a client of the compositor, with no X server to fall back on.
  void Launch(const QuenlowProcess::Environment& environment = {}) {
    std::vector<std::string> command{"env", "-u", "DISPLAY", "XDG_RUNTIME_DIR=" + FSway->Dir(),
                                     "WAYLAND_DISPLAY=" + FSway->Socket()};
    for (const auto& [name, value] : environment) command.push_back(name + "=" + value);
    for (const char* word : {"sh", "-c", "exec \"$0\" 2>\"$1\""}) command.push_back(word);
    command.push_back(kBin + "/quenlow");
    command.push_back(FSway->Dir() + "/quenlow.err");
    FProgram = std::make_unique<QuenlowProcess>(command);
    ASSERT_TRUE(WaitFor([&] { return FSway->Message("-t get_tree").find("\"app_id\": \"quenlow\"") != std::string::npos; },
                        kPatience))
        << "no window of app id quenlow";
  }

  // The window's content as sway places it on the output, in logical pixels (the frame is sway's);
  // empty when the window is not found.
  Rect Content() {
    const std::string python =
        "import json, sys\n"
        "def walk(n):\n"
        "    if n.get('app_id') == 'quenlow':\n"
        "        r, w = n['rect'], n['window_rect']\n"
        "        print(r['x'] + w['x'], r['y'] + w['y'], w['width'], w['height'])\n"
        "    for c in n.get('nodes', []) + n.get('floating_nodes', []): walk(c)\n"
        "walk(json.load(sys.stdin))\n";
    const std::string out = RunCommand(FSway->Environment() + "swaymsg -t get_tree | python3 -c " + Quoted(python)).output;
    int x = 0, y = 0, width = 0, height = 0;
    return std::sscanf(out.c_str(), "%d %d %d %d", &x, &y, &width, &height) == 4 ? Rect::FromSize(x, y, width, height)
                                                                                  : Rect{};
  }
  // Moves the window so that its content's top-left is at (x, y) of the output: its frame goes
  // there first, which shows how far the content lies within it.
  bool MoveContentTo(int x, int y) {
    const auto moveTo = [&](int left, int top) {
      FSway->Message("'[app_id=\"quenlow\"] move position " + std::to_string(left) + " " + std::to_string(top) + "'");
    };
    moveTo(x, y);
    Rect content;
    if (!WaitFor([&] { return (content = Content()).left >= x && content.top >= y; }, kPatience)) return false;
    moveTo(2 * x - content.left, 2 * y - content.top);
    return WaitFor([&] { return Content().left == x && Content().top == y; }, kPatience);
  }

  bool ShowsRendering(const std::string& scale, int clientHeight = kClientHeight) {
    const std::optional<Surface> want = Rendering(FSway->Dir(), scale, clientHeight);
    return want && WaitFor([&] {
             const std::string shot = FSway->Screenshot();
             const std::optional<Surface> screen = shot.empty() ? std::nullopt : ReadPng(shot);
             return screen && Find(*screen, *want, 0).has_value();
           }, kPatience);
  }

  std::unique_ptr<Sway> FSway;
  std::unique_ptr<QuenlowProcess> FProgram;
};

// sway draws the frame (xdg-decoration), so the window's pixels are the program's alone.
TEST_F(SwayTest, ShowsTheRenderingPixelForPixel) {
  StartSway(1200, 720, "1");
  if (HasFatalFailure()) return;
  Launch();
  if (HasFatalFailure()) return;
  EXPECT_TRUE(ShowsRendering("1")) << "the output does not show quenlow-render window --live";
  EXPECT_TRUE(MoveContentTo(400, 100));
  EXPECT_TRUE(ShowsRendering("1")) << "moved";
  // A resize from the compositor lays the window out at once, at its own width.
  FSway->Message("'[app_id=\"quenlow\"] resize set 400 px 200 px'");
  int height = 0;
  EXPECT_TRUE(WaitFor([&] { return (height = Content().height()) < kClientHeight && height > 0; }, kPatience));
  EXPECT_TRUE(ShowsRendering("1", height)) << "resized by the compositor to " << height << " high";
  EXPECT_EQ(ReadAll(FSway->Dir() + "/quenlow.err"), "");
}

// At a fractional scale the compositor tells the window its scale in 120ths; the window is drawn
// at the screen's pixels, as quenlow-render draws it at that scale.
TEST_F(SwayTest, AtFractionalScalesShowsTheRenderingAtThatScale) {
  if (!HasFractionalScales()) GTEST_SKIP() << "this sway has no fractional scales (1.8 brought them)";
  struct Case {
    const char* scale;
    int width, height;  // the output's mode, a whole number of logical pixels at the scale
  };
  for (const Case& c : {Case{"1.25", 1200, 720}, Case{"1.5", 1200, 720}, Case{"1.75", 1400, 840}}) {
    SCOPED_TRACE(std::string("scale ") + c.scale);
    StartSway(c.width, c.height, c.scale);
    if (HasFatalFailure()) return;
    Launch();
    if (HasFatalFailure()) return;
    // Where a logical pixel falls between the output's, the compositor would resample the picture;
    // the whole window on the output (800 x 480 logical pixels at 1.5 and 1.75).
    ASSERT_TRUE(MoveContentTo(400, 100)) << "at whole pixels of the output";
    EXPECT_TRUE(ShowsRendering(c.scale)) << "the output does not show quenlow-render window --live --scale " << c.scale;
    FProgram.reset();
    FSway.reset();
  }
}

// A drive mounted while the program runs shows after F5 typed on the compositor's virtual keyboard
// (with the keymap the compositor sends), or after a click on the window's band through its virtual
// pointer; the timer, which would show it too, is held.
TEST_F(SwayTest, F5OrAClickThroughTheCompositorSurveys) {
  if (!OnPath("wtype")) GTEST_SKIP() << "wtype is not installed";
  struct Case {
    const char* what;
    std::function<std::string(const Rect& content)> command;
  };
  const Case cases[] = {
      // The virtual keyboard comes into being with wtype: the wait lets the program take it up first.
      {"F5", [](const Rect&) { return std::string("wtype -s 500 -k F5"); }},
      {"a click on the band",
       [](const Rect& content) {
         return std::string(VIRTUAL_POINTER) + " " + std::to_string(content.left + kBand.x) + " " +
                std::to_string(content.top + kBand.y) + " 1200 720 click";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartSway(1200, 720, "1");
    if (HasFatalFailure()) return;
    const HeldClock clock;
    Launch(clock.Environment());
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ShowsRendering("1"));
    const std::string image = FSway->Dir() + "/d.img", mount = FSway->Dir() + "/d";
    if (!Shell("truncate -s 16M '" + image + "' && mkfs.ext4 -q -F '" + image + "' && mkdir '" + mount +
               "' && mount -o loop '" + image + "' '" + mount + "'"))
      GTEST_SKIP() << "no loop device to mount an image on";
    const Rect content = Content();
    ASSERT_FALSE(content.empty());
    EXPECT_TRUE(Shell(FSway->Environment() + c.command(content)));
    EXPECT_TRUE(ShowsRendering("1")) << "the window does not show drive D";
    FProgram.reset();
    Shell("umount '" + mount + "'");
    FSway.reset();
  }
}

TEST_F(SwayTest, AKillFromTheCompositorEndsTheProgramWithStatus0) {
  StartSway(1200, 720, "1");
  if (HasFatalFailure()) return;
  Launch();
  if (HasFatalFailure()) return;
  FSway->Message("'[app_id=\"quenlow\"] kill'");
  EXPECT_EQ(FProgram->Wait(kPatience), 0);
}

}  // namespace
