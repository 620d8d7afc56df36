#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "gfx/Png.h"
#include "gfx/ScaleRule.h"
#include "tests/e2e/EndToEnd.h"
#include "tests/platform/MountHelpers.h"
#include "tests/support/QuenlowProcess.h"
#include "tests/support/RunCommand.h"
#include "tests/support/Weston.h"
#include "tests/wayland/Pictures.h"

using namespace std::chrono_literals;

namespace {

class WestonTest : public testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "a root of the test's own needs root to mount";
    if (const std::string why = EnterPrivateRoot(); !why.empty()) GTEST_SKIP() << why;
  }

  void StartWeston(int scale) {
    FWeston = std::make_unique<Weston>();
    const std::string why = FWeston->Start(800 * scale, 600 * scale, scale);
    ASSERT_TRUE(why.empty()) << why;
  }

  // The program as a client of the compositor, with no X server to fall back on.
  void Launch(const QuenlowProcess::Environment& environment = {}) {
    std::vector<std::string> command{"env", "-u", "DISPLAY", "XDG_RUNTIME_DIR=" + FWeston->Dir(),
                                     "WAYLAND_DISPLAY=wayland-q"};
    for (const auto& [name, value] : environment) command.push_back(name + "=" + value);
    command.push_back("sh");
    command.push_back("-c");
    command.push_back("exec \"$0\" 2>\"$1\"");
    command.push_back(kBin + "/quenlow");
    command.push_back(FWeston->Dir() + "/quenlow.err");
    FProgram = std::make_unique<QuenlowProcess>(command);
  }

  // The desktop shell's account of the window: its title and app id.
  bool WindowListed() { return FWeston->Run("weston-debug scene-graph").find("top-level window 'Quenlow' of quenlow") != std::string::npos; }

  // Whether the output comes to show quenlow-render's picture of the window at `scale`. Free space
  // does not move in the test's own root, so a rendering made once holds.
  bool ShowsRendering(int scale) {
    const std::optional<Surface> want = Rendering(FWeston->Dir(), std::to_string(scale));
    if (!want) return false;
    return WaitFor([&] {
      const std::string shot = FWeston->Screenshot();
      const std::optional<Surface> screen = shot.empty() ? std::nullopt : ReadPng(shot);
      // weston draws no frame, so libdecor does; at 2x (libdecor 0.1) its frame's shade covers the
      // outermost pixel of the window's right and top edges.
      return screen && Find(*screen, *want, scale > 1 ? 1 : 0).has_value();
    }, kPatience);
  }

  std::unique_ptr<Weston> FWeston;
  std::unique_ptr<QuenlowProcess> FProgram;
};

TEST_F(WestonTest, ShowsTheRenderingPixelForPixelAtTheOutputsScale) {
  for (const int scale : {1, 2}) {
    SCOPED_TRACE("output scale " + std::to_string(scale));
    StartWeston(scale);
    if (HasFatalFailure()) return;
    Launch();
    ASSERT_TRUE(WaitFor([&] { return WindowListed(); }, kPatience)) << "no window 'Quenlow' of app id quenlow";
    EXPECT_TRUE(ShowsRendering(scale)) << "the output does not show quenlow-render window --live --scale " << scale;
    EXPECT_EQ(ReadAll(FWeston->Dir() + "/quenlow.err"), "") << "nothing said on the way";
    FProgram.reset();
    FWeston.reset();
  }
}

// With no notification server to tell, a drive almost full is told in the program's own notice
// box: a window of its own on the compositor, beside the main one.
TEST_F(WestonTest, WithNoNotificationServerTheNoticeBoxIsAWindowOfItsOwn) {
  StartWeston(1);
  if (HasFatalFailure()) return;
  const std::string image = FWeston->Dir() + "/d.img", mount = FWeston->Dir() + "/d";
  if (!Shell("truncate -s 16M '" + image + "' && mkfs.ext4 -q -F -m 0 '" + image + "' && mkdir '" + mount +
             "' && mount -o loop '" + image + "' '" + mount + "' && fallocate -l $(($(stat -f -c '%a * %S' '" + mount +
             "') * 98 / 100)) '" + mount + "/ballast'"))
    GTEST_SKIP() << "no loop device to mount an image on";
  Launch({{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + FWeston->Dir() + "/no-bus"}});
  // The desktop shell's toplevels of app id quenlow.
  const auto windows = [&] {
    std::istringstream graph(FWeston->Run("weston-debug scene-graph"));
    int count = 0;
    for (std::string line; std::getline(graph, line);)
      count += line.find("top-level window '") != std::string::npos && line.find("' of quenlow, ") != std::string::npos;
    return count;
  };
  EXPECT_TRUE(WaitFor([&] { return windows() == 2; }, kPatience)) << FWeston->Run("weston-debug scene-graph");
  FProgram.reset();
  Shell("umount '" + mount + "'");
}

// A failed connection falls back to X11 with one line, unless Wayland is forced; X11 forced under
// a Wayland session gives the X11 window.
TEST_F(WestonTest, ConnectsWhereTheChoiceSaysAndFallsBackToX11) {
  StartWeston(1);
  if (HasFatalFailure()) return;
  Xvfb x;
  if (const std::string why = x.Start(); !why.empty()) GTEST_SKIP() << why;
  const std::string dir = FWeston->Dir();
  struct Case {
    const char* what;
    std::string environment;
    std::optional<int> status;  // nothing: runs with a window
    bool onX11;
    const char* said;  // the one line on stderr; "" for none
    bool loadsWayland;  // the Wayland libraries are in the running program
  };
  const std::string weston = "XDG_RUNTIME_DIR=" + dir + " WAYLAND_DISPLAY=wayland-q";
  const std::string nowhere = "XDG_RUNTIME_DIR=" + dir + " WAYLAND_DISPLAY=wayland-none";
  const Case cases[] = {
      {"an X session", "DISPLAY=" + x.Name(), std::nullopt, true, "", false},
      {"no compositor answers", nowhere + " DISPLAY=" + x.Name(), std::nullopt, true,
       "quenlow: no Wayland compositor answers on wayland-none; using X11\n", true},
      {"X11 forced", weston + " QUENLOW_BACKEND=x11 DISPLAY=" + x.Name(), std::nullopt, true, "", false},
      {"Wayland forced, none answers", nowhere + " QUENLOW_BACKEND=wayland DISPLAY=" + x.Name(), 1, false,
       "quenlow: no Wayland compositor answers on wayland-none\n", true},
      {"an unknown backend", weston + " QUENLOW_BACKEND=mir", 1, false,
       "quenlow: QUENLOW_BACKEND is 'mir'; it takes x11 or wayland\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string err = dir + "/err";
    QuenlowProcess program({"sh", "-c", "exec env -u DISPLAY -u WAYLAND_DISPLAY " + c.environment + " \"$0\" 2>\"$1\"",
                            kBin + "/quenlow", err});
    if (c.status) {
      EXPECT_EQ(program.Wait(kPatience), c.status);
    } else {
      EXPECT_TRUE(WaitFor([&] { return RunCommand("DISPLAY=" + x.Name() + " xwininfo -root -tree").output.find("\"Quenlow\"") != std::string::npos; }, kPatience))
          << "no X11 window";
      EXPECT_FALSE(WindowListed()) << "a window on the compositor too";
      const std::string maps = ReadAll("/proc/" + std::to_string(program.Pid()) + "/maps");
      for (const char* library : {"libwayland-client", "libwayland-cursor", "libxkbcommon"})
        EXPECT_EQ(maps.find(library) != std::string::npos, c.loadsWayland) << library;
    }
    EXPECT_EQ(ReadAll(err), c.said);
  }
}

}  // namespace
