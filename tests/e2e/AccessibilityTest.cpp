// The running program as a screen reader finds it on the accessibility bus: its tree, with the
// figures and places the window shows, at scales 1, 2 and 1.5; a new drive after F5 and the events that
// say so; nothing registered while accessibility is off; registering again when the registry or
// the whole bus comes back.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/ScaleRule.h"
#include "tests/platform/MountHelpers.h"
#include "tests/support/AccessibilityBus.h"
#include "tests/support/HeldClock.h"
#include "tests/support/Xvfb.h"

#include "tests/support/QuenlowProcess.h"
#include "tests/support/RunCommand.h"
#include "tests/support/XClient.h"
#include "tests/e2e/EndToEnd.h"

namespace {

using namespace std::chrono_literals;

const std::string kProbe = std::string("/usr/bin/python3 ") + QUENLOW_SOURCE_DIR + "/tests/e2e/atspi_probe.py";

// One node of the tree as the probe prints it.
struct Node {
  int depth = 0;
  std::string role, name, value, extents, states, text, labelledBy;
  Rect Extents() const {
    int x = 0, y = 0, w = 0, h = 0;
    std::sscanf(extents.c_str(), "%d,%d,%d,%d", &x, &y, &w, &h);
    return Rect::FromSize(x, y, w, h);
  }
  bool Has(const std::string& state) const { return ("," + states + ",").find("," + state + ",") != std::string::npos; }
};

std::vector<Node> ParseTree(const std::string& text) {
  std::vector<Node> nodes;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> f;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      f.push_back(line.substr(start, tab - start));
    f.push_back(line.substr(start));
    if (f.size() != 8) continue;
    nodes.push_back({std::atoi(f[0].c_str()), f[1], f[2], f[3], f[4], f[5], f[6], f[7]});
  }
  return nodes;
}

// The subtree under nodes[at], the node itself first.
std::vector<Node> Subtree(const std::vector<Node>& nodes, std::size_t at) {
  std::vector<Node> out{nodes[at]};
  for (std::size_t i = at + 1; i < nodes.size() && nodes[i].depth > nodes[at].depth; ++i) out.push_back(nodes[i]);
  return out;
}

const Node* Find(const std::vector<Node>& nodes, const std::string& role, const std::string& name) {
  for (const Node& n : nodes)
    if (n.role == role && n.name == name) return &n;
  return nullptr;
}

// What one drive's panel shows, from the program's own survey of the drives now.
struct Figures {
  std::string size, free, gaugeMax, gaugeProgress;
};
std::map<char, Figures> Survey() {
  std::map<char, Figures> drives;
  std::istringstream in(AccessibilityBus::Run(kBin + "/quenlow-render survey --live"));
  char drive = 0;
  Figures current;
  for (std::string line; std::getline(in, line);) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key.starts_with("Drive") && key.ends_with(".Visible") && value == "true") {
      if (drive) drives[drive] = current;
      drive = 0;
      current = {};
    } else if (key.starts_with("DriveComboBox") && key.ends_with(".Drive")) {
      drive = char(value[0] - 'A' + 'a');
    } else if (key.starts_with("Size") && key.ends_with(".Caption")) {
      current.size = value;
    } else if (key.starts_with("Free") && key.ends_with(".Caption")) {
      current.free = value;
    } else if (key.starts_with("Gauge") && key.ends_with(".MaxValue")) {
      current.gaugeMax = value;
    } else if (key.starts_with("Gauge") && key.ends_with(".Progress")) {
      current.gaugeProgress = value;
    }
  }
  if (drive) drives[drive] = current;
  return drives;
}

class AccessibilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = AccessibilityBus::Missing(); !why.empty()) GTEST_SKIP() << why;
    if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    if (const std::string why = FServer.Start(); !why.empty()) GTEST_SKIP() << why;
    FDisplay = XOpenDisplay(FServer.Name().c_str());
    ASSERT_NE(FDisplay, nullptr);
    FBus = std::make_unique<AccessibilityBus>();
    if (const std::string why = FBus->StartSession(); !why.empty()) GTEST_SKIP() << why;
  }
  void TearDown() override {
    FProgram.reset();
    FBus.reset();
    if (FDisplay) XCloseDisplay(FDisplay);
  }

  void NeedMounts() {
    if (geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    if (const std::string why = EnterPrivateMountNamespace(); !why.empty()) GTEST_SKIP() << why;
  }
  std::string MakeMount(const TempDir& dir, const std::string& name) {
    const std::string image = dir.path() + "/" + name + ".img", mountPoint = dir.Subdir(name);
    if (!Shell("truncate -s 16M '" + image + "' && mkfs.ext4 -q -F '" + image + "' && mount -o loop '" + image +
               "' '" + mountPoint + "'"))
      return {};
    return mountPoint;
  }

  void Start(const std::string& scale = "1", QuenlowProcess::Environment environment = {}) {
    if (FProgram) {
      FProgram.reset();
      // Its window goes once the server has seen the program end: the new one is not that one.
      ASSERT_TRUE(WaitFor([&] { return FindQuenlowWindow(FDisplay) == 0; }, 10s)) << "the window stayed";
    }
    environment.emplace_back("QUENLOW_SCALE", scale);
    environment.emplace_back("DISPLAY", FServer.Name());
    // On this machine's drives, whose fullness is not the test's: no warnings.
    FProgram = std::make_unique<QuenlowProcess>(std::vector<std::string>{kBin + "/quenlow", "--warn-at", "off"},
                                                environment);
    ASSERT_TRUE(WaitFor([&] { return (FWindow = FindQuenlowWindow(FDisplay)) != 0; }, 10s)) << "no window appeared";
  }
  // The window's client area on the screen.
  Rect WindowRect() {
    XWindowAttributes a{};
    XGetWindowAttributes(FDisplay, FWindow, &a);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(FDisplay, FWindow, DefaultRootWindow(FDisplay), 0, 0, &x, &y, &child);
    return Rect::FromSize(x, y, a.width, a.height);
  }
  std::vector<Node> Tree(int waitSeconds = 20) {
    return ParseTree(AccessibilityBus::Run(kProbe + " tree quenlow " + std::to_string(waitSeconds)));
  }
  int Registered() { return std::atoi(AccessibilityBus::Run(kProbe + " count quenlow").c_str()); }
  // What the probe prints, a line each without its newline, run with `arguments` in its own
  // process while `act` runs, once it has said it is ready.
  std::vector<std::string> Listen(const std::string& arguments, const std::function<void()>& act) {
    FILE* probe = popen((kProbe + " " + arguments).c_str(), "r");
    if (!probe) {
      ADD_FAILURE() << "the probe did not start";
      return {};
    }
    std::vector<std::string> lines;
    char line[1024];
    if (std::fgets(line, sizeof line, probe) && std::string(line) == "ready\n") {
      act();
      while (std::fgets(line, sizeof line, probe)) lines.emplace_back(line, std::strcspn(line, "\n"));
    } else {
      ADD_FAILURE() << "the probe did not start";
    }
    pclose(probe);
    return lines;
  }
  // The program's events until the probe has seen a line for each of `awaited` (see
  // atspi_probe.py) or 20 s have passed.
  std::vector<std::string> Events(const std::vector<std::string>& awaited, const std::function<void()>& act) {
    std::string arguments = "events quenlow 20";
    for (const std::string& a : awaited) arguments += " '" + a + "'";
    return Listen(arguments, act);
  }
  // Types `keys` (xdotool's names, blank between) into the window, giving it the focus first.
  void Press(const std::string& keys) {
    ASSERT_TRUE(
        Shell("DISPLAY=" + FServer.Name() + " xdotool windowfocus --sync " + std::to_string(FWindow) + " key " + keys));
  }
  void PressF5() { Press("F5"); }

  Xvfb FServer;
  Display* FDisplay = nullptr;
  std::unique_ptr<AccessibilityBus> FBus;
  std::unique_ptr<QuenlowProcess> FProgram;
  Window FWindow = 0;
};

// Every node's place relative to the frame, in the order of the walk, with its role: names are
// left out, since the free space of the root filesystem may move between two starts.
std::vector<std::pair<std::string, Rect>> Places(const std::vector<Node>& nodes) {
  std::vector<std::pair<std::string, Rect>> places;
  const Node* frame = Find(nodes, "frame", "Quenlow");
  if (!frame) return places;
  const Rect f = frame->Extents();
  for (const Node& n : nodes)
    if (n.extents != "-") places.emplace_back(n.role, n.Extents().translated(-f.left, -f.top));
  return places;
}

TEST_F(AccessibilityTest, TheTreeShowsTheDrivesWithTheirFiguresAndPlacesAtEachScale) {
  NeedMounts();
  TempDir dir;
  const std::string mountPoint = MakeMount(dir, "usb");
  if (mountPoint.empty()) GTEST_SKIP() << "no loop device to mount an image on";
  ASSERT_TRUE(FBus->StartLauncher(FServer.Name(), true));
  const Figures d = Survey()['d'];
  ASSERT_FALSE(d.size.empty()) << "the survey did not find the mounted image as drive D";

  std::vector<std::pair<std::string, Rect>> atScale1;
  struct Scale {
    const char* name;
    int n;  // 120ths
  };
  for (const auto& [scale, n] : {Scale{"1", 120}, Scale{"2", 240}, Scale{"1.5", 180}}) {
    SCOPED_TRACE(std::string("scale ") + scale);
    Start(scale);
    const std::vector<Node> nodes = Tree();
    ASSERT_GE(nodes.size(), 2u) << "the program did not register";
    EXPECT_EQ(nodes[0].role, "application");
    EXPECT_EQ(nodes[0].name, "quenlow");
    const Node* frame = Find(nodes, "frame", "Quenlow");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Extents(), WindowRect());

    std::size_t panelAt = nodes.size();
    for (std::size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].role == "panel" && nodes[i].name == "d: " + mountPoint) panelAt = i;
    ASSERT_LT(panelAt, nodes.size()) << "no panel for d: " << mountPoint;
    const std::vector<Node> panel = Subtree(nodes, panelAt);
    const Node* size = Find(panel, "label", d.size);
    const Node* free = Find(panel, "label", d.free);
    ASSERT_TRUE(size && free) << "the panel lacks the labels " << d.size << " and " << d.free;
    EXPECT_EQ(size->text, d.size);
    EXPECT_EQ(size->labelledBy, "Size:");
    EXPECT_EQ(free->labelledBy, "Free:");
    EXPECT_NE(Find(panel, "combo box", "d: " + mountPoint), nullptr);
    const Node* gauge = Find(panel, "progress bar", "Used");
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->value, "0/" + d.gaugeMax + "/" + d.gaugeProgress);
    for (const Node& n : panel) {
      EXPECT_TRUE(n.Has("visible")) << n.name;
      if (n.Has("showing")) {
        EXPECT_TRUE(frame->Extents().contains(n.Extents().left, n.Extents().top)) << n.name;
      }
    }

    const std::vector<std::pair<std::string, Rect>> places = Places(nodes);
    if (n == kScaleUnit) {
      atScale1 = places;
      continue;
    }
    ASSERT_EQ(places.size(), atScale1.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
      const auto& [role, r] = atScale1[i];
      EXPECT_EQ(places[i].first, role) << i;
      EXPECT_EQ(places[i].second, ToDevice(r, n)) << i << " " << role;
    }
  }
}

TEST_F(AccessibilityTest, ANewDriveAfterF5IsInTheTreeAndTheChangeIsAnnounced) {
  NeedMounts();
  TempDir dir;
  if (MakeMount(dir, "first").empty()) GTEST_SKIP() << "no loop device to mount an image on";
  ASSERT_TRUE(FBus->StartLauncher(FServer.Name(), true));
  Start();
  ASSERT_GE(Tree().size(), 2u) << "the program did not register";

  // The test fills the first drive, mounts a second and presses F5: the first drive's gauge moves,
  // the count of drives changes and a panel comes.
  const std::string first = dir.path() + "/first", second = dir.path() + "/second";
  const std::vector<std::string> events = Events(
      {"object:children-changed:add|e: " + second, "object:property-change:accessible-value\tUsed|d: " + first,
       "object:property-change:accessible-name| Drives"},
      [&] {
        ASSERT_TRUE(Shell("dd if=/dev/zero of='" + first + "/fill' bs=1M count=4 conv=fsync status=none"));
        ASSERT_EQ(MakeMount(dir, "second"), second);
        PressF5();
      });
  bool added = false, valueChanged = false, countChanged = false;
  for (const std::string& event : events) {
    if (event.starts_with("object:children-changed:add") && event.find("e: " + second) != std::string::npos)
      added = true;
    if (event.starts_with("object:property-change:accessible-value\tUsed") && event.ends_with("\td: " + first))
      valueChanged = true;
    if (event.starts_with("object:property-change:accessible-name") && event.find(" Drives") != std::string::npos)
      countChanged = true;
  }
  EXPECT_TRUE(added) << "no children-changed:add for e: " << second;
  EXPECT_TRUE(valueChanged) << "no accessible-value change on the filled drive's gauge";
  EXPECT_TRUE(countChanged) << "no accessible-name change on the count of drives";

  const Figures e = Survey()['e'];
  const std::vector<Node> nodes = Tree();
  std::size_t panelAt = nodes.size();
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].role == "panel" && nodes[i].name == "e: " + second) panelAt = i;
  ASSERT_LT(panelAt, nodes.size()) << "the new drive's panel is not in the tree";
  const std::vector<Node> panel = Subtree(nodes, panelAt);
  EXPECT_NE(Find(panel, "label", e.size), nullptr) << e.size;
  EXPECT_NE(Find(panel, "label", e.free), nullptr) << e.free;
}

// As a screen reader follows the keyboard: the window that takes the focus is activated and its
// frame focused; when the focus leaves, the window is deactivated.
TEST_F(AccessibilityTest, TakingAndLosingTheFocusIsAnnounced) {
  ASSERT_TRUE(FBus->StartLauncher(FServer.Name(), true));
  Start();
  ASSERT_GE(Tree().size(), 2u) << "the program did not register";

  const auto focusOn = [&](Window window) {
    XSetInputFocus(FDisplay, window, RevertToPointerRoot, CurrentTime);
    XSync(FDisplay, False);
  };
  std::vector<std::string> events =
      Events({"window:activate\tQuenlow", "focus:\tQuenlow", "object:state-changed:focused\tQuenlow\t1"},
             [&] { focusOn(FWindow); });
  const auto seen = [&](const std::string& prefix) {
    return std::any_of(events.begin(), events.end(), [&](const std::string& e) { return e.starts_with(prefix); });
  };
  EXPECT_TRUE(seen("window:activate\tQuenlow")) << "no window:activate";
  EXPECT_TRUE(seen("focus:\tQuenlow")) << "no focus event on the frame";
  EXPECT_TRUE(seen("object:state-changed:focused\tQuenlow\t1")) << "the frame is not told focused";

  events = Events({"window:deactivate\tQuenlow", "object:state-changed:focused\tQuenlow\t0"},
                  [&] { focusOn(PointerRoot); });
  EXPECT_TRUE(seen("window:deactivate\tQuenlow")) << "no window:deactivate";
  EXPECT_TRUE(seen("object:state-changed:focused\tQuenlow\t0")) << "the frame is still told focused";
}

// A screen reader's command keys reach it before the window: the key it takes never reaches the
// window, and once it no longer listens the same key does.
TEST_F(AccessibilityTest, AKeyTheScreenReaderTakesNeverReachesTheWindow) {
  NeedMounts();
  TempDir dir;
  ASSERT_TRUE(FBus->StartLauncher(FServer.Name(), true));
  HeldClock clock;  // so that only F5 surveys
  Start("1", clock.Environment());
  ASSERT_GE(Tree().size(), 2u) << "the program did not register";
  const std::string usb = MakeMount(dir, "usb");
  if (usb.empty()) GTEST_SKIP() << "no loop device to mount an image on";
  const auto inTree = [&] {
    const std::vector<Node> nodes = Tree();
    return std::any_of(nodes.begin(), nodes.end(),
                       [&](const Node& n) { return n.role == "panel" && n.name.ends_with(": " + usb); });
  };

  // End, which the screen reader lets through, reaches the window after the answer about F5: once
  // the list has scrolled to its end, the window has done all it ever will about that F5.
  const auto scrolledToEnd = [&] {
    for (const Node& n : Tree()) {
      double low = 0, high = 0, at = -1;
      if (n.role == "scroll pane" && std::sscanf(n.value.c_str(), "%lf/%lf/%lf", &low, &high, &at) == 3)
        return high > low && at == high;
    }
    return false;
  };
  ASSERT_FALSE(scrolledToEnd()) << "the list starts at its end: End would show nothing";
  const std::vector<std::string> keys = Listen("keys 20 F5 4", [&] { Press("F5 End"); });
  EXPECT_EQ(keys, (std::vector<std::string>{"key\tF5\tpressed\ttaken", "key\tF5\treleased\ttaken",
                                            "key\tEnd\tpressed\tpassed", "key\tEnd\treleased\tpassed"}));
  ASSERT_TRUE(WaitFor(scrolledToEnd, 30s)) << "End, passed by the screen reader, did not reach the window";
  EXPECT_FALSE(inTree()) << "F5 reached the window though the screen reader took it";

  PressF5();
  EXPECT_TRUE(WaitFor(inTree, 30s)) << "F5 did not reach the window once no screen reader listened";
}

TEST_F(AccessibilityTest, NothingRegistersWhileAccessibilityIsOffAndTurningItOnRegisters) {
  ASSERT_TRUE(FBus->StartLauncher(FServer.Name(), false));
  Start();
  EXPECT_EQ(Registered(), 0);
  EXPECT_FALSE(FBus->OnAccessibilityBus(FProgram->Pid()));
  ASSERT_TRUE(FBus->Enable(true));
  EXPECT_GE(Tree().size(), 2u) << "the program did not register once accessibility was turned on";
}

TEST_F(AccessibilityTest, RegistersAgainWhenTheRegistryOrTheBusComesBack) {
  ASSERT_TRUE(FBus->StartLauncher(FServer.Name(), true));
  Start();
  ASSERT_GE(Tree().size(), 2u) << "the program did not register";

  const int registry = FBus->OwnerPid("org.a11y.atspi.Registry");
  ASSERT_GT(registry, 0);
  kill(registry, SIGKILL);
  // The probe's first call starts a new registry, which the program hears of and registers with.
  EXPECT_GE(Tree().size(), 2u) << "not registered with the restarted registry";

  FBus->StopLauncher();
  ASSERT_TRUE(FBus->StartLauncher(FServer.Name(), true));
  EXPECT_GE(Tree().size(), 2u) << "not registered on the new accessibility bus";
  // And the window still answers: it takes its width back after a resize from outside.
  XResizeWindow(FDisplay, FWindow, 400, 300);
  XSync(FDisplay, False);
  EXPECT_TRUE(WaitFor([&] {
    XWindowAttributes a{};
    XGetWindowAttributes(FDisplay, FWindow, &a);
    return a.width == 292;
  }));
}

}  // namespace
