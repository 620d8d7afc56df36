// The main window on Win32, driven with the system's own messages and read back through GDI.
#include "platform/win32/Win32Headers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gfx/ScaleRule.h"
#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32SystemColors.h"

namespace {

using Kind = WindowEvent::Kind;
using namespace std::chrono_literals;

constexpr int kWidth = 292;
constexpr int kHeight = 331;

// Drains what the window has queued, without waiting; only events of `kind` where one is given.
std::vector<WindowEvent> Drain(WindowBackend& b, std::optional<Kind> kind = std::nullopt) {
  std::vector<WindowEvent> out;
  while (std::optional<WindowEvent> e = b.WaitEvent(0))
    if (!kind || e->kind == *kind) out.push_back(*e);
  return out;
}

class Win32BackendTest : public testing::Test {
 protected:
  // $QUENLOW_SCALE while the test runs; empty: unset, the monitor's dpi decides.
  explicit Win32BackendTest(const char* quenlowScale = "") { _putenv_s("QUENLOW_SCALE", quenlowScale); }
  ~Win32BackendTest() override { _putenv_s("QUENLOW_SCALE", ""); }

  void SetUp() override {
    SetCursorPos(0, 0);  // off the window: the system reports a pointer over it as it changes
    if (!backend.Create(400, 103, kWidth, kHeight, "Quenlow"))
      GTEST_SKIP() << "no window can be made here (no display for the window station?)";
    window = static_cast<HWND>(backend.Handle());
  }

  RECT Client() const {
    RECT r{};
    GetClientRect(window, &r);
    return r;
  }
  RECT Outer() const {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
  }
  // Sizes the frame as another program or the user would, past the backend.
  void SetOuterSize(int width, int height) {
    SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Takes and dispatches the thread's messages, as the system's modal loops do, until `done`.
  static void SystemLoopUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    MSG m;
    while (!done() && std::chrono::steady_clock::now() < end) {
      if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&m);
      else
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
  }
  void ShowAndSettle() {
    backend.Show();
    Drain(backend);
  }
  // What the window shows at (x, y), as 0x00RRGGBB.
  Pixel Shown(int x, int y) const {
    HDC dc = GetDC(window);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return Pixel(GetRValue(c)) << 16 | Pixel(GetGValue(c)) << 8 | Pixel(GetBValue(c));
  }

  Win32Backend backend;
  HWND window = nullptr;
};

// As on a 192 dpi monitor, whatever monitor the test runs on.
class ScaledWin32BackendTest : public Win32BackendTest {
 protected:
  static constexpr int n = 2;
  ScaledWin32BackendTest() : Win32BackendTest("2") {}
};

TEST_F(Win32BackendTest, MakesASizeableWindowWithAMinimiseButNoMaximiseBox) {
  const RECT client = Client(), outer = Outer();
  EXPECT_EQ(client.right - client.left, kWidth);
  EXPECT_EQ(client.bottom - client.top, kHeight);
  EXPECT_EQ(outer.left, 400);
  EXPECT_EQ(outer.top, 103);

  const LONG style = GetWindowLongA(window, GWL_STYLE);
  for (LONG wanted : {WS_CAPTION, WS_SYSMENU, WS_MINIMIZEBOX, WS_THICKFRAME}) EXPECT_TRUE(style & wanted) << wanted;
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  char title[32] = {};
  GetWindowTextA(window, title, sizeof(title));
  EXPECT_STREQ(title, "Quenlow");
  EXPECT_FALSE(IsWindowVisible(window)) << "made hidden";
  backend.Show();
  EXPECT_TRUE(IsWindowVisible(window));

  // The form counts the design frame whatever frame the system draws.
  EXPECT_EQ(backend.Frame().across, 8);
  EXPECT_EQ(backend.Frame().down, 27);
}

TEST_F(Win32BackendTest, HoldsItsWidthAndReportsEachNewHeight) {
  ShowAndSettle();
  const RECT outer = Outer();
  const int outerWidth = outer.right - outer.left, outerHeight = outer.bottom - outer.top;
  struct Case {
    const char* what;
    int width, height;  // outer, as asked from outside
    int clientHeight;   // what the window then reports
  };
  const Case cases[] = {
      {"wider", outerWidth + 100, outerHeight, kHeight},
      {"narrower", outerWidth - 100, outerHeight, kHeight},
      {"taller", outerWidth, outerHeight + 60, kHeight + 60},
      {"wider and shorter", outerWidth + 50, outerHeight - 40, kHeight - 40},
  };
  int reported = kHeight;
  for (const Case& c : cases) {
    SetOuterSize(c.width, c.height);
    EXPECT_EQ(Client().right, kWidth) << c.what;
    EXPECT_EQ(Client().bottom, c.clientHeight) << c.what;
    const std::vector<WindowEvent> events = Drain(backend, Kind::Resize);
    if (c.clientHeight == reported) {
      EXPECT_TRUE(events.empty()) << c.what << ": the size did not change, so nothing to report";
      continue;
    }
    reported = c.clientHeight;
    ASSERT_EQ(events.size(), 1u) << c.what;
    EXPECT_EQ(events[0].width, kWidth);
    EXPECT_EQ(events[0].height, c.clientHeight);
  }

  // The program's own request sets the width it holds.
  backend.SetClientSize(kWidth + 8, 200);
  EXPECT_EQ(Client().right, kWidth + 8);
  EXPECT_EQ(Client().bottom, 200);
  const std::vector<WindowEvent> events = Drain(backend, Kind::Resize);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].width, kWidth + 8);
  EXPECT_EQ(events[0].height, 200);
  SetOuterSize(outerWidth, outerHeight);
  EXPECT_EQ(Client().right, kWidth + 8);
}

TEST_F(Win32BackendTest, AMinimisedWindowKeepsItsSizeForTheProgram) {
  ShowAndSettle();
  ShowWindow(window, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(window));
  ShowWindow(window, SW_RESTORE);
  EXPECT_TRUE(Drain(backend, Kind::Resize).empty());
  EXPECT_EQ(Client().bottom, kHeight);
}

TEST_F(Win32BackendTest, PresentsTheDirtyPartAndRepaintsWhatItShowedWhenAsked) {
  ShowAndSettle();
  constexpr Pixel before = 0x123456, after = 0xFEDCBA, scribble = 0x00FF00;
  backend.Present(Surface(kWidth, kHeight, before), {0, 0, kWidth, kHeight});
  const Rect dirty{10, 20, 30, 25};
  backend.Present(Surface(kWidth, kHeight, after), dirty);
  struct Probe {
    const char* where;
    int x, y;
    Pixel expected;
  };
  const Probe probes[] = {
      {"top left of the dirty part", dirty.left, dirty.top, after},
      {"bottom right of the dirty part", dirty.right - 1, dirty.bottom - 1, after},
      {"left of it", dirty.left - 1, dirty.top, before},
      {"above it", dirty.left, dirty.top - 1, before},
      {"right of it", dirty.right, dirty.bottom - 1, before},
      {"below it", dirty.right - 1, dirty.bottom, before},
      {"client corner", 0, 0, before},
      {"far client corner", kWidth - 1, kHeight - 1, before},
  };
  for (const Probe& p : probes) EXPECT_EQ(Shown(p.x, p.y), p.expected) << p.where;

  // Paint over the window behind the backend's back, then let the system ask for a repaint.
  HDC dc = GetDC(window);
  HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
  const RECT all{0, 0, kWidth, kHeight};
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  ReleaseDC(window, dc);
  ASSERT_EQ(Shown(0, 0), scribble);
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
  for (const Probe& p : probes) EXPECT_EQ(Shown(p.x, p.y), p.expected) << "repainted: " << p.where;
  EXPECT_TRUE(Drain(backend).empty()) << "a repaint needs nothing of the program";
}

TEST_F(Win32BackendTest, TurnsMouseMessagesIntoEventsAndCapturesWhileAButtonIsHeld) {
  ShowAndSettle();
  struct Case {
    UINT message;
    WPARAM keys;  // the buttons held after the message
    int x, y;
    Kind kind;
    TMouseButton button;
    bool captured;  // afterwards
  };
  const Case cases[] = {
      {WM_LBUTTONDOWN, MK_LBUTTON, 10, 20, Kind::MouseDown, TMouseButton::mbLeft, true},
      {WM_MOUSEMOVE, MK_LBUTTON, -5, 400, Kind::MouseMove, TMouseButton::mbLeft, true},  // off the window
      {WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, 11, 21, Kind::MouseDown, TMouseButton::mbRight, true},
      {WM_LBUTTONUP, MK_RBUTTON, -7, -8, Kind::MouseUp, TMouseButton::mbLeft, true},  // right still held
      {WM_RBUTTONUP, 0, 12, 22, Kind::MouseUp, TMouseButton::mbRight, false},
      {WM_MBUTTONDOWN, MK_MBUTTON, 1, 2, Kind::MouseDown, TMouseButton::mbMiddle, true},
      {WM_MBUTTONUP, 0, 3, 4, Kind::MouseUp, TMouseButton::mbMiddle, false},
  };
  for (const Case& c : cases) {
    SendMessageA(window, c.message, c.keys, MAKELPARAM(WORD(c.x), WORD(c.y)));
    const std::vector<WindowEvent> events = Drain(backend);
    ASSERT_EQ(events.size(), 1u) << c.message;
    EXPECT_EQ(events[0].kind, c.kind) << c.message;
    if (c.kind != Kind::MouseMove) {
      EXPECT_EQ(events[0].button, c.button) << c.message;
    }
    EXPECT_EQ(events[0].x, c.x) << c.message;
    EXPECT_EQ(events[0].y, c.y) << c.message;
    EXPECT_EQ(GetCapture() == window, c.captured) << c.message;
  }
}

TEST_F(Win32BackendTest, CountsWheelNotchesAtTheClientPoint) {
  ShowAndSettle();
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  struct Case {
    int delta;
    int notches;  // 0: no event yet
  };
  // Fine-grained wheels send parts of a notch; they add up.
  const Case cases[] = {{WHEEL_DELTA, 1}, {-2 * WHEEL_DELTA, -2}, {WHEEL_DELTA / 2, 0}, {WHEEL_DELTA / 2, 1}};
  for (const Case& c : cases) {
    SendMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(short(c.delta))),
                 MAKELPARAM(WORD(origin.x + 30), WORD(origin.y + 40)));
    const std::vector<WindowEvent> events = Drain(backend);
    if (c.notches == 0) {
      EXPECT_TRUE(events.empty()) << c.delta;
      continue;
    }
    ASSERT_EQ(events.size(), 1u) << c.delta;
    EXPECT_EQ(events[0].kind, Kind::Wheel);
    EXPECT_EQ(events[0].wheelDelta, c.notches) << c.delta;
    EXPECT_EQ(events[0].x, 30);
    EXPECT_EQ(events[0].y, 40);
  }
}

TEST_F(Win32BackendTest, ClosingIsAnEventAndLeavesTheWindowToTheProgram) {
  ShowAndSettle();
  // The close button and the system menu's Close both come as SC_CLOSE.
  for (bool systemCommand : {false, true}) {
    if (systemCommand)
      SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    else
      SendMessageA(window, WM_CLOSE, 0, 0);
    const std::vector<WindowEvent> events = Drain(backend);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::Close);
    EXPECT_TRUE(IsWindow(window));
  }
}

TEST_F(Win32BackendTest, WaitsForAPostedMessageAndTimesOutWithoutOne) {
  ShowAndSettle();
  EXPECT_FALSE(backend.WaitEvent(20).has_value());
  std::thread poster([w = window] {
    std::this_thread::sleep_for(50ms);
    PostMessageA(w, WM_MOUSEMOVE, 0, MAKELPARAM(5, 6));
  });
  const std::optional<WindowEvent> e = backend.WaitEvent(-1);
  poster.join();
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->kind, Kind::MouseMove);
}

// A message sent from another thread is handled inside the wait, with nothing posted after it, as
// Wine's X11 driver handles a resize from the X server: the wait ends with its event all the same.
TEST_F(Win32BackendTest, AWaitEndsWithTheEventOfAMessageSentFromAnotherThread) {
  ShowAndSettle();
  Drain(backend);
  std::thread sender([w = window] { SendMessageA(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(kWidth, kHeight - 40)); });
  const std::optional<WindowEvent> e = backend.WaitEvent(60000);
  sender.join();
  ASSERT_TRUE(e.has_value()) << "the wait went on to its end";
  EXPECT_EQ(e->kind, Kind::Resize);
  EXPECT_EQ(e->height, kHeight - 40);
}

// The system's size/move loop, as Windows runs it while the user drags the frame: it takes the
// thread's messages itself between WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE.
TEST_F(Win32BackendTest, StepsTheProgramFromInsideTheSystemsModalLoop) {
  ShowAndSettle();
  std::vector<WindowEvent> handled;
  int steps = 0;
  backend.ModalStep = [&] {
    ++steps;
    while (std::optional<WindowEvent> e = backend.WaitEvent(0)) handled.push_back(*e);
    return true;
  };
  const RECT outer = Outer();

  SendMessageA(window, WM_ENTERSIZEMOVE, 0, 0);
  PostMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(5, 6));  // the system loop's to take, not the step's
  SetOuterSize(outer.right - outer.left, outer.bottom - outer.top + 30);
  ASSERT_EQ(handled.size(), 1u) << "the new size is laid out during the drag";
  EXPECT_EQ(handled[0].kind, Kind::Resize);
  EXPECT_EQ(handled[0].height, kHeight + 30);

  // The loop's own dispatching hands the posted move to the program at once; and the program's
  // timers must fire during the drag, so steps come with no event at all too.
  SystemLoopUntil([&] { return handled.size() == 2; });
  ASSERT_EQ(handled.size(), 2u);
  EXPECT_EQ(handled[1].kind, Kind::MouseMove);
  const int before = steps;
  SystemLoopUntil([&] { return steps > before; });
  EXPECT_GT(steps, before);
  EXPECT_EQ(handled.size(), 2u);
  SendMessageA(window, WM_EXITSIZEMOVE, 0, 0);

  // Past the loop, events wait for the program's own loop again.
  handled.clear();
  steps = 0;
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(Drain(backend).size(), 1u);
}

// The program's own wait ends once a system loop has run it: the program may have ended there.
TEST_F(Win32BackendTest, AWaitEndsWhenTheSystemsLoopRanTheProgram) {
  ShowAndSettle();
  bool closed = false;
  backend.ModalStep = [&] {
    while (std::optional<WindowEvent> e = backend.WaitEvent(0)) closed = closed || e->kind == Kind::Close;
    return !closed;
  };
  PostMessageA(window, WM_ENTERSIZEMOVE, 0, 0);
  PostMessageA(window, WM_CLOSE, 0, 0);
  PostMessageA(window, WM_EXITSIZEMOVE, 0, 0);
  EXPECT_FALSE(backend.WaitEvent(10000).has_value());
  EXPECT_TRUE(closed);
  MSG m;
  EXPECT_TRUE(PeekMessageA(&m, window, WM_EXITSIZEMOVE, WM_EXITSIZEMOVE, PM_REMOVE)) << "returned at once";
}

TEST_F(Win32BackendTest, AStepThatEndsTheProgramLeavesTheRestQueued) {
  ShowAndSettle();
  int steps = 0;
  backend.ModalStep = [&] {
    ++steps;
    return false;
  };
  SendMessageA(window, WM_ENTERMENULOOP, FALSE, 0);
  SendMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(steps, 1);
  SendMessageA(window, WM_EXITMENULOOP, FALSE, 0);
  EXPECT_EQ(Drain(backend).size(), 1u);
}

// The message box is the system's dialog; another thread reads it and presses OK.
TEST_F(Win32BackendTest, ShowsErrorsInTheSystemsMessageBoxOwnedByTheWindow) {
  ShowAndSettle();
  struct Seen {
    HWND owner = nullptr;
    std::string caption, text;
    bool icon = false;
  } seen;
  std::atomic<bool> found{false};
  std::thread answerer([&, thread = GetCurrentThreadId()] {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!found && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(20ms);
      EnumThreadWindows(
          thread,
          [](HWND w, LPARAM p) -> BOOL {
            char name[16] = {};
            GetClassNameA(w, name, sizeof(name));
            if (std::string(name) != "#32770") return TRUE;
            *reinterpret_cast<HWND*>(p) = w;
            return FALSE;
          },
          reinterpret_cast<LPARAM>(&seen.owner));
      if (!seen.owner) continue;
      HWND box = seen.owner;
      seen.owner = GetWindow(box, GW_OWNER);
      char text[128] = {};
      GetWindowTextA(box, text, sizeof(text));
      seen.caption = text;
      // The message is the box's static text that is not the icon.
      for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        GetClassNameA(child, text, sizeof(text));
        if (std::string(text) != "Static") continue;
        if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
          seen.icon = true;
          continue;
        }
        GetWindowTextA(child, text, sizeof(text));
        if (*text) seen.text = text;
      }
      found = true;
      PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
  });
  backend.ShowError("Quenlow", "The device is not ready.");
  answerer.join();
  ASSERT_TRUE(found) << "no message box appeared";
  EXPECT_EQ(seen.owner, window);
  EXPECT_EQ(seen.caption, "Quenlow");
  EXPECT_EQ(seen.text, "The device is not ready.");
  EXPECT_TRUE(seen.icon);
}

TEST_F(ScaledWin32BackendTest, ShowsEachPixelAsABlockAndHoldsTheScaledWidth) {
  ASSERT_EQ(backend.Scale(), n * kScaleUnit);
  EXPECT_EQ(Client().right, kWidth * n);
  EXPECT_EQ(Client().bottom, kHeight * n);
  ShowAndSettle();

  // Heights come back in program pixels, a part block counted whole.
  const RECT outer = Outer();
  const int outerWidth = outer.right - outer.left, outerHeight = outer.bottom - outer.top;
  SetOuterSize(outerWidth + 100, outerHeight + 41);
  EXPECT_EQ(Client().right, kWidth * n);
  std::vector<WindowEvent> events = Drain(backend, Kind::Resize);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].width, kWidth);
  EXPECT_EQ(events[0].height, kHeight + 21);

  backend.SetClientSize(kWidth, 200);
  EXPECT_EQ(Client().right, kWidth * n);
  EXPECT_EQ(Client().bottom, 200 * n);
  events = Drain(backend, Kind::Resize);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].height, 200);
}

TEST_F(ScaledWin32BackendTest, DividesMousePositionsByTheScale) {
  ShowAndSettle();
  struct Case {
    UINT message;
    WPARAM keys;
    int x, y;              // in the window's pixels
    int designX, designY;  // as the program gets them
  };
  const Case cases[] = {
      {WM_LBUTTONDOWN, MK_LBUTTON, 21, 41, 10, 20},
      {WM_MOUSEMOVE, MK_LBUTTON, 583, 0, 291, 0},
      {WM_MOUSEMOVE, MK_LBUTTON, -1, -4, -1, -2},  // captured, off the window: the block left of it
      {WM_LBUTTONUP, 0, 22, 40, 11, 20},
  };
  for (const Case& c : cases) {
    SendMessageA(window, c.message, c.keys, MAKELPARAM(WORD(c.x), WORD(c.y)));
    const std::vector<WindowEvent> events = Drain(backend);
    ASSERT_EQ(events.size(), 1u) << c.message;
    EXPECT_EQ(events[0].x, c.designX) << c.message << " at " << c.x;
    EXPECT_EQ(events[0].y, c.designY) << c.message << " at " << c.y;
  }
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  SendMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(WORD(origin.x + 61), WORD(origin.y + 80)));
  const std::vector<WindowEvent> events = Drain(backend, Kind::Wheel);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].x, 30);
  EXPECT_EQ(events[0].y, 40);
}

TEST_F(ScaledWin32BackendTest, PresentsAndRepaintsEveryPixelAsABlock) {
  ShowAndSettle();
  constexpr Pixel back = 0x123456, dot = 0xFEDCBA;
  Surface client(kWidth, kHeight, back);
  backend.Present(client, client.bounds());
  client.at(10, 20) = dot;
  backend.Present(client, {10, 20, 11, 21});
  const auto check = [&](const char* when) {
    for (int y = 39; y <= 42; ++y)
      for (int x = 19; x <= 22; ++x) {
        const bool inBlock = x / n == 10 && y / n == 20;
        EXPECT_EQ(Shown(x, y), inBlock ? dot : back) << when << " at " << x << ", " << y;
      }
    EXPECT_EQ(Shown(kWidth * n - 1, 0), back) << when << ": the far column";
  };
  check("presented");
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
  check("repainted");
}

// Windows tells a per-monitor aware window of a new dpi when it moves to another monitor.
TEST_F(Win32BackendTest, FollowsTheDpiOfTheMonitorItMovesTo) {
  ShowAndSettle();
  constexpr int height = 100;  // fits the test's screen at every scale
  backend.SetClientSize(kWidth, height);
  Drain(backend);
  constexpr Pixel back = 0x123456, dot = 0xFEDCBA;
  Surface client(kWidth, height, back);
  client.at(10, 20) = dot;
  backend.Present(client, client.bounds());
  struct Case {
    int dpi, scale;  // 120ths
  };
  const Case cases[] = {{192, 240}, {288, 360}, {120, 150}, {144, 180}, {168, 210}, {96, 120}};
  int drawScale = kScaleUnit;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    RECT suggested{100 + c.dpi, 50, 900, 700};  // its size is never the one to take
    SendMessageA(window, WM_DPICHANGED, MAKEWPARAM(c.dpi, c.dpi), reinterpret_cast<LPARAM>(&suggested));
    const auto E = [&](int x) { return ToDevice(x, c.scale); };
    EXPECT_EQ(backend.Scale(), c.scale);
    EXPECT_EQ(Client().right, E(kWidth));
    EXPECT_EQ(Client().bottom, E(height));
    EXPECT_EQ(Outer().left, suggested.left);
    EXPECT_EQ(Outer().top, suggested.top);
    // The program's size stays; where the form is to draw at another scale, a resize to the same
    // size says so, and the form presents its surface drawn at that scale.
    const std::vector<WindowEvent> resizes = Drain(backend, Kind::Resize);
    if (backend.DrawScale() == drawScale) {
      EXPECT_TRUE(resizes.empty());
    } else {
      ASSERT_EQ(resizes.size(), 1u);
      EXPECT_EQ(resizes[0].width, kWidth);
      EXPECT_EQ(resizes[0].height, height);
      drawScale = backend.DrawScale();
      Surface drawn(ToDevice(kWidth, drawScale), ToDevice(height, drawScale), back);
      drawn.Fill(ToDevice(Rect{10, 20, 11, 21}, drawScale), dot);
      backend.Present(drawn, drawn.bounds());
    }
    UpdateWindow(window);
    EXPECT_EQ(Shown(E(11) - 1, E(20)), dot) << "shown again at the new scale";
    EXPECT_EQ(Shown(E(11), E(20)), back);
  }
}

TEST_F(ScaledWin32BackendTest, KeepsTheScaleGivenWhateverTheMonitor) {
  RECT suggested{400, 103, 900, 700};
  SendMessageA(window, WM_DPICHANGED, MAKEWPARAM(288, 288), reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(backend.Scale(), n * kScaleUnit);
  EXPECT_EQ(Client().right, kWidth * n);
}

// The system's colour scheme is the program's: taken when the window is made, and again, with the
// whole window painted anew, when the user changes it.
TEST_F(Win32BackendTest, TakesTheSystemsColourSchemeAndFollowsItsChanges) {
  ShowAndSettle();
  EXPECT_EQ(ColorToRGB(clBtnFace), SystemSchemeColor(COLOR_BTNFACE));
  const int elements[] = {COLOR_BTNFACE, COLOR_BTNTEXT, COLOR_BTNSHADOW};
  COLORREF before[3];
  for (int i = 0; i < 3; ++i) before[i] = COLORREF(SystemSchemeColor(elements[i]));  // the same layout
  const COLORREF highContrast[] = {0x000000, 0x00FFFF, 0xFFFFFF};                    // black, yellow, white
  ASSERT_TRUE(SetSysColors(3, elements, highContrast));                              // tells every top-level window
  EXPECT_FALSE(Drain(backend, Kind::ColorsChanged).empty()) << "the program is told to paint everything again";
  EXPECT_EQ(ColorToRGB(clBtnFace), clBlack);
  EXPECT_EQ(ColorToRGB(clBtnText), clYellow);
  EXPECT_EQ(ColorToRGB(clBtnShadow), clWhite);
  SetSysColors(3, elements, before);
  Drain(backend);
  EXPECT_EQ(ColorToRGB(clBtnFace), TColor(before[0]));
}

// A window the system refuses to make (a hook vetoes it here) is a failure the program can report.
TEST(Win32Backend, AWindowTheSystemRefusesToMakeIsReported) {
  static HHOOK hook = nullptr;
  hook = SetWindowsHookExA(
      WH_CBT,
      [](int code, WPARAM wp, LPARAM lp) -> LRESULT {
        return code == HCBT_CREATEWND ? 1 : CallNextHookEx(hook, code, wp, lp);
      },
      nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  Win32Backend backend;
  const bool made = backend.Create(400, 103, kWidth, kHeight, "Quenlow");
  UnhookWindowsHookEx(hook);
  EXPECT_FALSE(made);
  EXPECT_EQ(backend.Handle(), nullptr);
  EXPECT_EQ(backend.WaitEvent(0), std::nullopt);
}

// The keys as the program gets them: the ones it answers by name, any other with the system's own
// account of it, and the repeat of a held key.
TEST_F(Win32BackendTest, TurnsKeyMessagesIntoKeyEvents) {
  ShowAndSettle();
  struct Case {
    UINT message;
    WPARAM vk;
    LPARAM lp;  // the scan code in bits 16-23, extended in 24, held before in 30
    Kind kind;
    TKey key;
    unsigned code;
    bool repeat;
  };
  const Case cases[] = {
      {WM_KEYDOWN, VK_F5, 0x003F0001, Kind::KeyDown, TKey::F5, 0x3F, false},
      {WM_KEYDOWN, VK_F5, 0x403F0001, Kind::KeyDown, TKey::F5, 0x3F, true},
      {WM_KEYUP, VK_F5, LPARAM(0xC03F0001), Kind::KeyUp, TKey::F5, 0x3F, false},
      {WM_KEYDOWN, VK_UP, 0x01480001, Kind::KeyDown, TKey::Up, 0x148, false},
      {WM_KEYDOWN, VK_DOWN, 0x01500001, Kind::KeyDown, TKey::Down, 0x150, false},
      {WM_KEYDOWN, VK_PRIOR, 0x01490001, Kind::KeyDown, TKey::PageUp, 0x149, false},
      {WM_KEYDOWN, VK_NEXT, 0x01510001, Kind::KeyDown, TKey::PageDown, 0x151, false},
      {WM_KEYDOWN, VK_HOME, 0x01470001, Kind::KeyDown, TKey::Home, 0x147, false},
      {WM_KEYDOWN, VK_END, 0x014F0001, Kind::KeyDown, TKey::End, 0x14F, false},
      {WM_KEYDOWN, 'A', 0x001E0001, Kind::KeyDown, TKey::Other, 0x1E, false},
      {WM_KEYDOWN, VK_F6, 0x00400001, Kind::KeyDown, TKey::Other, 0x40, false},
  };
  for (const Case& c : cases) {
    SendMessageA(window, c.message, c.vk, c.lp);
    const std::vector<WindowEvent> events = Drain(backend);
    ASSERT_EQ(events.size(), 1u) << c.vk;
    EXPECT_EQ(events[0].kind, c.kind) << c.vk;
    EXPECT_EQ(events[0].key, c.key) << c.vk;
    EXPECT_EQ(events[0].sysKey, c.vk) << c.vk;
    EXPECT_EQ(events[0].sysCode, c.code) << c.vk;
    EXPECT_EQ(events[0].repeat, c.repeat) << c.vk;
  }
}

TEST_F(Win32BackendTest, GainingAndLosingTheKeyboardFocusAreEvents) {
  ShowAndSettle();
  SendMessageA(window, WM_KILLFOCUS, 0, 0);
  SendMessageA(window, WM_SETFOCUS, 0, 0);
  const std::vector<WindowEvent> events = Drain(backend);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, Kind::FocusOut);
  EXPECT_EQ(events[1].kind, Kind::FocusIn);
}

// Another window takes the mouse while a button is held here: the program learns that the button
// is no longer held for it (no button is down at all here), so that no drag goes on on hover. Giving
// up the capture at the button's release says nothing more.
TEST_F(Win32BackendTest, ALostCaptureTellsWhichButtonsAreStillHeld) {
  ShowAndSettle();
  SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, 40));
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 40));
  Drain(backend);
  ASSERT_EQ(GetCapture(), window);
  HWND other = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  SetCapture(other);
  const std::vector<WindowEvent> events = Drain(backend);
  ReleaseCapture();
  DestroyWindow(other);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, Kind::MouseMove);
  EXPECT_EQ(events[0].buttons, 0);
  EXPECT_EQ(events[0].x, 30);
  EXPECT_EQ(events[0].y, 40);

  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 40));
  SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(30, 40));
  const std::vector<WindowEvent> released = Drain(backend);
  ASSERT_EQ(released.size(), 2u);
  EXPECT_EQ(released[1].kind, Kind::MouseUp);
  EXPECT_NE(GetCapture(), window);
}

}  // namespace
