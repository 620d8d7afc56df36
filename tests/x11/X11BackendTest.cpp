/*
 * Runs an X11Backend against an Xvfb server started for the test and checks it from the side of
 * another client, over a second Xlib connection. Requests and events cross between the two
 * connections in their own time, so pixels, properties and events are polled or awaited up to a
 * deadline instead of being read once. A fixture test opens its window through one helper that
 * also takes the first Expose, so that later event lists start clean. Tests of the error box
 * answer it from a second thread, because the call that shows the box returns only after the box
 * is gone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gfx/ScaleRule.h"
#include "gfx/ScaleSurface.h"
#include "platform/AppIcon.h"
#include "platform/x11/ErrorBoxView.h"
#include "platform/x11/X11Backend.h"
#include "platform/x11/X11Headers.h"
#include "tests/support/OnScreen.h"
#include "tests/support/XClient.h"
#include "tests/support/Xvfb.h"
#include "tests/support/Patience.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Left and Top are screen pixels and stay the same at each scale; Width and Height are the
// program's pixels, so at scale 2 the window measures 584 x 662 on the screen.
constexpr int Left = 40, Top = 30, Width = 292, Height = 331;

// Red follows x, green follows y and blue mixes both, so a picture that is shifted or has its axes
// swapped fails the comparison. With seed 0 the pixel at (1, 2) has red 1, green 6 and blue 5 + 14
// = 19, which is 010613. Seeds 0 and 99 differ at each pixel, since adding 99 modulo 256 changes
// red everywhere; that lets a test tell old parts from new ones.
Surface Pattern(int width, int height, int seed) {
  Surface s(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      s.at(x, y) = Pixel((((x + seed) & 0xFF) << 16) | (((3 * y + seed) & 0xFF) << 8) |
                         ((5 * x + 7 * y + seed) & 0xFF));
  return s;
}

// Empty when equal; else the first pixel that differs.
std::string FirstDifference(const Surface& got, const Surface& want) {
  // The sizes must agree before the loops run, because they take their bounds from want and use
  // them to index got.
  if (got.width() != want.width() || got.height() != want.height()) return "sizes differ";
  for (int y = 0; y < want.height(); ++y)
    for (int x = 0; x < want.width(); ++x)
      if (got.at(x, y) != want.at(x, y)) {
        char text[96];
        std::snprintf(text, sizeof text, "(%d, %d) is %06X, not %06X", x, y, got.at(x, y), want.at(x, y));
        return text;
      }
  return {};
}

// The server takes the backend's requests in its own time: read until the window shows want
// at `at`.
std::string ShowsEventually(Display* d, Window w, const Surface& want, Point at = {}) {
  std::string difference;
  // The sleep is the loop's step, so the window is read once at once and again after each pause,
  // and at least once however late it is. The difference kept is the latest one, so a timeout
  // reports a pixel that was still wrong at the end.
  for (const auto deadline = Clock::now() + kPatience;; std::this_thread::sleep_for(20ms)) {
    difference =
        FirstDifference(ReadWindow(d, w, Rect::FromSize(at.x, at.y, want.width(), want.height())), want);
    if (difference.empty() || Clock::now() >= deadline) break;
  }
  return difference;
}

// Turns an event into the text that the tests compare, so a failed check prints readable lists.
// The coordinates are printed as the backend gives them, and an expose is printed as left, top,
// right, bottom and not as a width and height.
std::string Describe(const WindowEvent& e) {
  // Indexed by the numeric value of e.button, so the order here must follow that enum: right comes
  // before middle.
  static const char* const buttons[] = {"left", "right", "middle"};
  const std::string at = std::to_string(e.x) + "," + std::to_string(e.y);
  switch (e.kind) {
    case WindowEvent::Kind::MouseDown:
      return std::string("down ") + buttons[int(e.button)] + " " + at;
    case WindowEvent::Kind::MouseUp:
      return std::string("up ") + buttons[int(e.button)] + " " + at;
    case WindowEvent::Kind::MouseMove:
      return "move " + at;
    case WindowEvent::Kind::Wheel:
      return "wheel " + std::to_string(e.wheelDelta) + " " + at;
    case WindowEvent::Kind::Resize:
      return "resize " + std::to_string(e.width) + "x" + std::to_string(e.height);
    case WindowEvent::Kind::Close:
      return "close";
    case WindowEvent::Kind::Expose:
      return "expose " + std::to_string(e.area.left) + "," + std::to_string(e.area.top) + "," +
             std::to_string(e.area.right) + "," + std::to_string(e.area.bottom);
    case WindowEvent::Kind::KeyDown:
      return "key down " + std::to_string(int(e.key)) + (e.repeat ? " repeat" : "");
    case WindowEvent::Kind::KeyUp:
      return "key up " + std::to_string(int(e.key));
    case WindowEvent::Kind::FocusIn:
      return "focus in";
    case WindowEvent::Kind::FocusOut:
      return "focus out";
    case WindowEvent::Kind::ColorsChanged:
      return "colours changed";
  }
  // Reached by a kind that has no case above. The switch has no default, so a compiler that checks
  // switches over enums can still name a kind that was left out.
  return "?";
}

// The events through the first for which `last` holds; all that came when that one never does.
std::vector<WindowEvent> Collect(X11Backend& b, const std::function<bool(const WindowEvent&)>& last) {
  std::vector<WindowEvent> events;
  const auto deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline) {
    // The wait is cut to what remains of the one deadline, so a stream of unwanted events cannot
    // stretch the total time.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    const std::optional<WindowEvent> e = b.WaitEvent(int(left));
    // An empty result does not end the collection; the loop's own deadline decides when to give
    // up.
    if (!e) continue;
    events.push_back(*e);
    // The predicate is called once for each event, in order of arrival, and callers rely on this
    // to count inside it. The event that ends the collection is part of the result.
    if (last(*e)) break;
  }
  return events;
}

std::vector<std::string> Described(const std::vector<WindowEvent>& events) {
  std::vector<std::string> out;
  for (const WindowEvent& e : events) out.push_back(Describe(e));
  return out;
}

// Takes the events off the backend's queue for good. Comparing the whole list with a single
// expected entry therefore also proves that nothing else came before it.
std::vector<std::string> EventsUntil(X11Backend& b, const std::function<bool(const WindowEvent&)>& last) {
  return Described(Collect(b, last));
}

// The kind is captured by value, because the returned lambda outlives this function's parameter.
auto Is(WindowEvent::Kind kind) {
  return [kind](const WindowEvent& e) { return e.kind == kind; };
}

bool Contains(const std::vector<std::string>& events, std::string_view prefix) {
  for (const std::string& e : events)
    if (e.starts_with(prefix)) return true;
  return false;
}

// Sets DISPLAY for this one command, leaving the test's own environment alone. The call blocks
// until the tool has exited, which the mark technique of the fixture depends on. The result is the
// raw status from std::system, where 0 means that the tool succeeded.
int RunTool(const std::string& display, const std::string& command) {
  return std::system(("DISPLAY=" + display + " " + command + " >/dev/null 2>&1").c_str());
}


// One window property, with its contents in the member that suits its format. A window that lacks
// the property gives type 0 and leaves both containers empty.
struct Property {
  Atom type = 0;
  std::string bytes;        // format 8
  std::vector<long> items;  // format 32
};

// The length limit counts 32-bit units, so 1 << 20 allows 4 MiB in one read. The largest property
// read here, the icons at scale 2, needs 14342 items. An absent property still counts as Success
// but comes back with format 0, so neither copy below is made.
Property ReadProperty(Display* d, Window w, const char* name) {
  Property p;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1 << 20, False, AnyPropertyType, &p.type,
                         &format, &count, &after, &data) != Success)
    return p;
  if (format == 8) p.bytes.assign(reinterpret_cast<const char*>(data), count);
  // Xlib hands out format 32 items as an array of long, even where long has 64 bits. Reading them
  // through a 32-bit type would split each item in two on such a platform.
  if (format == 32)
    p.items.assign(reinterpret_cast<const long*>(data), reinterpret_cast<const long*>(data) + count);
  if (data) XFree(data);
  return p;
}

// Translates the window's own corner to root coordinates. The x and y of XGetWindowAttributes
// would be relative to the parent, which is the same place only when the parent is the root.
Point RootPosition(Display* d, Window w) {
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  return {x, y};
}

// The viewable window that is transient for main, once it is there. When none came, it ends the
// main window's connection, so that a backend waiting in its box returns instead of hanging, and
// gives 0.
Window FindErrorBox(Display* d, Window main) {
  const auto deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    // Lists just the direct children of the root, so the box is found while it sits there and is
    // not wrapped in another window.
    XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count);
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
      Window owner = 0;
      XWindowAttributes a;
      // The tests run from left to right, so the attributes are fetched only for a window that
      // names main as its owner. A box that exists but is not mapped yet fails the last test and
      // is looked for again in the next round.
      if (XGetTransientForHint(d, children[i], &owner) && owner == main &&
          XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable)
        found = children[i];
    }
    if (children) XFree(children);
    if (found) return found;
    std::this_thread::sleep_for(20ms);
  }
  // Killing the client that made main closes that client's whole connection. The XSync sends the
  // request at once; left in the output buffer, it would not reach the server while the other
  // thread goes on waiting.
  XKillClient(d, main);
  XSync(d, False);
  return 0;
}

// Tells whether the window still exists as a child of the root. The server also lists unmapped
// children, so a window that is merely hidden still counts, and waiting for false means waiting
// until it is destroyed.
bool IsTopLevel(Display* d, Window w) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count);
  const bool found = std::find(children, children + count, w) != children + count;
  if (children) XFree(children);
  return found;
}

// Polls for up to `limit`; true as soon as `done` holds.
bool Within(std::chrono::milliseconds limit, const std::function<bool()>& done) {
  const auto deadline = Clock::now() + limit;
  // The condition is tried before the clock, so one that already holds succeeds even with a limit
  // of zero.
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// The server may also report None or PointerRoot as the focus; neither equals a real window, so
// both give false.
bool HasFocus(Display* d, Window w) {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  return focus == w;
}

// After the user's answer: empty when the box went away; else what went wrong, and the box is
// closed another way so that the test ends instead of hanging.
std::string ClosedAfterAnswer(Display* d, Window main, Window box) {
  if (Within(kPatience, [&] { return !IsTopLevel(d, box); })) return {};
  // The steps grow harsher: first a close request with five seconds to act on it, then the end of
  // the backend's connection. The result is a failure text even if the close request works,
  // because the answer under test had no effect.
  SendDeleteWindow(d, box);
  if (!Within(5s, [&] { return !IsTopLevel(d, box); })) {
    XKillClient(d, main);
    XSync(d, False);
  }
  return "the error box stayed up";
}

// Gives each test its own server, a connection to look at the window from outside, and helpers to
// open the window and read its events up to a known point.
class X11BackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping here also skips the test body, but TearDown still runs.
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_EQ(FServer.Start(), "");
    Peer = XOpenDisplay(FServer.Name().c_str());
    ASSERT_NE(Peer, nullptr);
  }
  void TearDown() override {
    // Peer is null when SetUp stopped before opening it. The connection is closed here, while the
    // server still runs, as FServer is destroyed later with the fixture.
    if (Peer) XCloseDisplay(Peer);
  }

  const std::string& DisplayName() const { return FServer.Name(); }

  // Makes, shows and paints the main window (Left, Top, Width x Height), and takes its first
  // Expose; the backend is in *out.
  bool Open(std::unique_ptr<X11Backend>& out, std::string_view title = "Quenlow", bool sharedMemory = true,
            int scale = 1, bool serverScales = true) {
    // The backend is stored before Create is tried, so a test whose Open fails can still print
    // out->Error(). The scale comes as a whole number and is turned into the units of kScaleUnit
    // that the options take.
    out = std::make_unique<X11Backend>(
        X11Backend::Options{DisplayName(), sharedMemory, scale * kScaleUnit, serverScales});
    if (!out->Create(Left, Top, Width, Height, title)) return false;
    out->Show();
    // Pattern 0 is the picture on show after Open, and the tests build their expected pictures
    // from it.
    const Surface first = Pattern(Width, Height, 0);
    out->Present(first, first.bounds());
    // Takes the events through the first Expose off the queue, so that they do not turn up in the
    // list a test collects next.
    EventsUntil(*out, Is(WindowEvent::Kind::Expose));
    return true;
  }
  Window Main(const X11Backend& b) const { return Window(b.WindowId()); }

  // The events before a close request that the test sends now as a mark, the mark left out. The
  // server sends a client its events in the order it makes them, so all that the requests made so
  // far cause comes before the mark: this connection's, and those of a tool that syncs before it
  // exits (xdotool does). What is not there never comes. `closesBefore`: close events due ahead
  // of the mark.
  std::vector<WindowEvent> BeforeMark(X11Backend& b, int closesBefore = 0) {
    SendDeleteWindow(Peer, Main(b));
    int closes = 0;
    // Counts close events and stops at the first one beyond those expected. With closesBefore 1,
    // the first close makes the count 1, which is not above 1, so it is kept; the second makes it
    // 2 and is the mark.
    std::vector<WindowEvent> events =
        Collect(b, [&](const WindowEvent& e) { return e.kind == WindowEvent::Kind::Close && ++closes > closesBefore; });
    // The last event is removed only if it is known to be the mark. After a timeout the list may
    // be empty, where pop_back is undefined, or it may end in a real event that the test should
    // see.
    if (closes > closesBefore)
      events.pop_back();
    else
      ADD_FAILURE() << "the mark never came";
    return events;
  }
  std::vector<std::string> EventsBeforeMark(X11Backend& b, int closesBefore = 0) {
    return Described(BeforeMark(b, closesBefore));
  }

  // A separate client's connection, so what it reads is the state held by the server and not the
  // backend's own idea of it. The fixture owns it.
  Display* Peer = nullptr;

 private:
  Xvfb FServer;
};

// Uses no fixture, since no server is needed. An empty option falls back to the DISPLAY variable,
// where unset and empty give the same error, while an option with a name is used even when DISPLAY
// is unset.
TEST(X11BackendCreate, FailsWithTheReasonWhenNoDisplayOpens) {
  struct Case {
    const char* environment;  // DISPLAY, or nullptr for unset
    const char* option;
    const char* error;
  };
  const Case cases[] = {
      {nullptr, "", "cannot open display: DISPLAY is not set"},
      {"", "", "cannot open display: DISPLAY is not set"},
      {":4999", "", "cannot open display :4999"},
      {nullptr, ":4998", "cannot open display :4998"},
  };
  const char* saved = std::getenv("DISPLAY");
  // Copied at once, because a later setenv or unsetenv may invalidate the pointer from getenv. The
  // pointer itself is kept just to tell an unset variable from an empty one when it is put back.
  const std::string keep = saved ? saved : "";
  // The checks in this loop are EXPECTs on purpose: an ASSERT would leave the function with
  // DISPLAY still changed for the tests that follow.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    if (c.environment)
      setenv("DISPLAY", c.environment, 1);
    else
      unsetenv("DISPLAY");
    X11Backend b(X11Backend::Options{c.option, true});
    EXPECT_FALSE(b.Create(0, 0, Width, Height, "Quenlow"));
    EXPECT_EQ(b.Error(), c.error);
    EXPECT_EQ(b.WindowId(), 0u);
  }
  if (saved)
    setenv("DISPLAY", keep.c_str(), 1);
  else
    unsetenv("DISPLAY");
}

TEST_F(X11BackendTest, PresentShowsEveryPixelAndOnlyTheDirtyPart) {
  for (bool sharedMemory : {true, false}) {
    SCOPED_TRACE(sharedMemory ? "shared memory" : "through the connection");
    // Declared inside the loop, so the backend of one round is gone before the next round opens
    // its own.
    std::unique_ptr<X11Backend> b;
    ASSERT_TRUE(Open(b, "Quenlow", sharedMemory)) << b->Error();
    EXPECT_EQ(b->SharedMemory(), sharedMemory) << "Xvfb offers MIT-SHM";
    EXPECT_FALSE(b->ServerScales()) << "nothing to enlarge at scale 1";
    EXPECT_EQ(ShowsEventually(Peer, Main(*b), Pattern(Width, Height, 0)), "");

    const Rect dirty{50, 60, 150, 200};
    const Surface second = Pattern(Width, Height, 99);
    // The whole second picture is handed over but only 100 x 140 pixels of it are named as dirty.
    // As the two patterns differ at each pixel, an update that is too large fails just as one that
    // is too small does.
    b->Present(second, dirty);
    Surface expected = Pattern(Width, Height, 0);
    for (int y = dirty.top; y < dirty.bottom; ++y)
      for (int x = dirty.left; x < dirty.right; ++x) expected.at(x, y) = second.at(x, y);
    EXPECT_EQ(ShowsEventually(Peer, Main(*b), expected), "");
  }
}

TEST_F(X11BackendTest, OpensAtItsPlaceWithTheWidthPinnedByItsSizeHints) {
  std::unique_ptr<X11Backend> b;
  ASSERT_TRUE(Open(b)) << b->Error();
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(Peer, Main(*b), &a));
  EXPECT_EQ((Point{a.x, a.y}), (Point{Left, Top}));
  EXPECT_EQ((Point{a.width, a.height}), (Point{Width, Height}));
  EXPECT_EQ(a.map_state, IsViewable);
  EXPECT_EQ(b->Position(), (Point{Left, Top}));
  EXPECT_EQ(b->Frame().across, 8);
  EXPECT_EQ(b->Frame().down, 27);

  struct Case {
    int width, height;
    const char* resize;
  };
  // Each case starts from the size the one before it left: first the height shrinks from 331 to
  // 200, then the width grows, then the height grows to 450. The width must be pinned anew when it
  // changes.
  const Case cases[] = {
      {Width, 200, "resize 292x200"}, {300, 200, "resize 300x200"}, {300, 450, "resize 300x450"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resize);
    b->SetClientSize(c.width, c.height);
    const std::vector<std::string> events = EventsUntil(*b, Is(WindowEvent::Kind::Resize));
    // Must be an ASSERT, since back() on an empty list is undefined.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), c.resize);
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(Peer, Main(*b), &hints, &supplied));
    const long wanted = PPosition | PMinSize | PMaxSize;
    // Compared with the whole mask, because a plain non-zero test would pass with just one of the
    // three flags set.
    EXPECT_EQ(hints.flags & wanted, wanted);
    EXPECT_EQ(hints.flags & USPosition, 0) << "the place is the program's wish, not the user's choice";
    EXPECT_EQ(hints.min_width, c.width);
    EXPECT_EQ(hints.max_width, c.width);
    EXPECT_EQ(hints.min_height, 1);
    EXPECT_GE(hints.max_height, c.height);
  }
}

TEST_F(X11BackendTest, ChangesFromOutsideAreTracked) {
  std::unique_ptr<X11Backend> b;
  ASSERT_TRUE(Open(b)) << b->Error();
  // Needs no XSync of its own: the mark is sent over the same connection afterwards, so the server
  // handles the move first. Position is read after the events were taken, when the backend has had
  // the chance to see the move.
  XMoveWindow(Peer, Main(*b), 70, 90);
  EXPECT_EQ(EventsBeforeMark(*b), std::vector<std::string>{}) << "a move is no resize";
  EXPECT_EQ(b->Position(), (Point{70, 90}));

  XResizeWindow(Peer, Main(*b), Width, 400);
  // No mark follows here, so the resize must be pushed out explicitly. Otherwise it could stay in
  // Peer's output buffer while the test waits on the backend's connection.
  XSync(Peer, False);
  EXPECT_EQ(EventsUntil(*b, Is(WindowEvent::Kind::Resize)), std::vector<std::string>{"resize 292x400"});
}

TEST_F(X11BackendTest, TellsTheWindowManagerWhatItIs) {
  // The literal is split after \x9C because the b that follows is a hex digit and would be read as
  // part of the escape. The expected Latin-1 name below is split for the same reason.
  const std::string title =
      "Laufwerke \xE2\x80\x93 \xC3\x9C"
      "bersicht";  // an en dash and a U umlaut
  std::unique_ptr<X11Backend> b;
  ASSERT_TRUE(Open(b, title)) << b->Error();
  const Window w = Main(*b);

  const Property name = ReadProperty(Peer, w, "WM_NAME");
  EXPECT_EQ(name.type, XA_STRING);
  EXPECT_EQ(name.bytes,
            "Laufwerke ? \xDC"
            "bersicht")
      << "Latin-1, '?' for what it lacks";
  const Property netName = ReadProperty(Peer, w, "_NET_WM_NAME");
  EXPECT_EQ(netName.type, XInternAtom(Peer, "UTF8_STRING", False));
  EXPECT_EQ(netName.bytes, title);

  XClassHint hint{};
  ASSERT_TRUE(XGetClassHint(Peer, w, &hint));
  EXPECT_STREQ(hint.res_name, "quenlow");
  EXPECT_STREQ(hint.res_class, "Quenlow");
  // Xlib allocated both strings of the hint, and the caller has to free each of them.
  XFree(hint.res_name);
  XFree(hint.res_class);

  Atom* protocols = nullptr;
  int count = 0;
  ASSERT_TRUE(XGetWMProtocols(Peer, w, &protocols, &count));
  const std::vector<Atom> list(protocols, protocols + count);
  XFree(protocols);
  EXPECT_NE(std::find(list.begin(), list.end(), XInternAtom(Peer, "WM_DELETE_WINDOW", False)), list.end());

  EXPECT_EQ(ReadProperty(Peer, w, "_NET_WM_WINDOW_TYPE").items,
            std::vector<long>{long(XInternAtom(Peer, "_NET_WM_WINDOW_TYPE_NORMAL", False))});

  // flags, functions, decorations: everything but maximise.
  const std::vector<long> motif = ReadProperty(Peer, w, "_MOTIF_WM_HINTS").items;
  // Guards the indexing below. The functions add up to 46 and the decorations to 62, so neither
  // holds the bit for maximise, which is 16 among the functions and 64 among the decorations.
  ASSERT_EQ(motif.size(), 5u);
  EXPECT_EQ(motif[0], 3) << "functions and decorations given";
  EXPECT_EQ(motif[1], 2 | 4 | 8 | 32) << "resize, move, minimise, close";
  EXPECT_EQ(motif[2], 2 | 4 | 8 | 16 | 32) << "border, resize handles, title, menu, minimise";

  // Icons: width, height, then the drawn icon's ARGB pixels, transparent where it has none.
  const std::vector<long> icon = ReadProperty(Peer, w, "_NET_WM_ICON").items;
  std::vector<long> sizes;
  // Walks the icons, which lie one after another, with `at` on the width of the current one. It
  // goes from 0 to 258 after the 16 pixel icon (2 + 256), to 1284 after the 32 pixel one and to
  // 3590 after the 48 pixel one, which must be the end.
  for (std::size_t at = 0; at + 2 <= icon.size();) {
    const long side = icon[at];
    ASSERT_EQ(icon[at + 1], side);
    // Checked before the pixels are compared, so a property that ends too early fails here instead
    // of being read past its end.
    ASSERT_LE(at + 2 + std::size_t(side * side), icon.size());
    const Surface drawn = DrawAppIcon(int(side));
    for (std::size_t i = 0; i < drawn.pixels().size(); ++i)
      ASSERT_EQ(Pixel(icon[at + 2 + i]), drawn.pixels()[i]) << side << " px, pixel " << i;
    sizes.push_back(side);
    at += 2 + std::size_t(side * side);
  }
  EXPECT_EQ(sizes, (std::vector<long>{16, 32, 48}));
}

TEST_F(X11BackendTest, DeleteRequestArrivesAsClose) {
  std::unique_ptr<X11Backend> b;
  ASSERT_TRUE(Open(b)) << b->Error();
  SendDeleteWindow(Peer, Main(*b));
  EXPECT_EQ(EventsUntil(*b, Is(WindowEvent::Kind::Close)), std::vector<std::string>{"close"});
}

TEST_F(X11BackendTest, AnExposeSeriesArrivesAsOneUnion) {
  std::unique_ptr<X11Backend> b;
  ASSERT_TRUE(Open(b)) << b->Error();
  // Two windows of another client over ours; taking away the lower one exposes an L shape,
  // which the server reports as a series of two rectangles.
  XSetWindowAttributes a{};
  // Keeps a window manager from placing or framing the covers, so they lie exactly where the test
  // puts them.
  a.override_redirect = True;
  const auto cover = [&](int x, int y) {
    const Window w = XCreateWindow(Peer, DefaultRootWindow(Peer), Left + x, Top + y, 100, 100, 0,
                                   CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &a);
    XMapWindow(Peer, w);
    return w;
  };
  // In the main window's coordinates the covers span 20,20 to 120,120 and 60,60 to 160,160. Taking
  // the first away uncovers its square except for the corner from 60,60 that the second still
  // hides. The smallest rectangle around that L shape is the full square, 20,20,120,120.
  const Window lower = cover(20, 20);
  cover(60, 60);
  // Clears away whatever mapping the covers caused, so the list after the unmap holds nothing but
  // its effect.
  EventsBeforeMark(*b);
  XUnmapWindow(Peer, lower);
  EXPECT_EQ(EventsBeforeMark(*b), std::vector<std::string>{"expose 20,20,120,120"});
}

TEST_F(X11BackendTest, ClicksArriveWithTheirButtonAndClientCoordinates) {
  if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  std::unique_ptr<X11Backend> b;
  ASSERT_TRUE(Open(b)) << b->Error();
  struct Case {
    int button, x, y;
    std::vector<std::string> events;  // leaving out moves
  };
  // X numbers the middle button 2 and the right one 3, unlike the order in which Describe keeps
  // their names. Buttons 4 and 5 are the wheel, and a click of either must give a single wheel
  // event. The third case hits the last pixel of the window, 291,330, to test the far corner.
  const Case cases[] = {
      {1, 10, 20, {"down left 10,20", "up left 10,20"}},
      {2, 146, 165, {"down middle 146,165", "up middle 146,165"}},
      {3, Width - 1, Height - 1, {"down right 291,330", "up right 291,330"}},
      {4, 50, 60, {"wheel 1 50,60"}},
      {5, 50, 60, {"wheel -1 50,60"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("button " + std::to_string(c.button));
    ASSERT_EQ(RunTool(DisplayName(), "xdotool mousemove --window " + std::to_string(Main(*b)) + " " +
                                         std::to_string(c.x) + " " + std::to_string(c.y) + " click " +
                                         std::to_string(c.button)),
              0);
    std::vector<std::string> events;
    for (const std::string& e : EventsBeforeMark(*b))  // and nothing more, such as a wheel release
      if (!e.starts_with("move")) events.push_back(e);
    EXPECT_EQ(events, c.events);
  }
}

// Shows the box once for each way to answer it, all on one backend, so it also proves that the box
// can be opened again after each kind of close.
TEST_F(X11BackendTest, ErrorBoxClosesOnEveryAnswer) {
  if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  std::unique_ptr<X11Backend> b;
  ASSERT_TRUE(Open(b)) << b->Error();
  const Window main = Main(*b);
  const std::string title = "Quenlow", message = "Drive D: is not ready.";

  enum class Answer { Return, Escape, ClickOk, CloseButton };
  const std::pair<const char*, Answer> answers[] = {{"Enter", Answer::Return},
                                                    {"Escape", Answer::Escape},
                                                    {"a click on OK", Answer::ClickOk},
                                                    {"the close button", Answer::CloseButton}};
  for (const auto& [name, answer] : answers) {
    SCOPED_TRACE(name);
    Window box = 0, owner = 0;
    std::vector<long> type;
    Point boxCentre, mainCentre;
    bool focused = false;
    // Starts as a failure text, so a thread that returns early because no box came makes the check
    // below fail.
    std::string closed = "no error box";
    // ShowError blocks the main thread, so the user's part has to run beside it. While the thread
    // runs, it alone uses Peer, and its results are read after the join, so no lock is needed. The
    // init-capture makes a plain copy of answer, which also works where a structured binding
    // cannot be captured itself.
    std::thread user([&, answer = answer] {
      box = FindErrorBox(Peer, main);
      if (!box) return;
      XGetTransientForHint(Peer, box, &owner);
      type = ReadProperty(Peer, box, "_NET_WM_WINDOW_TYPE").items;
      XWindowAttributes a, m;
      XGetWindowAttributes(Peer, box, &a);
      XGetWindowAttributes(Peer, main, &m);
      const Point at = RootPosition(Peer, box);
      boxCentre = {at.x + a.width / 2, at.y + a.height / 2};
      mainCentre = {m.x + m.width / 2, m.y + m.height / 2};
      // Keys go to the focus, which the backend gives the box just after it appears.
      focused = Within(kPatience, [&] { return HasFocus(Peer, box); });
      switch (answer) {
        case Answer::Return:
          RunTool(DisplayName(), "xdotool key Return");
          break;
        case Answer::Escape:
          RunTool(DisplayName(), "xdotool key Escape");
          break;
        case Answer::ClickOk: {
          // A view built from the same title and message gives the button's place within the box.
          // Adding the box's root position turns it into the screen position that xdotool expects
          // without --window.
          const Rect ok = ErrorBoxView(title, message).OkButton();
          RunTool(DisplayName(), "xdotool mousemove " + std::to_string(at.x + (ok.left + ok.right) / 2) +
                                     " " + std::to_string(at.y + (ok.top + ok.bottom) / 2) + " click 1");
          break;
        }
        case Answer::CloseButton:
          SendDeleteWindow(Peer, box);
          break;
      }
      closed = ClosedAfterAnswer(Peer, main, box);
    });
    b->ShowError(title, message);
    user.join();
    // The fatal check has to wait until after the join: returning from the test with the thread
    // still joinable would terminate the program.
    ASSERT_NE(box, 0u);
    EXPECT_EQ(closed, "");
    EXPECT_TRUE(focused);
    EXPECT_EQ(owner, main);
    EXPECT_EQ(type, std::vector<long>{long(XInternAtom(Peer, "_NET_WM_WINDOW_TYPE_DIALOG", False))});
    // One pixel of play allows for the halving of odd sizes, such as the main window's height of
    // 331, whose half is cut to 165.
    EXPECT_LE(std::abs(boxCentre.x - mainCentre.x), 1);
    EXPECT_LE(std::abs(boxCentre.y - mainCentre.y), 1);
    EventsBeforeMark(*b);  // what the box left for the main window
  }
}

// Checks what the main window does while ShowError is running: its picture is repaired at once, a
// close request is kept for later, and mouse clicks are lost.
TEST_F(X11BackendTest, UnderTheErrorBoxTheMainWindowIsShownAgainButTakesNoClicks) {
  if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  std::unique_ptr<X11Backend> b;
  ASSERT_TRUE(Open(b)) << b->Error();
  const Window main = Main(*b);
  std::string redrawn = "no error box", closed = "no error box";
  std::thread user([&] {
    const Window box = FindErrorBox(Peer, main);
    if (!box) return;
    // Another client paints over the main window and exposes it; the backend shows its picture again.
    GC gc = XCreateGC(Peer, main, 0, nullptr);
    XSetForeground(Peer, gc, 0);
    XFillRectangle(Peer, main, gc, 0, 0, Width, Height);
    XFreeGC(Peer, gc);
    // A width and height of 0 reach to the window's far edges, and the final True asks the server
    // for an Expose of the cleared area, which is what prompts the backend to draw.
    XClearArea(Peer, main, 0, 0, 0, 0, True);
    XSync(Peer, False);
    const Rect strip{0, 0, Width, 20};  // well above the box
    redrawn = ShowsEventually(Peer, main, Crop(Pattern(Width, Height, 0), strip));
    RunTool(DisplayName(), "xdotool mousemove --window " + std::to_string(main) + " 5 5 click 1");
    // Sent while the box is still open, so it tests that the request outlasts the box. Escape goes
    // to whichever window has the focus, hence the wait for the box to have it before the key is
    // typed.
    SendDeleteWindow(Peer, main);
    Within(kPatience, [&] { return HasFocus(Peer, box); });
    RunTool(DisplayName(), "xdotool key Escape");
    closed = ClosedAfterAnswer(Peer, main, box);
  });
  b->ShowError("Quenlow", "Drive D: is not ready.");
  user.join();
  EXPECT_EQ(redrawn, "");
  EXPECT_EQ(closed, "");
  // One close is due ahead of the mark, the one the thread sent under the box. Without the 1 that
  // close would be taken for the mark, removed from the list, and the real mark would stay in the
  // queue.
  const std::vector<std::string> after = EventsBeforeMark(*b, 1);
  EXPECT_TRUE(Contains(after, "close")) << "a close request waits for the box";
  EXPECT_FALSE(Contains(after, "down")) << "clicks on the main window are dropped";
  EXPECT_FALSE(Contains(after, "up"));
}

// The key events through the one for which `last` holds.
std::vector<WindowEvent> KeysThrough(X11Backend& b, const std::function<bool(const WindowEvent&)>& last) {
  std::vector<WindowEvent> keys;
  // The filter comes after the collection, so `last` sees the other events too and may end on one
  // that is not a key. If it does not hold in time, the keys received until then are returned.
  for (const WindowEvent& e : Collect(b, last))
    if (e.kind == WindowEvent::Kind::KeyDown || e.kind == WindowEvent::Kind::KeyUp) keys.push_back(e);
  return keys;
}

// Sends the message with which a window manager offers a window the focus: the protocol's atom
// first, then a time stamp. With an empty event mask the server delivers it to the client that
// created the window, whatever events that client selected.
void SendTakeFocus(Display* d, Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(d, "WM_TAKE_FOCUS", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XSync(d, False);
}

TEST_F(X11BackendTest, TheWindowTakesTheFocusItIsOfferedAndReportsItsComingAndGoing) {
  std::unique_ptr<X11Backend> b;
  ASSERT_TRUE(Open(b)) << b->Error();
  const Window main = Main(*b);
  Atom* protocols = nullptr;
  int count = 0;
  ASSERT_TRUE(XGetWMProtocols(Peer, main, &protocols, &count));
  const std::vector<Atom> list(protocols, protocols + count);
  XFree(protocols);
  EXPECT_NE(std::find(list.begin(), list.end(), XInternAtom(Peer, "WM_TAKE_FOCUS", False)), list.end());
  XWMHints* hints = XGetWMHints(Peer, main);
  ASSERT_NE(hints, nullptr);
  EXPECT_TRUE((hints->flags & InputHint) && hints->input);
  XFree(hints);

  // The message by itself moves no focus. That the window has it afterwards shows that the backend
  // took it on its own.
  SendTakeFocus(Peer, main);
  EXPECT_EQ(EventsUntil(*b, Is(WindowEvent::Kind::FocusIn)), std::vector<std::string>{"focus in"});
  EXPECT_TRUE(HasFocus(Peer, main));
  XSetInputFocus(Peer, None, RevertToNone, CurrentTime);
  XSync(Peer, False);
  EXPECT_EQ(EventsUntil(*b, Is(WindowEvent::Kind::FocusOut)), std::vector<std::string>{"focus out"});
}

// Each key as xdotool types it to the focused window: the key the program answers, and the
// system's own account of it.
TEST_F(X11BackendTest, KeysArriveWithTheKeyTheProgramAnswersAndTheSystemsAccount) {
  if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  std::unique_ptr<X11Backend> b;
  ASSERT_TRUE(Open(b)) << b->Error();
  // Sets the focus directly, since xdotool types to the focused window. The test waits for the
  // FocusIn so that the first key does not arrive too early.
  XSetInputFocus(Peer, Main(*b), RevertToParent, CurrentTime);
  XSync(Peer, False);
  ASSERT_EQ(EventsUntil(*b, Is(WindowEvent::Kind::FocusIn)), std::vector<std::string>{"focus in"});
  // Keys the US map lacks go on spare keycodes for the whole test: xdotool would map them for
  // each key only, and take the map back before the window reads the key.
  int minCode = 0, maxCode = 0;
  XDisplayKeycodes(Peer, &minCode, &maxCode);
  std::vector<KeyCode> spare;
  // Searches from the highest keycode downwards for two codes that have no keysym at any level, so
  // no key of the existing map is overwritten.
  for (int code = maxCode; code >= minCode && spare.size() < 2; --code) {
    int perCode = 0;
    KeySym* syms = XGetKeyboardMapping(Peer, KeyCode(code), 1, &perCode);
    if (std::all_of(syms, syms + perCode, [](KeySym k) { return k == NoSymbol; })) spare.push_back(KeyCode(code));
    XFree(syms);
  }
  ASSERT_EQ(spare.size(), 2u);
  // A character without a keysym of its own is written as 0x1000000 plus its code point, which
  // gives 0x100263A for U+263A.
  KeySym eacute[] = {XK_eacute}, smiley[] = {0x100263A};
  XChangeKeyboardMapping(Peer, spare[0], 1, eacute, 1);
  XChangeKeyboardMapping(Peer, spare[1], 1, smiley, 1);
  // Both mappings must be in the server before xdotool connects and looks the keys up.
  XSync(Peer, False);
  struct Case {
    const char* typed;
    TKey key;
    KeySym sym;
    std::string text;
    std::string name;  // the keysym's; none for a Unicode one, which types its character
  };
  // The program's key and the system's keysym are checked apart: KP_Up counts as Up but keeps its
  // own keysym and name. Keys that type text are TKey::Other and are told apart by their text;
  // Return is among them, with a carriage return.
  const Case cases[] = {
      {"F5", TKey::F5, XK_F5, "", "F5"},
      {"Up", TKey::Up, XK_Up, "", "Up"},
      {"Down", TKey::Down, XK_Down, "", "Down"},
      {"Prior", TKey::PageUp, XK_Prior, "", "Prior"},
      {"Next", TKey::PageDown, XK_Next, "", "Next"},
      {"Home", TKey::Home, XK_Home, "", "Home"},
      {"End", TKey::End, XK_End, "", "End"},
      {"KP_Up", TKey::Up, XK_KP_Up, "", "KP_Up"},
      {"a", TKey::Other, XK_a, "a", "a"},
      {"shift+a", TKey::Other, XK_A, "A", "A"},
      {"eacute", TKey::Other, XK_eacute, "\xC3\xA9", "eacute"},
      {"U263A", TKey::Other, 0x100263A, "\xE2\x98\xBA", ""},
      {"Return", TKey::Other, XK_Return, "\r", "Return"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_EQ(RunTool(DisplayName(), std::string("xdotool key ") + c.typed), 0);
    // The press and release of the key typed, not of the Shift around it (which xdotool lets go
    // first, so the release of shift+a is an a).
    std::vector<WindowEvent> events;
    // Zero stands for a press not seen yet, which no real key can be, as X keycodes start at 8.
    unsigned code = 0;
    for (const auto deadline = Clock::now() + kPatience; Clock::now() < deadline;) {
      const std::optional<WindowEvent> e = b->WaitEvent(100);
      if (!e || (e->kind != WindowEvent::Kind::KeyDown && e->kind != WindowEvent::Kind::KeyUp)) continue;
      // The press is recognised by its keysym and then followed by its keycode. For shift+a, the
      // press of Shift has another keysym and is skipped, the press of A sets the code, the
      // release of Shift has another code, and the release that arrives as a plain a still matches
      // by code.
      if (!code && e->kind == WindowEvent::Kind::KeyDown && e->sysKey == c.sym) code = e->sysCode;
      if (!code || e->sysCode != code) continue;
      events.push_back(*e);
      if (e->kind == WindowEvent::Kind::KeyUp) break;
    }
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, WindowEvent::Kind::KeyDown);
    EXPECT_EQ(events[0].key, c.key);
    EXPECT_EQ(events[0].text, c.text);
    EXPECT_EQ(events[0].sysName, c.name);
    EXPECT_FALSE(events[0].repeat);
    // Shift must be reported for the capital A and for no other case.
    EXPECT_EQ((events[0].modifiers & ShiftMask) != 0, c.sym == XK_A);
    EXPECT_EQ(events[1].kind, WindowEvent::Kind::KeyUp);
    EXPECT_EQ(events[1].key, c.key);
  }
  // Gives the two borrowed keycodes back before the part on held keys, which needs just a key of
  // the normal map.
  KeySym none[] = {NoSymbol};
  for (KeyCode code : spare) XChangeKeyboardMapping(Peer, code, 1, none, 1);
  XSync(Peer, False);

  // Held, the key repeats its press with no release between; one release ends it. The key is let
  // go once the window has seen it repeat twice.
  ASSERT_EQ(RunTool(DisplayName(), "xset r on"), 0);
  ASSERT_EQ(RunTool(DisplayName(), "xdotool keydown Down"), 0);
  int presses = 0;
  // The third press is the original one plus two repeats. The counter comes last in the condition,
  // so events other than presses of Down do not advance it.
  std::vector<WindowEvent> held = KeysThrough(*b, [&](const WindowEvent& e) {
    return e.kind == WindowEvent::Kind::KeyDown && e.sysKey == XK_Down && ++presses == 3;
  });
  ASSERT_EQ(RunTool(DisplayName(), "xdotool keyup Down"), 0);
  // Further repeats may have arrived between the third press and the keyup, so those are gathered
  // along with the release.
  for (const WindowEvent& e : KeysThrough(*b, Is(WindowEvent::Kind::KeyUp))) held.push_back(e);
  // Three presses and one release make four events at the least. The loop below stops short of the
  // last one, which must be the release.
  ASSERT_GE(held.size(), 4u) << "the server repeats a held key";
  EXPECT_FALSE(held.front().repeat);
  for (std::size_t i = 1; i + 1 < held.size(); ++i) {
    EXPECT_EQ(held[i].kind, WindowEvent::Kind::KeyDown);
    EXPECT_TRUE(held[i].repeat);
  }
  EXPECT_EQ(held.back().kind, WindowEvent::Kind::KeyUp);
}

// A release the window never saw: the next move says no button is held.
TEST_F(X11BackendTest, MovesCarryTheButtonsHeld) {
  if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  std::unique_ptr<X11Backend> b;
  ASSERT_TRUE(Open(b)) << b->Error();
  const std::string window = std::to_string(Main(*b));
  const auto lastMove = [&](const std::string& command) {
    RunTool(DisplayName(), command);
    // The start value differs from 0, so a run that brings no move at all is not mistaken for a
    // move with no button held.
    int buttons = -2;
    for (const WindowEvent& e : BeforeMark(*b))
      if (e.kind == WindowEvent::Kind::MouseMove) buttons = e.buttons;
    return buttons;
  };
  // The button goes down between two moves, so the second one, at 20,20, is the last move and must
  // report it as held.
  EXPECT_EQ(lastMove("xdotool mousemove --window " + window + " 10 10 mousedown 1 mousemove --window " + window +
                     " 20 20"),
            ButtonBit(TMouseButton::mbLeft));
  EXPECT_EQ(lastMove("xdotool mouseup 1 mousemove --window " + window + " 30 30"), 0);
}

// At a scale the window shows every pixel as a block, while the program keeps its own pixels;
// the same whether the server enlarges the picture or the program does.
TEST_F(X11BackendTest, AtAScaleTheWindowShowsBlocksAndSpeaksInTheProgramsPixels) {
  struct Case {
    int n;
    bool sharedMemory, serverScales;
  };
  // Covers both ways to send pixels and both ways to enlarge them, with each of these paired with
  // scale 2 once and scale 3 once.
  for (const auto& [n, sharedMemory, serverScales] :
       {Case{2, true, true}, Case{3, false, true}, Case{3, true, false}, Case{2, false, false}}) {
    SCOPED_TRACE("scale " + std::to_string(n) + (sharedMemory ? ", shared memory" : ", through the connection") +
                 (serverScales ? ", enlarged by the server" : ", enlarged by the program"));
    std::unique_ptr<X11Backend> b;
    ASSERT_TRUE(Open(b, "Quenlow", sharedMemory, n, serverScales)) << b->Error();
    EXPECT_EQ(b->SharedMemory(), sharedMemory);
    EXPECT_EQ(b->ServerScales(), serverScales) << "the first picture, where Xvfb offers RENDER";
    EXPECT_EQ(b->Scale(), n * kScaleUnit);
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(Peer, Main(*b), &a));
    EXPECT_EQ((Point{a.x, a.y}), (Point{Left, Top})) << "the place is on the screen, not scaled";
    EXPECT_EQ((Point{a.width, a.height}), (Point{Width * n, Height * n}));
    // At scale 3 the window is 876 x 993 and starts at row 30, so it runs past the bottom of a
    // screen of 768 rows. The comparison is cut to the part on the screen, where there are pixels
    // to read.
    const Rect seen = OnScreen(Peer, Main(*b));
    const auto shows = [&, n = n](const Surface& picture) {
      return ShowsEventually(Peer, Main(*b), Crop(ScaleSurface(picture, n), seen));
    };
    EXPECT_EQ(shows(Pattern(Width, Height, 0)), "");

    // Given in the program's pixels, as Present takes them, so at scale 2 the changed part of the
    // window spans 100,120 to 300,400.
    const Rect dirty{50, 60, 150, 200};
    const Surface second = Pattern(Width, Height, 99);
    b->Present(second, dirty);
    Surface expected = Pattern(Width, Height, 0);
    for (int y = dirty.top; y < dirty.bottom; ++y)
      for (int x = dirty.left; x < dirty.right; ++x) expected.at(x, y) = second.at(x, y);
    EXPECT_EQ(shows(expected), "") << "the dirty part's blocks only";
    EXPECT_FALSE(b->ServerScales()) << "from the second picture on, the program enlarges";

    // The size asked for and the size reported back are both in the program's pixels, while the
    // attributes and hints read through Peer are in the window's: 200 here is 400 at scale 2 and
    // 600 at scale 3.
    b->SetClientSize(Width, 200);
    EXPECT_EQ(EventsUntil(*b, Is(WindowEvent::Kind::Resize)), std::vector<std::string>{"resize 292x200"});
    ASSERT_TRUE(XGetWindowAttributes(Peer, Main(*b), &a));
    EXPECT_EQ((Point{a.width, a.height}), (Point{Width * n, 200 * n}));
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(Peer, Main(*b), &hints, &supplied));
    EXPECT_EQ(hints.min_width, Width * n);
    EXPECT_EQ(hints.max_width, Width * n);
    EXPECT_EQ(hints.flags & PResizeInc, PResizeInc);
    EXPECT_EQ(hints.height_inc, n) << "heights in whole blocks";

    // A height that is no whole number of blocks counts its part block whole.
    XResizeWindow(Peer, Main(*b), unsigned(Width * n), unsigned(100 * n + 1));
    XSync(Peer, False);
    // At scale 2 the height is 201 pixels, or 100 blocks and a single row, and at scale 3 it is
    // 301. Both must be reported as 101; plain division would give 100 and leave the last row
    // without a picture.
    EXPECT_EQ(EventsUntil(*b, Is(WindowEvent::Kind::Resize)), std::vector<std::string>{"resize 292x101"});
  }
}

TEST_F(X11BackendTest, AtAScaleClicksAndExposedPartsArriveInTheProgramsPixels) {
  if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  for (int n : {2, 3}) {
    SCOPED_TRACE("scale " + std::to_string(n));
    std::unique_ptr<X11Backend> b;
    ASSERT_TRUE(Open(b, "Quenlow", true, n)) << b->Error();
    // On the screen (1024 x 768) at both scales: the edges of blocks, and the window's right edge.
    const Point clicks[] = {{0, 0}, {2 * n - 1, 3 * n}, {100 * n + n - 1, 212 * n + 1}, {Width * n - 1, 230 * n + n - 1}};
    for (const Point& p : clicks) {
      // The clicks are in window pixels and whole division gives the block they fall in. At scale
      // 2 the second point is 3,6 and lands in 1,3, while the last one is 583,461 and lands in
      // 291,230, the last column.
      const std::string at = std::to_string(p.x / n) + "," + std::to_string(p.y / n);
      ASSERT_EQ(RunTool(DisplayName(), "xdotool mousemove --window " + std::to_string(Main(*b)) + " " +
                                           std::to_string(p.x) + " " + std::to_string(p.y) + " click 1"),
                0);
      std::vector<std::string> events;
      for (const std::string& e : EventsUntil(*b, Is(WindowEvent::Kind::MouseUp)))
        if (!e.starts_with("move")) events.push_back(e);
      EXPECT_EQ(events, (std::vector<std::string>{"down left " + at, "up left " + at}));
    }

    // Another client's window over ours, taken away: the exposed part grows to whole blocks.
    XSetWindowAttributes a{};
    a.override_redirect = True;
    const Window cover = XCreateWindow(Peer, DefaultRootWindow(Peer), Left + 7, Top + 9, 50, 40, 0, CopyFromParent,
                                       InputOutput, CopyFromParent, CWOverrideRedirect, &a);
    XMapWindow(Peer, cover);
    EventsBeforeMark(*b);
    XUnmapWindow(Peer, cover);
    // The cover lies at 7,9 in the window and measures 50 x 40, so its far edges are 57 and 49.
    // The same conversion is applied to the expected rectangle, as neither the corner nor the size
    // is a multiple of the scales used.
    const Rect design = ToDesign(Rect{7, 9, 57, 49}, n * kScaleUnit);
    EXPECT_EQ(EventsBeforeMark(*b),
              std::vector<std::string>{"expose " + std::to_string(design.left) + "," + std::to_string(design.top) +
                                       "," + std::to_string(design.right) + "," + std::to_string(design.bottom)});
  }
}

TEST_F(X11BackendTest, AtAScaleTheIconsAreLargerAndTheErrorBoxIsScaledToo) {
  if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  constexpr int n = 2;
  std::unique_ptr<X11Backend> b;
  ASSERT_TRUE(Open(b, "Quenlow", true, n)) << b->Error();
  const Window main = Main(*b);

  const std::vector<long> icon = ReadProperty(Peer, main, "_NET_WM_ICON").items;
  std::vector<long> sizes;
  // Steps over each icon by its two size items and its pixels. The widths sit at 0, 1026 and 5124,
  // and the walk ends at 14342.
  for (std::size_t at = 0; at + 2 <= icon.size(); at += 2 + std::size_t(icon[at] * icon[at + 1]))
    sizes.push_back(icon[at]);
  EXPECT_EQ(sizes, (std::vector<long>{32, 64, 96}));

  const std::string title = "Quenlow", message = "Drive D: is not ready.";
  // Laid out at the box's unscaled size. The expected window, its picture and the button's place
  // are derived from this one view by multiplying by n.
  const ErrorBoxView view(title, message);
  Point size;
  std::string shown = "no error box", closed = "no error box";
  std::thread user([&] {
    const Window box = FindErrorBox(Peer, main);
    if (!box) return;
    XWindowAttributes a;
    XGetWindowAttributes(Peer, box, &a);
    size = {a.width, a.height};
    Surface drawn(view.Width(), view.Height());
    view.Paint(drawn);
    shown = ShowsEventually(Peer, box, ScaleSurface(drawn, n));
    // The middle of OK in the window's pixels; a click there answers the box.
    const Point at = RootPosition(Peer, box);
    const Rect ok = view.OkButton();
    // The button's edges are scaled before they are halved, which loses no half pixel at scale 2.
    // The box's root position is added as it stands, because it is already in screen pixels.
    RunTool(DisplayName(), "xdotool mousemove " + std::to_string(at.x + (ok.left + ok.right) * n / 2) + " " +
                               std::to_string(at.y + (ok.top + ok.bottom) * n / 2) + " click 1");
    closed = ClosedAfterAnswer(Peer, main, box);
  });
  b->ShowError(title, message);
  // The join comes before the checks, because the thread writes size, shown and closed.
  user.join();
  EXPECT_EQ(size, (Point{view.Width() * n, view.Height() * n}));
  EXPECT_EQ(shown, "");
  EXPECT_EQ(closed, "");
}

}  // namespace
