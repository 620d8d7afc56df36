// quenlow.exe under Wine, watched from the X server: what it shows against quenlow-render, a drive
// that comes while it runs, dragging its frame, and closing it; and on a dense screen, every pixel
// as a block. Run through
//   scripts/wine-env.sh --desktop 1024x768 test_wine
//   scripts/wine-env.sh --dpi 192 --desktop 1280x1024 test_wine
//   scripts/wine-env.sh test_wine
// which give Wine a private prefix and display; with --desktop every window lies in one virtual
// desktop, an X window of its own that the test reads and clicks without a window manager; without
// it each window is a top-level X window, as when a Linux user starts a Windows program. Each run
// takes the tests made for its prefix's dpi and desktop and skips the others.
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/Unit1.h"
#include "gfx/Png.h"
#include "gfx/ScaleRule.h"
#include "platform/headless/HeadlessBackend.h"
#include "survey/TableDriveSpace.h"
#include "tests/platform/MountHelpers.h"
#include "tests/support/Xvfb.h"
#include "ui/TApplication.h"
#include "ui/TDriveComboBox.h"

#include "tests/support/QuenlowProcess.h"
#include "tests/support/RunCommand.h"
#include "tests/support/XClient.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kClientWidth = 292;
constexpr int kClientHeight = 331;
constexpr FrameExtents kDesignFrame{};
constexpr auto kTick = 5s;  // the timer's interval: one survey, then none but by input for that long

// What df says of the filesystem that holds `path`: the bytes the user may still write and the
// size, in the form a DRIVES file gives them.
std::optional<DriveFigures> DfFigures(DriveNumber drive, const std::string& path) {
  std::FILE* df = popen(("df -B1 --output=avail,size " + Quoted(path) + " 2>/dev/null").c_str(), "r");
  if (!df) return std::nullopt;
  char header[256];
  long long avail = -1, size = -1;
  const bool read = std::fgets(header, sizeof(header), df) && std::fscanf(df, "%lld %lld", &avail, &size) == 2;
  pclose(df);
  if (!read) return std::nullopt;
  return DriveFigures{drive, avail, size};
}

// Where the drive views write the drives' names, in client pixels at the scale: the one part of
// the window that differs between the platforms. The same form, made headless with the same drives.
std::vector<Rect> DriveNameAreas(const std::vector<DriveFigures>& figures, int outerHeight, int scale) {
  TableDriveSpace space(figures);
  TForm1::Drives = &space;
  TDriveComboBox::DefaultSource = nullptr;  // where the names go does not depend on them
  HeadlessBackend backend;
  std::vector<Rect> areas;
  {
    TApplication app(backend);
    app.CreateForm(Form1);
    Form1->SetHeight(outerHeight);
    for (DriveNumber d = kFirstDrive; d <= kLastDrive; ++d) {
      const auto* combo =
          dynamic_cast<const TDriveComboBox*>(Form1->FindComponent("DriveComboBox" + std::to_string(d)));
      if (!combo || !combo->Showing()) continue;
      // The entry's text begins after the icon, one pixel inside the field. Between whole scales
      // its face is taller than the design cell mapped, and may reach the field's last row.
      const Rect field = combo->FieldRect()
                             .translated(combo->SurfaceOrigin())
                             .translated(combo->ClientArea().left, combo->ClientArea().top);
      const Rect text{field.left + 1 + 18, field.top + 1, field.right - 1,
                      field.bottom - (IsWholeScale(scale) ? 1 : 0)};
      const Rect area = text.intersected(combo->VisibleSurfaceRect());
      areas.push_back(ToDevice(area, scale));
    }
  }
  TForm1::Drives = nullptr;
  return areas;
}

// The pixels where two pictures of the same size differ, outside the masked areas.
int DifferingPixels(const Surface& a, const Surface& b, const std::vector<Rect>& masked) {
  if (a.width() != b.width() || a.height() != b.height()) return -1;
  int count = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      if (a.at(x, y) == b.at(x, y)) continue;
      if (std::none_of(masked.begin(), masked.end(), [&](const Rect& r) { return r.contains(x, y); })) ++count;
    }
  return count;
}

// One object of the window's MSAA tree as acc-probe writes it, or as the form's own model gives it.
struct AccLine {
  int depth = 0;
  long role = -1;
  Rect place;  // on the screen, in the window's pixels; from the client origin for the model
  std::string name, value;
  bool operator==(const AccLine&) const = default;
};

std::ostream& operator<<(std::ostream& out, const AccLine& a) {
  return out << a.depth << " role " << a.role << " (" << a.place.left << "," << a.place.top << "," << a.place.right
             << "," << a.place.bottom << ") |" << a.name << "|" << a.value << "|";
}

// What MSAA says a control of each role is, and what its value reads: a percent for the gauges,
// Windows' own way; the position out of 100 for the scroll pane; the entry for a combo box.
AccLine ModelLine(const TControl& c, int depth, int scale) {
  constexpr long kRoles[] = {10 /* client */,       20 /* grouping */,  41 /* static text */,
                             48 /* progress bar */, 46 /* combo box */, 16 /* pane */};
  AccLine a;
  a.depth = depth;
  a.role = kRoles[int(c.AccRole())];
  const Rect r = c.AccRect();
  a.place = ToDevice(r, scale);
  a.name = c.AccName();
  if (const std::optional<TAccValue> v = c.AccValue())
    a.value = std::to_string(v->Percent()) + (c.AccRole() == TAccRole::arProgressBar ? "%" : "");
  else if (c.AccRole() == TAccRole::arComboBox)
    a.value = a.name;
  return a;
}

void ModelLines(const TControl& c, int depth, int scale, std::vector<AccLine>& out) {
  out.push_back(ModelLine(c, depth, scale));
  for (const TControl* child : c.AccChildren()) ModelLines(*child, depth + 1, scale, out);
}

// The tree the form itself gives for these drives at outer height `height`, at the scale.
std::vector<AccLine> ModelTree(const std::vector<DriveFigures>& figures, int outerHeight, int scale) {
  TableDriveSpace space(figures);
  TForm1::Drives = &space;
  TDriveComboBox::DefaultSource = nullptr;  // the drives' names are the platform's
  HeadlessBackend backend;
  std::vector<AccLine> lines;
  {
    TApplication app(backend);
    app.CreateForm(Form1);
    Form1->SetHeight(outerHeight);
    ModelLines(*Form1, 0, scale, lines);
  }
  TForm1::Drives = nullptr;
  return lines;
}

// The parts of a tree both platforms give alike: a drive's name is the platform's own (the volume
// label on Windows), so each drive view and the panel named after it read "<drive>" here, once the
// name is known to begin with the drive's letter where it comes from Windows.
void Comparable(std::vector<AccLine>& tree, bool fromWindows) {
  for (std::size_t i = 0; i < tree.size(); ++i) {
    if (tree[i].role != 46) continue;
    if (fromWindows) {
      const std::string& n = tree[i].name;
      EXPECT_TRUE(n.size() >= 2 && n[0] >= 'c' && n[0] <= 'z' && n[1] == ':') << tree[i];
    }
    for (std::size_t j = i; j-- > 0;)
      if (tree[j].depth == tree[i].depth - 1) {
        if (tree[j].name == tree[i].name) tree[j].name = "<drive>";
        break;
      }
    tree[i].name = tree[i].value = "<drive>";
  }
}

// The program in a prefix at the system dpi `dpi`, where it is shown at scale FScale (120ths: dpi x
// 120 / 96); the tests for 96 dpi, unless a fixture below asks for another.
class WineProgramTest : public ::testing::Test {
 protected:
  // An empty `desktop`: Wine without a virtual desktop, each window a top-level X window.
  explicit WineProgramTest(int dpi = 96, const std::string& desktop = "1024x768")
      : FDpi(dpi),
        FScale((dpi * 120 + 48) / 96),
        FDesktop(!desktop.empty()),
        FRunner("scripts/wine-env.sh " + (dpi == 96 ? "" : "--dpi " + std::to_string(dpi) + " ") +
                (desktop.empty() ? "" : "--desktop " + desktop)) {}

  void SetUp() override {
    const char* prefix = std::getenv("WINEPREFIX");
    if (!prefix || !std::getenv("DISPLAY"))
      GTEST_SKIP() << "needs a Wine prefix and display of its own: run it through " << FRunner;
    FPrefix = prefix;
    if (UserValue("Software\\Wine\\Explorer", "Desktop").has_value() != FDesktop)
      GTEST_SKIP() << (FDesktop ? "needs Wine's virtual desktop, which " : "needs Wine without a virtual desktop, as ")
                   << FRunner << (FDesktop ? " sets up" : " runs it");
    if (const int dpi = PrefixDpi(); dpi != FDpi)
      GTEST_SKIP() << "made for a prefix at " << FDpi << " dpi; this one is at " << dpi << ": run it through "
                   << FRunner;
    const char* exe = std::getenv("QUENLOW_EXE");
    FExe = exe ? exe : QUENLOW_SOURCE_DIR "/build/windows/quenlow.exe";
    if (access(FExe.c_str(), R_OK) != 0)
      GTEST_SKIP() << "no " << FExe << " (scripts/build-windows.sh builds it; QUENLOW_EXE names another)";
    for (const char* tool : {"wine", "wineserver", "xdotool", "df"})
      if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    FDisplay = XOpenDisplay(nullptr);
    ASSERT_NE(FDisplay, nullptr);
  }
  void TearDown() override {
    if (FPrefix.empty()) return;
    FProgram.reset();
    // The prefix's server goes with the test's processes, so that the next test's starts afresh,
    // in the mount namespace the test runs in by then.
    Shell("wineserver -k; timeout 20 wineserver -w");
    Shell("xdotool mouseup 1");  // a test that failed while holding the frame leaves no button down
    for (const std::string& link : FLinks) fs::remove(link);
    if (!FRootLink.empty()) fs::create_symlink(FRootLink, DriveLink('z'));
    if (!FOverlaidC.empty()) umount2(FOverlaidC.c_str(), MNT_DETACH);
    if (FDisplay) XCloseDisplay(FDisplay);
  }

  // A value under the prefix's HKEY_CURRENT_USER as user.reg holds it (e.g. dword:000000c0), where
  // the key's backslashes are doubled.
  std::optional<std::string> UserValue(const std::string& key, const std::string& name) const {
    std::ifstream registry(FPrefix + "/user.reg");
    std::string section = "[";
    for (char c : key) section += c == '\\' ? std::string("\\\\") : std::string(1, c);
    section += "]";
    const std::string value = "\"" + name + "\"=";
    bool inKey = false;
    for (std::string line; std::getline(registry, line);) {
      if (line.starts_with("[")) inKey = line.starts_with(section);
      if (inKey && line.starts_with(value)) return line.substr(value.size());
    }
    return std::nullopt;
  }
  // The system dpi (HKCU\Control Panel\Desktop, where winecfg sets it), 96 unless set.
  int PrefixDpi() const {
    const std::optional<std::string> dpi = UserValue("Control Panel\\Desktop", "LogPixels");
    return dpi && dpi->starts_with("dword:") ? int(std::strtol(dpi->c_str() + 6, nullptr, 16)) : 96;
  }

  // Root needed to mount; the namespace keeps the test's mounts to this process and its children,
  // Wine's server among them, so it must come before the program starts.
  void NeedMounts() {
    if (geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    if (const std::string why = EnterPrivateMountNamespace(); !why.empty()) GTEST_SKIP() << why;
  }

  // For the tests that compare figures: drives no other work writes to. In the test's namespace C:
  // is an overlay of drive_c whose free space is that of a small tmpfs, Z: (the Linux root) is
  // unlinked until the test ends, and the drives a test adds are mounts of its own.
  void NeedPrivateDrives() {
    NeedMounts();
    if (IsSkipped()) return;
    FDrives = std::make_unique<TempDir>();
    const std::string c = FPrefix + "/drive_c", layers = FDrives->Subdir("c");
    ASSERT_TRUE(Shell("mount -t tmpfs -o size=64m quenlow-c " + Quoted(layers) + " && mkdir " + Quoted(layers + "/u") +
                      " " + Quoted(layers + "/w") + " && mount -t overlay quenlow-c -o " +
                      Quoted("lowerdir=" + c + ",upperdir=" + layers + "/u,workdir=" + layers + "/w") + " " + Quoted(c)))
        << "cannot lay an overlay over drive_c";
    FOverlaidC = c;
    const std::string z = DriveLink('z');
    if (fs::is_symlink(z)) {
      FRootLink = fs::read_symlink(z);
      fs::remove(z);
    }
  }
  // Mounts a small tmpfs that only this test writes to.
  void MountPrivate(const std::string& mountPoint) {
    ASSERT_TRUE(Shell("mount -t tmpfs -o size=16m quenlow-drive " + Quoted(mountPoint)));
  }
  // The same, under the next free letter.
  void LinkPrivateDrive(const std::string& mountPoint) {
    ASSERT_NO_FATAL_FAILURE(MountPrivate(mountPoint));
    LinkDrive(mountPoint);
  }

  // The first letter from `from` on that the prefix does not use.
  char FreeLetter(char from = 'd') const {
    while (fs::exists(fs::symlink_status(DriveLink(from)))) ++from;
    return from;
  }
  // Gives `target` the next free drive letter in the prefix, as winecfg does, or `letter`.
  void LinkDrive(const std::string& target) { LinkDrive(target, FreeLetter()); }
  void LinkDrive(const std::string& target, char letter) {
    fs::create_symlink(target, DriveLink(letter));
    FLinks.push_back(DriveLink(letter));
    ASSERT_TRUE(DfFigures(letter - 'a' + 1, DriveLink(letter))) << "df knows nothing of " << target;
  }
  std::string DriveLink(char letter) const { return FPrefix + "/dosdevices/" + std::string(1, letter) + ":"; }

  // Starts the program and waits for its window to show what quenlow-render shows of the
  // prefix's drives. The frame is the system's: at first it surrounds 292 x 331 at the scale.
  // `compare`: false where the test's drives are of kinds the headless rendering does not know.
  void Start(bool compare = true) {
    // As a Wine user starts it: `wine quenlow.exe`, whose status is the program's.
    FProgram = std::make_unique<QuenlowProcess>(std::vector<std::string>{"wine", FExe}, FEnvironment);
    ASSERT_TRUE(WaitFor([&] { return (FWindow = FindWindow()) != 0; }, 60s)) << "no window appeared";
    const XWindowAttributes a = Attributes();
    FSide = (a.width - ToDevice(kClientWidth, FScale)) / 2;
    FTop = a.height - FSide - ToDevice(kClientHeight, FScale);
    ASSERT_GE(FSide, 0);
    ASSERT_GE(FTop, FSide);
    if (!compare) return;
    ASSERT_TRUE(ShowsRendering(8s, true)) << "the window differs from quenlow-render window";
  }

  // The program's top-level window: a child of the virtual desktop's X window, or of the root.
  // Wine's other windows come and go while they are looked at: the errors about them are ignored,
  // rather than ending the test through Xlib's default handler.
  Window FindWindow() {
    XSync(FDisplay, False);
    const XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Window found = 0;
    const std::function<void(Window, int)> search = [&](Window w, int depth) {
      Window root, parent, *children = nullptr;
      unsigned count = 0;
      if (!XQueryTree(FDisplay, w, &root, &parent, &children, &count)) return;
      for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(FDisplay, children[i], &name) && name) {
          XWindowAttributes a;
          if (std::string(name) == "Quenlow" && XGetWindowAttributes(FDisplay, children[i], &a) &&
              a.map_state == IsViewable)
            found = children[i];
          XFree(name);
        }
        if (!found && depth > 0) search(children[i], depth - 1);
      }
      XFree(children);
    };
    search(DefaultRootWindow(FDisplay), 1);
    XSync(FDisplay, False);
    XSetErrorHandler(previous);
    return found;
  }

  XWindowAttributes Attributes() {
    XWindowAttributes a{};
    XGetWindowAttributes(FDisplay, FWindow, &a);
    return a;
  }
  // The client area within the window, which the system's frame surrounds.
  Rect Client() {
    const XWindowAttributes a = Attributes();
    return {FSide, FTop, a.width - FSide, a.height - FSide};
  }
  Surface Capture() { return ReadWindow(FDisplay, FWindow, Client()); }

  // The prefix's drives with df's figures: each letter of dosdevices, C to Z.
  std::vector<DriveFigures> Drives() {
    std::vector<DriveFigures> drives;
    for (DriveNumber d = kFirstDrive; d <= kLastDrive; ++d) {
      const std::string link = DriveLink(char('a' + d - 1));
      if (link == FHungLink || !fs::exists(link)) continue;
      if (std::optional<DriveFigures> f = DfFigures(d, link)) drives.push_back(*f);
    }
    return drives;
  }

  // What quenlow-render draws of these drives at outer height `height`, at the scale.
  Surface Render(const std::vector<DriveFigures>& drives, int height) {
    const std::string base = "/tmp/quenlow-wine-" + std::to_string(getpid());
    {
      std::ofstream file(base + ".drives");
      for (const DriveFigures& d : drives)
        file << DriveLetter(d.drive) << ' ' << d.freeBytes << ' ' << d.totalBytes << '\n';
    }
    EXPECT_TRUE(Shell(QUENLOW_BINARY_DIR "/quenlow-render window " + base + ".drives " + base + ".png --height " +
                      std::to_string(height) + " --scale " + std::to_string(FScale / 120.0)));
    std::optional<Surface> s = ReadPng(base + ".png");
    std::remove((base + ".drives").c_str());
    std::remove((base + ".png").c_str());
    return s ? *s : Surface{};
  }

  // What quenlow-render draws of `drives` at the window's height, and where the drives' names
  // go, which the comparison leaves out.
  struct Rendering {
    Surface picture;
    std::vector<Rect> names;
  };
  Rendering Expected(const std::vector<DriveFigures>& drives) {
    const int height = DesignHeight();
    return {Render(drives, height), DriveNameAreas(drives, height, FScale)};
  }
  // The pixels of the client area that differ from the rendering (-1: the sizes do).
  int Differing(const Rendering& want) { return DifferingPixels(Capture(), want.picture, want.names); }

  // Whether the client area comes to show what quenlow-render draws of the drives now, but for
  // the drives' names. Free space moves as the test fills its drives, so each try asks df afresh;
  // with `refresh`, the band is clicked before each further try, so that the window surveys too.
  bool ShowsRendering(std::chrono::milliseconds limit, bool refresh = false) {
    const auto end = Clock::now() + limit;
    int differing = -1;
    do {
      const Rendering want = Expected(Drives());
      if (WaitFor([&] { return (differing = Differing(want)) == 0; }, 700ms)) return true;
      if (refresh) ClickBand();
    } while (Clock::now() < end);
    ADD_FAILURE() << "last try: " << differing << " pixels differ (-1: the sizes do)";
    return false;
  }

  // xdotool's pointer, in the window's own pixels.
  void Pointer(const std::string& actions) { ASSERT_TRUE(Shell("xdotool " + actions)) << actions; }
  std::string MoveTo(int x, int y) {
    return "mousemove --window " + std::to_string(FWindow) + " " + std::to_string(x) + " " + std::to_string(y) + " ";
  }
  // The outer height in the program's pixels, as the program counts the frame.
  int DesignHeight() { return SizeToDesign(Client().height(), FScale) + kDesignFrame.down; }
  // A pixel of the program's client area (design pixels from the client's top-left, or from its
  // bottom for a negative y) in the window's pixels: the last of its span.
  Point OnWindow(int x, int y) {
    const Rect c = Client();
    if (y < 0) y += SizeToDesign(c.height(), FScale);
    return {c.left + ToDevice(x + 1, FScale) - 1, c.top + ToDevice(y + 1, FScale) - 1};
  }
  // The window's own surface above the bottom strip, at any height, in the window's pixels.
  void ClickBand() {
    const Point p = OnWindow(100, -19);
    Pointer(MoveTo(p.x, p.y) + "click 1");
  }
  // The statistics header's caption band, left of its text.
  void ClickHeader() {
    const Point p = OnWindow(17 + 5, 17 + 10);
    Pointer(MoveTo(p.x, p.y) + "click 1");
  }
  // What acc-probe reads of the window from a process of its own, with hit tests at `points`
  // (screen pixels): the tree's lines, and the "hit" lines.
  std::vector<std::string> Probe(const std::vector<std::pair<int, int>>& points = {}) {
    std::string arguments;
    for (const auto& [x, y] : points) arguments += " " + std::to_string(x) + "," + std::to_string(y);
    return RunProbe(arguments);
  }
  // acc-probe's lines for these arguments.
  static std::vector<std::string> RunProbe(const std::string& arguments) {
    const char* probe = std::getenv("QUENLOW_ACC_PROBE");
    const std::string command =
        "wine " + Quoted(probe ? probe : QUENLOW_SOURCE_DIR "/build/windows/tests/acc-probe.exe") + arguments;
    std::vector<std::string> lines;
    std::FILE* out = popen((command + " 2>/dev/null").c_str(), "r");
    if (!out) return lines;
    char line[1024];
    while (std::fgets(line, sizeof(line), out)) {
      std::string l = line;
      while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
      lines.push_back(l);
    }
    pclose(out);
    return lines;
  }
  static std::vector<AccLine> TreeLines(const std::vector<std::string>& probed) {
    std::vector<AccLine> tree;
    for (const std::string& l : probed) {
      AccLine a;
      unsigned long state = 0;
      long left = 0, top = 0, width = 0, height = 0;
      int used = 0;
      if (std::sscanf(l.c_str(), "%d %ld %lx %ld %ld %ld %ld |%n", &a.depth, &a.role, &state, &left, &top, &width,
                      &height, &used) != 7 ||
          used == 0)
        continue;
      const std::string rest = l.substr(std::size_t(used));
      const std::size_t bar = rest.find('|');
      a.name = rest.substr(0, bar);
      a.value = bar == std::string::npos ? "" : rest.substr(bar + 1, rest.size() - bar - 2);
      a.place = {int(left), int(top), int(left + width), int(top + height)};
      tree.push_back(a);
    }
    return tree;
  }
  // The window's tree as a screen reader reads it, moved to the client origin, against the form's
  // model for the drives df gives now; with `refresh`, F5 is pressed before each further try.
  bool ReadsAsTheModel(std::chrono::milliseconds limit, bool refresh, std::vector<AccLine>* read = nullptr) {
    const auto end = Clock::now() + limit;
    std::vector<AccLine> got, want;
    do {
      const int height = DesignHeight();
      want = ModelTree(Drives(), height, FScale);
      got = TreeLines(Probe());
      if (!got.empty()) {
        const Rect origin = got[0].place;
        for (AccLine& a : got) a.place = a.place.translated(-origin.left, -origin.top);
      }
      Comparable(got, true);
      Comparable(want, false);
      if (got == want) {
        if (read) *read = got;
        return true;
      }
      if (refresh) PressF5();
      std::this_thread::sleep_for(300ms);
    } while (Clock::now() < end);
    EXPECT_EQ(got, want) << "the last try";
    return false;
  }
  // F5 with the pointer over the title bar: the keyboard goes where the pointer is, with no window
  // manager, and the window has the system's focus since it showed.
  void PressF5() { Pointer(MoveTo(Client().left + 40, FTop / 2) + "key F5"); }

  // When the window comes to show `want`: the start of the last look that did not see it (`since`
  // when the first look does) and the end of the first that did; none if not by `limit`.
  struct Sighting {
    Clock::time_point notBefore, by;
  };
  std::optional<Sighting> Watch(const Rendering& want, Clock::time_point since, Clock::time_point limit) {
    for (Clock::time_point missed = since;; std::this_thread::sleep_for(10ms)) {
      const Clock::time_point look = Clock::now();
      if (Differing(want) == 0) return Sighting{missed, Clock::now()};
      if (look > limit) return std::nullopt;
      missed = look;
    }
  }

  // Whether `act` shows on the window sooner than the timer could have. Each try first links a
  // letter of a drive of its own and waits, with no input, for a tick to show it; that tick came
  // after the last look that did not see it, so the next one cannot come within kTick of that look,
  // less what a survey takes to reach the screen. At once `act` acts on the window, given the drives
  // the tick showed, and says what the window must then show: if it shows that before then, the
  // input took effect at once. If it shows it only later, the try ran late and is made again. The
  // deadline only tells which of the two showed it; nothing here times the program. `what` names
  // what the input failed to do.
  bool ShowsBeforeTheNextTick(const std::string& what,
                              const std::function<std::optional<Rendering>(std::vector<DriveFigures>)>& act) {
    constexpr auto kSurveyToScreen = 1s;  // from the timer's reading of the clock to the pixels, at most
    constexpr int kTries = 4;
    if (FTickDrive.empty()) {
      FTickDrive = FDrives->Subdir("tick");
      MountPrivate(FTickDrive);
      if (HasFatalFailure()) return false;
    }
    std::string late;
    for (int t = 1; t <= kTries; ++t) {
      const char tickLetter = FreeLetter();
      std::vector<DriveFigures> drives = Drives();
      AddDrive(drives, tickLetter, FTickDrive);
      const Rendering ticked = Expected(drives);

      const Clock::time_point linked = Clock::now();
      LinkDrive(FTickDrive, tickLetter);
      if (HasFatalFailure()) return false;
      const std::optional<Sighting> tick = Watch(ticked, linked, linked + kTick + 5s);
      if (!tick) {
        // Unless another drive's free space moved meanwhile, the timer did not show the letter.
        if (!ShowsRendering(2s)) {
          ADD_FAILURE() << "no tick showed a letter linked while no input came";
          return false;
        }
        continue;
      }
      const Clock::time_point nextTick = tick->notBefore + kTick - kSurveyToScreen;
      const std::optional<Rendering> want = act(drives);
      if (HasFatalFailure() || !want) return false;
      const Clock::time_point given = Clock::now();
      const std::optional<Sighting> shown = Watch(*want, given, nextTick + kTick + 5s);
      if (!shown) {
        if (!ShowsRendering(2s)) {
          ADD_FAILURE() << "the window did not show what the input asked for, not even after a tick";
          return false;
        }
        continue;
      }
      if (shown->by < nextTick) {
        RecordProperty("tries", t);
        return true;
      }
      const auto ms = [](Clock::duration d) {
        return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
      };
      late += "\n  try " + std::to_string(t) + ": shown " + ms(shown->by - given) +
              " ms after the input, where the next tick could have shown it " + ms(nextTick - given) + " ms after it";
    }
    if (late.empty())
      ADD_FAILURE() << "in every try other drives' free space moved while the window was watched";
    else
      ADD_FAILURE() << "in no try did the window show it before the next tick could have, so " << what << ":"
                    << late;
    return false;
  }
  // `letter` on the drive at `path`, with df's figures, among `drives` in letter order.
  static void AddDrive(std::vector<DriveFigures>& drives, char letter, const std::string& path) {
    if (std::optional<DriveFigures> f = DfFigures(letter - 'a' + 1, path)) drives.push_back(*f);
    std::sort(drives.begin(), drives.end(), [](const auto& a, const auto& b) { return a.drive < b.drive; });
  }

  // Whether `input` surveys: the window shows a letter linked to `target` just before the input
  // sooner than the timer could have.
  bool InputSurveys(const std::string& target, const std::function<void()>& input) {
    return ShowsBeforeTheNextTick("the input did not survey",
                                  [&](std::vector<DriveFigures> drives) -> std::optional<Rendering> {
                                    const char letter = FreeLetter();
                                    AddDrive(drives, letter, target);
                                    const Rendering surveyed = Expected(drives);
                                    LinkDrive(target, letter);
                                    if (!HasFatalFailure()) input();
                                    return surveyed;
                                  });
  }

  // Links the next free letter to `target`, served by `fuse`, and clicks the band: the letter's
  // query reaches the server after Wine's own first request, and is held there.
  void MapHeldLetter(const std::string& target, HangingFuse& fuse) {
    FHungLink = DriveLink(FreeLetter());
    fs::create_symlink(target, FHungLink);
    FLinks.push_back(FHungLink);
    ClickBand();
    ASSERT_TRUE(WaitFor([&] { return fuse.StatfsRequests() >= 2; }, 20s)) << "the new letter's query was not held";
  }

  // Drags the frame's right edge 100 pixels out and lets go: whether the window takes back its width.
  bool TakesBackItsWidthWhenWidened() {
    const int width = Attributes().width;
    const int right = width - FSide / 2 - 1;
    Pointer(MoveTo(right, 200) + "mousedown 1 " + MoveTo(right + 50, 200) + "sleep 0.2 " + MoveTo(right + 100, 200) +
            "sleep 0.2 mouseup 1");
    return WaitFor([&] { return Attributes().width == width; }, 2s);
  }

  const int FDpi;
  const int FScale;
  const bool FDesktop;
  const std::string FRunner;  // the command that gives the tests their prefix
  std::string FPrefix;
  std::string FExe;
  std::vector<std::string> FLinks;
  std::string FHungLink;  // a letter whose server never answers: df would hang on it too
  std::unique_ptr<TempDir> FDrives;  // what NeedPrivateDrives mounts below
  std::string FOverlaidC;            // drive_c, while an overlay covers it
  fs::path FRootLink;                // where z: led, while it is unlinked
  std::string FTickDrive;            // what InputSurveys links letters to, for a tick to show
  Display* FDisplay = nullptr;
  QuenlowProcess::Environment FEnvironment;  // for Wine's processes, its server's among them
  std::unique_ptr<QuenlowProcess> FProgram;
  Window FWindow = 0;
  int FSide = 0;  // the frame's width at the sides and the bottom
  int FTop = 0;   // its height at the top, title bar included
};

TEST_F(WineProgramTest, ShowsWhatTheHeadlessRenderingShows) {
  NeedPrivateDrives();
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(Client().width(), kClientWidth);
  EXPECT_EQ(Client().height(), kClientHeight);
}

TEST_F(WineProgramTest, ADriveThatComesWhileItRunsShowsAfterAClickOnTheBandWithDfsFigures) {
  NeedPrivateDrives();
  if (IsSkipped() || HasFatalFailure()) return;
  TempDir dir;
  const std::string image = dir.path() + "/d.img";
  if (!Shell("truncate -s 16M " + Quoted(image) + " && mkfs.ext4 -q -F " + Quoted(image)))
    GTEST_SKIP() << "mkfs.ext4 did not make an image";
  ASSERT_NO_FATAL_FAILURE(Start());
  const std::string mountPoint = dir.Subdir("d");
  ASSERT_TRUE(Shell("mount -o loop " + Quoted(image) + " " + Quoted(mountPoint))) << "loop devices unusable";
  EXPECT_TRUE(InputSurveys(mountPoint, [&] { ClickBand(); })) << "the new drive, as df gives its figures";
}

// While the user holds the frame, the system runs a loop of its own: the window must still follow
// the new height and the timer still fire.
TEST_F(WineProgramTest, KeepsItsWidthAndWhileItsFrameIsHeldFollowsTheHeightAndTheTimer) {
  NeedPrivateDrives();
  if (IsSkipped() || HasFatalFailure()) return;
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(Start());
  const XWindowAttributes start = Attributes();
  const int bottom = start.height - FSide / 2 - 1;

  EXPECT_TRUE(TakesBackItsWidthWhenWidened());
  EXPECT_EQ(Client().width(), kClientWidth) << "a wider frame comes back to the client width";

  Pointer(MoveTo(150, bottom) + "mousedown 1 " + MoveTo(150, bottom + 50) + "sleep 0.2 " + MoveTo(150, bottom + 100));
  ASSERT_TRUE(WaitFor([&] { return Attributes().height == start.height + 100; }, 3s));
  // Free space may have moved since the last survey: the next tick shows it.
  EXPECT_TRUE(ShowsRendering(kTick + 3s)) << "laid out for the new height while the frame is held";
  ASSERT_NO_FATAL_FAILURE(LinkPrivateDrive(dir.Subdir("d")));
  EXPECT_TRUE(ShowsRendering(kTick + 5s)) << "the timer showed the new drive while the frame is held";
  Pointer("mouseup 1");
  EXPECT_EQ(Client().width(), kClientWidth);
}

// A letter mapped while the program runs, onto a filesystem whose server answered once and then
// never again: every letter is asked away from the window's thread, so the window still follows a
// resize and the timer still ticks: a drive's free space that changes afterwards shows without a
// click. Wine's own server asks a new drive once as it first opens it, in its one thread: a drive
// that hangs from the start stops every Wine program alike, whatever the program does, so the
// server here answers that first request. Wine asks statfs on the asking thread itself, and a
// thread in a FUSE request the server has taken cannot be killed, so the server answers before the
// close: on Windows a thread stuck in a drive query keeps no process from exiting.
TEST_F(WineProgramTest, ALetterMappedWhileItRunsOntoAServerThatNoLongerAnswersFreezesNothing) {
  NeedPrivateDrives();
  if (IsSkipped() || HasFatalFailure()) return;
  if (access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "/dev/fuse is not usable";
  TempDir dir;
  const std::string own = dir.Subdir("own");
  ASSERT_NO_FATAL_FAILURE(LinkPrivateDrive(own));
  HangingFuse fuse(dir.Subdir("hang"), std::nullopt, 1);
  if (!fuse.Error().empty()) GTEST_SKIP() << fuse.Error();
  ASSERT_NO_FATAL_FAILURE(Start());
  MapHeldLetter(dir.path() + "/hang", fuse);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(TakesBackItsWidthWhenWidened()) << "the window froze";
  // Passes of the timer go by: the window still answers, and the letter's one query stays the
  // only one asked.
  ASSERT_TRUE(Shell("dd if=/dev/zero bs=1M count=4 of=" + Quoted(own + "/fill")));
  EXPECT_TRUE(ShowsRendering(kTick + 5s)) << "no tick showed the drive's new free space";
  EXPECT_TRUE(TakesBackItsWidthWhenWidened()) << "the window froze";
  EXPECT_EQ(fuse.StatfsRequests(), 2) << "Wine's server's, and the one query held";

  fuse.Release();
  const Rect c = Client();
  Pointer(MoveTo(c.right - 10, (FSide + FTop) / 2) + "click 1");
  EXPECT_EQ(FProgram->Wait(15s), std::optional<int>(0));
}

// Wine without a virtual desktop, as a Linux user starts a Windows program: the window is a
// top-level X window that no window manager frames here, and a resize from the X server reaches
// the program as messages sent to its window inside its wait, with nothing posted after them.
class WineProgramWithoutADesktopTest : public WineProgramTest {
 protected:
  WineProgramWithoutADesktopTest() : WineProgramTest(96, "") {}

  // The threads of process `pid` that have not ended.
  static int LiveThreads(pid_t pid) {
    int live = 0;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
      std::ifstream stat(task.path() / "stat");
      std::string line;
      std::getline(stat, line);
      const std::size_t end = line.rfind(')');
      if (end != std::string::npos && end + 2 < line.size() && line[end + 2] != 'Z' && line[end + 2] != 'X') ++live;
    }
    return live;
  }
};

// While a letter's query is held on its worker, a resize from the X server is laid out at once,
// not at the next tick, and a close takes the window at once. The process ends when the system
// lets it: a thread inside a FUSE request keeps its process until the request ends, and by then
// that thread is all that is left of it.
TEST_F(WineProgramWithoutADesktopTest, AHeldQueryDelaysNeitherAResizeNorTheClose) {
  NeedPrivateDrives();
  if (IsSkipped() || HasFatalFailure()) return;
  if (access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "/dev/fuse is not usable";
  TempDir dir;
  HangingFuse fuse(dir.Subdir("hang"), std::nullopt, 1);
  if (!fuse.Error().empty()) GTEST_SKIP() << fuse.Error();
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(MapHeldLetter(dir.path() + "/hang", fuse));

  // A smaller window, with the pointer off it, brings no message but the resize's own: nothing to
  // paint, no pointer to track.
  Pointer(MoveTo(Attributes().width + 40, 10));
  EXPECT_TRUE(ShowsBeforeTheNextTick(
      "the resize waited for the timer", [&](std::vector<DriveFigures> drives) -> std::optional<Rendering> {
        const int height = Attributes().height - ToDevice(17, FScale);
        XResizeWindow(FDisplay, FWindow, unsigned(Attributes().width), unsigned(height));
        XSync(FDisplay, False);
        if (!WaitFor([&] { return Attributes().height == height; }, 5s)) {
          ADD_FAILURE() << "the X server did not resize the window";
          return std::nullopt;
        }
        return Expected(drives);
      }));

  SendDeleteWindow(FDisplay, FWindow);
  EXPECT_TRUE(WaitFor([&] { return FindWindow() == 0; }, 30s)) << "the window stayed while the query was held";
  EXPECT_TRUE(WaitFor([&] { return LiveThreads(FProgram->Pid()) == 1; }, 30s))
      << "the program waited for its worker: " << LiveThreads(FProgram->Pid()) << " threads live";
  fuse.Release();
  EXPECT_EQ(FProgram->Wait(15s), std::optional<int>(0));
}

TEST_F(WineProgramTest, ClosingEndsTheProgramWithStatusZero) {
  NeedPrivateDrives();
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(Start());
  // The title bar's close button, its rightmost, half a button in from the frame.
  const Rect c = Client();
  Pointer(MoveTo(c.right - 10, (FSide + FTop) / 2) + "click 1");
  EXPECT_EQ(FProgram->Wait(15s), std::optional<int>(0));
}

bool HaveProbe() {
  return access(QUENLOW_SOURCE_DIR "/build/windows/tests/acc-probe.exe", R_OK) == 0 || std::getenv("QUENLOW_ACC_PROBE");
}

// A screen reader in a process of its own reads every figure the window shows, in the place it
// shows it, through MSAA, and finds by hit testing what lies at a point.
TEST_F(WineProgramTest, AScreenReaderReadsWhatTheWindowShowsWhereItShowsIt) {
  if (!HaveProbe())
    GTEST_SKIP() << "no acc-probe.exe (the Windows build's tests make it; QUENLOW_ACC_PROBE names another)";
  NeedPrivateDrives();
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(Start());
  std::vector<AccLine> tree;
  ASSERT_TRUE(ReadsAsTheModel(8s, true, &tree));
  ASSERT_FALSE(tree.empty());
  EXPECT_EQ(tree[0].name, "Quenlow");
  EXPECT_EQ(tree[0].place, (Rect{0, 0, Client().width(), Client().height()}));

  // The client origin on Wine's screen is the window's place in the virtual desktop, inside its frame.
  const std::vector<AccLine> raw = TreeLines(Probe());
  ASSERT_FALSE(raw.empty());
  const XWindowAttributes a = Attributes();
  EXPECT_EQ(raw[0].place.left, a.x + FSide);
  EXPECT_EQ(raw[0].place.top, a.y + FTop);
  // The first drive's gauge, at its middle.
  const auto gauge =
      std::find_if(raw.begin(), raw.end(), [](const AccLine& l) { return l.role == 48 && l.depth == 3; });
  ASSERT_NE(gauge, raw.end());
  const int x = (gauge->place.left + gauge->place.right) / 2, y = (gauge->place.top + gauge->place.bottom) / 2;
  const std::vector<std::string> answers = Probe({{x, y}});
  EXPECT_NE(
      std::find(answers.begin(), answers.end(), "hit " + std::to_string(x) + " " + std::to_string(y) + " 48 |Used|"),
      answers.end());
  EXPECT_NE(std::find(answers.begin(), answers.end(), "bad 80070057 80070057 80070057 80070057"), answers.end())
      << "a child out of range, a string for a child and an id no control has are refused";
}

// F5 surveys as a click on the band does: a drive that came shows before the timer could tick, and
// a screen reader reads it.
TEST_F(WineProgramTest, F5SurveysAndTheNewDriveIsReadAtOnce) {
  if (!HaveProbe())
    GTEST_SKIP() << "no acc-probe.exe (the Windows build's tests make it; QUENLOW_ACC_PROBE names another)";
  NeedPrivateDrives();
  if (IsSkipped() || HasFatalFailure()) return;
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(Start());
  const std::string mountPoint = dir.Subdir("d");
  ASSERT_NO_FATAL_FAILURE(MountPrivate(mountPoint));
  ASSERT_TRUE(InputSurveys(mountPoint, [&] { PressF5(); }));
  EXPECT_TRUE(ReadsAsTheModel(3s, false)) << "the new drive's panel, with df's figures";
}

// A label in a script that no Western code page has reaches the window and a screen reader whole,
// not as '?'. Wine reads a drive's label from .windows-label at its root when its server starts,
// decoded in the locale of that start, so the file is written before the letter is linked and the
// program runs twice: once with '?' for each letter of the label, once with the label itself. The
// faces differ from the Linux fallback's, so the pixels are compared with the first run only.
TEST_F(WineProgramTest, ALabelInAnyScriptIsShownAndReadWhole) {
  if (!HaveProbe())
    GTEST_SKIP() << "no acc-probe.exe (the Windows build's tests make it; QUENLOW_ACC_PROBE names another)";
  NeedPrivateDrives();
  if (IsSkipped() || HasFatalFailure()) return;
  TempDir dir;
  const std::string mountPoint = dir.Subdir("d");
  ASSERT_NO_FATAL_FAILURE(MountPrivate(mountPoint));
  FEnvironment = {{"LC_ALL", "C.UTF-8"}};
  const char letter = FreeLetter();
  const std::string label = "\xD0\x94\xD0\xB8\xD1\x81\xD0\xBA";  // Cyrillic "Disk"

  // The drive's name as a screen reader reads it, and the pixels where the window writes it.
  const auto run = [&](const std::string& text, std::string& read, std::vector<Pixel>& shown) {
    std::ofstream(mountPoint + "/.windows-label") << text;
    if (FLinks.empty()) {
      ASSERT_NO_FATAL_FAILURE(LinkDrive(mountPoint, letter));
    }
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::string prefix{letter, ':'};
    for (const AccLine& a : TreeLines(Probe()))
      if (a.role == 46 && a.name.starts_with(prefix)) read = a.name;
    const std::vector<DriveFigures> drives = Drives();
    const auto at = std::find_if(drives.begin(), drives.end(),
                                 [&](const DriveFigures& d) { return DriveLetter(d.drive) == letter - 'a' + 'A'; });
    ASSERT_NE(at, drives.end());
    const std::vector<Rect> areas =
        DriveNameAreas(drives, DesignHeight(), FScale);
    ASSERT_EQ(areas.size(), drives.size());
    const Rect area = areas[std::size_t(at - drives.begin())];
    const Surface window = Capture();
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) shown.push_back(window.at(x, y));
    FProgram.reset();
    Shell("wineserver -k; timeout 20 wineserver -w");
  };
  std::string questionsRead, labelRead;
  std::vector<Pixel> questionsShown, labelShown;
  const std::string questions(4, '?'), entry = std::string(1, letter) + ": [";
  ASSERT_NO_FATAL_FAILURE(run(questions, questionsRead, questionsShown));
  EXPECT_EQ(questionsRead, entry + questions + "]");
  ASSERT_NO_FATAL_FAILURE(run(label, labelRead, labelShown));
  EXPECT_EQ(labelRead, entry + label + "]");
  EXPECT_NE(labelShown, questionsShown) << "the label is drawn as '?'";
}

// The drive the notice tests fill: a tmpfs of 100 MB, whose gauge steps by whole percents, filled to
// 97 %: past the warning level, short of the urgent one.
constexpr char kNoticeDriveSize[] = "100m";
constexpr int kNoticeDriveFillMegabytes = 97;

// dd, not a redirection: Shell sends the command's output to /dev/null.
void FillNoticeDrive(const std::string& mountPoint) {
  ASSERT_TRUE(Shell("dd if=/dev/zero of=" + Quoted(mountPoint + "/fill") +
                    " bs=1M count=" + std::to_string(kNoticeDriveFillMegabytes)));
}

// Whether a line a probe read names the drive at `letter` ("d:" as its view does, "D:" too).
bool NamesDrive(const std::string& line, char letter) {
  return line.find(std::string{letter, ':'}) != std::string::npos ||
         line.find(std::string{char(letter - 'a' + 'A'), ':'}) != std::string::npos;
}

TEST_F(WineProgramTest, ADriveThatFillsUpIsToldInTheNotificationAreaUntilItIsFreed) {
  if (!HaveProbe())
    GTEST_SKIP() << "no acc-probe.exe (the Windows build's tests make it; QUENLOW_ACC_PROBE names another)";
  NeedPrivateDrives();
  if (IsSkipped() || HasFatalFailure()) return;
  TempDir dir;
  const std::string mountPoint = dir.Subdir("full");
  ASSERT_TRUE(Shell("mount -t tmpfs -o size=" + std::string(kNoticeDriveSize) + " quenlow-full " + Quoted(mountPoint)));
  const char letter = FreeLetter();
  ASSERT_NO_FATAL_FAILURE(LinkDrive(mountPoint, letter));
  ASSERT_NO_FATAL_FAILURE(Start());
  const std::vector<std::string> before = RunProbe(" --notification-area");
  EXPECT_NE(std::find(before.begin(), before.end(), "area 0"), before.end()) << "an icon with no drive full";

  ASSERT_NO_FATAL_FAILURE(FillNoticeDrive(mountPoint));
  ClickBand();  // a pass now; the timer's would come too
  // Wine draws the balloon a while after the call: its text names the drive as its view does.
  std::vector<std::string> seen;
  EXPECT_TRUE(WaitFor(
      [&] {
        seen = RunProbe(" --notification-area");
        const bool icon = std::find(seen.begin(), seen.end(), "area 1") != seen.end();
        return icon && std::any_of(seen.begin(), seen.end(), [&](const std::string& l) {
                 return l.starts_with("balloon |") && NamesDrive(l, letter);
               });
      },
      60s))
      << "no icon with a balloon for the drive; last seen:\n"
      << [&] {
           std::string all;
           for (const std::string& l : seen) all += l + "\n";
           return all;
         }();

  ASSERT_TRUE(Shell("rm " + Quoted(mountPoint + "/fill")));
  ClickBand();
  EXPECT_TRUE(WaitFor(
      [&] {
        seen = RunProbe(" --notification-area");
        return std::find(seen.begin(), seen.end(), "area 0") != seen.end();
      },
      60s))
      << "the icon stayed once the drive was freed";
}

// A disc drive at 100 % and a drive the settings file ignores raise no message; a full drive beside
// them, which warns first, shows that the program surveyed and told what it had to tell.
TEST_F(WineProgramTest, ADiscAndAnIgnoredDriveRaiseNoMessage) {
  if (!HaveProbe())
    GTEST_SKIP() << "no acc-probe.exe (the Windows build's tests make it; QUENLOW_ACC_PROBE names another)";
  NeedPrivateDrives();
  if (IsSkipped() || HasFatalFailure()) return;
  TempDir dir;
  std::string mounts[3];
  char letters[3];
  for (int i = 0; i < 3; ++i) {
    mounts[i] = dir.Subdir("drive" + std::to_string(i));
    ASSERT_TRUE(Shell("mount -t tmpfs -o size=" + std::string(kNoticeDriveSize) + " quenlow-full " + Quoted(mounts[i])));
    letters[i] = FreeLetter();
    ASSERT_NO_FATAL_FAILURE(LinkDrive(mounts[i], letters[i]));
  }
  const char full = letters[0], disc = letters[1], ignored = letters[2];
  ASSERT_TRUE(Shell("wine reg add 'HKLM\\Software\\Wine\\Drives' /v " + std::string{disc, ':'} +
                    " /d cdrom /f"));
  Shell("wineserver -k; timeout 20 wineserver -w");  // the drive's kind is read as the server starts
  const std::string user = getenv("USER") ? getenv("USER") : "root";
  const std::string settings = FPrefix + "/drive_c/users/" + user + "/AppData/Roaming/Quenlow";
  fs::create_directories(settings);
  std::ofstream(settings + "/quenlow.ini") << "ignore = " << char(ignored - 'a' + 'A') << ":\r\n";
  ASSERT_NO_FATAL_FAILURE(Start(false));  // the disc shows with its own icon
  for (const std::string& mount : mounts) ASSERT_NO_FATAL_FAILURE(FillNoticeDrive(mount));
  Shell("dd if=/dev/zero of=" + Quoted(mounts[1] + "/rest") + " bs=1M count=10");  // to 100 %: dd ends with ENOSPC
  ClickBand();
  std::vector<std::string> seen;
  ASSERT_TRUE(WaitFor(
      [&] {
        seen = RunProbe(" --notification-area");
        return std::any_of(seen.begin(), seen.end(),
                           [&](const std::string& l) { return l.starts_with("balloon |") && NamesDrive(l, full); });
      },
      60s))
      << "no message for the full drive; seen:\n"
      << [&] {
           std::string all;
           for (const std::string& l : seen) all += l + "\n";
           return all;
         }();
  ClickBand();
  std::this_thread::sleep_for(2s);  // a message that should not come has had its time
  seen = RunProbe(" --notification-area");
  for (const std::string& line : seen) {
    EXPECT_FALSE(NamesDrive(line, disc)) << "the disc warned: " << line;
    EXPECT_FALSE(NamesDrive(line, ignored)) << "the ignored drive warned: " << line;
  }
  Shell("wine reg delete 'HKLM\\Software\\Wine\\Drives' /v " + std::string{disc, ':'} + " /f");
}

// Wine without a virtual desktop keeps its notification area off the screen: the warning comes in
// the program's notice box, which a screen reader reads as an alert named by the warning.
TEST_F(WineProgramWithoutADesktopTest, ADriveThatFillsUpIsToldInTheNoticeBox) {
  if (!HaveProbe())
    GTEST_SKIP() << "no acc-probe.exe (the Windows build's tests make it; QUENLOW_ACC_PROBE names another)";
  NeedPrivateDrives();
  if (IsSkipped() || HasFatalFailure()) return;
  TempDir dir;
  const std::string mountPoint = dir.Subdir("full");
  ASSERT_TRUE(Shell("mount -t tmpfs -o size=" + std::string(kNoticeDriveSize) + " quenlow-full " + Quoted(mountPoint)));
  const char letter = FreeLetter();
  ASSERT_NO_FATAL_FAILURE(LinkDrive(mountPoint, letter));
  ASSERT_NO_FATAL_FAILURE(Start());

  ASSERT_NO_FATAL_FAILURE(FillNoticeDrive(mountPoint));
  ClickBand();
  const std::string alert = "box 8 |";  // ROLE_SYSTEM_ALERT
  std::vector<std::string> seen;
  EXPECT_TRUE(WaitFor(
      [&] {
        seen = RunProbe(" --notice-box");
        return std::any_of(seen.begin(), seen.end(),
                           [&](const std::string& l) { return l.starts_with(alert) && NamesDrive(l, letter); });
      },
      60s))
      << "no notice box read as an alert naming drive " << letter << (seen.empty() ? "" : "; read: " + seen[0]);
  EXPECT_TRUE(FindWindow() != 0) << "the box took the main window's place";

  ASSERT_TRUE(Shell("rm " + Quoted(mountPoint + "/fill")));
  ClickBand();
  EXPECT_TRUE(WaitFor([&] { return RunProbe(" --notice-box").empty(); }, 60s))
      << "the box stayed once the drive was freed";
}

// At 192 dpi the program takes scale 2: each pixel of the design a 2 x 2 block, the text still the
// design's own face. The window is larger than a 1024 x 768 screen can show whole.
class WineProgramAt192DpiTest : public WineProgramTest {
 protected:
  WineProgramAt192DpiTest() : WineProgramTest(192, "1280x1024") {}
};

TEST_F(WineProgramAt192DpiTest, ShowsTheRenderingInBlocksAndKeepsItsWidth) {
  NeedPrivateDrives();
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(Client().width(), 2 * kClientWidth);
  EXPECT_EQ(Client().height(), 2 * kClientHeight);
  EXPECT_TRUE(TakesBackItsWidthWhenWidened());
  EXPECT_EQ(Client().width(), 2 * kClientWidth) << "a wider frame comes back to the scaled client width";
}

// The band's place in the window's pixels is twice that in the program's: a click there surveys.
TEST_F(WineProgramAt192DpiTest, AClickOnTheBandAtTheWindowsPixelsSurveys) {
  NeedPrivateDrives();
  if (IsSkipped() || HasFatalFailure()) return;
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(Start());
  const std::string mountPoint = dir.Subdir("d");
  ASSERT_NO_FATAL_FAILURE(MountPrivate(mountPoint));
  EXPECT_TRUE(InputSurveys(mountPoint, [&] { ClickBand(); })) << "the new drive";
}

// At 120 and 144 dpi (125 and 150 %) the program is drawn at the screen's pixels, 365 and 438
// wide, and a click is taken where the band or the header shows.
class WineProgramAt120DpiTest : public WineProgramTest {
 protected:
  WineProgramAt120DpiTest() : WineProgramTest(120) {}
};
class WineProgramAt144DpiTest : public WineProgramTest {
 protected:
  WineProgramAt144DpiTest() : WineProgramTest(144) {}
};

TEST_F(WineProgramAt120DpiTest, ShowsTheRenderingAtTheScreensPixelsAndABandClickSurveys) {
  NeedPrivateDrives();
  if (IsSkipped() || HasFatalFailure()) return;
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(Client().width(), 365);
  EXPECT_EQ(Client().height(), 414);
  EXPECT_TRUE(TakesBackItsWidthWhenWidened());
  EXPECT_EQ(Client().width(), 365) << "a wider frame comes back to the scaled client width";
  const std::string mountPoint = dir.Subdir("d");
  ASSERT_NO_FATAL_FAILURE(MountPrivate(mountPoint));
  EXPECT_TRUE(InputSurveys(mountPoint, [&] { ClickBand(); })) << "the new drive";
}

TEST_F(WineProgramAt144DpiTest, ShowsTheRenderingAtTheScreensPixelsAndAHeaderClickSurveys) {
  NeedPrivateDrives();
  if (IsSkipped() || HasFatalFailure()) return;
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(Client().width(), 438);
  EXPECT_EQ(Client().height(), 497);
  const std::string mountPoint = dir.Subdir("d");
  ASSERT_NO_FATAL_FAILURE(MountPrivate(mountPoint));
  EXPECT_TRUE(InputSurveys(mountPoint, [&] { ClickHeader(); })) << "the new drive";
}

}  // namespace
