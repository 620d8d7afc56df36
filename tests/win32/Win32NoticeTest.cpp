// Notices outside the window: the program's notice box on its own, and the backend choosing between
// the notification area and the box, read back as another program would read them.
#include "platform/win32/Win32Headers.h"

#include <ole2.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32NoticeBox.h"
#include "tests/win32/UnderWine.h"

namespace {

using namespace std::chrono_literals;

// Runs the thread's messages until `done`, for at most `limit`.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  MSG m;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  return true;
}

std::wstring Caption(HWND window) {
  wchar_t text[512] = L"";
  GetWindowTextW(window, text, 512);
  return text;
}

struct Alert {
  long role = -1;
  std::wstring name;
};
// What an MSAA client reads of the window's client object.
std::optional<Alert> ReadAccessible(HWND window) {
  IAccessible* object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(window, DWORD(OBJID_CLIENT), IID_IAccessible,
                                        reinterpret_cast<void**>(&object))) ||
      !object)
    return std::nullopt;
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  VARIANT role;
  VariantInit(&role);
  BSTR name = nullptr;
  Alert read;
  if (SUCCEEDED(object->get_accRole(self, &role)) && role.vt == VT_I4) read.role = role.lVal;
  if (SUCCEEDED(object->get_accName(self, &name)) && name) read.name.assign(name, SysStringLen(name));
  SysFreeString(name);
  object->Release();
  return read;
}

// Wine shows a notification area only in its virtual desktop (HKCU\Software\Wine\Explorer, Desktop);
// Windows always has one.
bool HasANotificationArea() {
  if (!UnderWine()) return true;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\Explorer", 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  const bool desktop = RegQueryValueExA(key, "Desktop", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(key);
  return desktop;
}

// A tooltip window of the shell's showing `text`: the balloon of a notice, or the tip of an icon,
// which WM_GETTEXT reads.
HWND FindTooltip(const std::wstring& text) {
  for (HWND tip = nullptr; (tip = FindWindowExW(nullptr, tip, L"tooltips_class32", nullptr));) {
    wchar_t shown[512] = L"";
    SendMessageW(tip, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(shown));
    if (IsWindowVisible(tip) && text == shown) return tip;
  }
  return nullptr;
}

TNotice Warning(const std::string& key, const std::string& title, const std::string& text,
                TNotice::Level level = TNotice::Level::Warning) {
  TNotice n;
  n.key = key;
  n.title = title;
  n.text = text;
  n.level = level;
  return n;
}

class Win32NoticeTest : public testing::Test {
 protected:
  void SetUp() override {
    FCom = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    if (!backend.Create(100, 100, 292, 331, "Quenlow"))
      GTEST_SKIP() << "no window can be made here (no display for the window station?)";
    window = static_cast<HWND>(backend.Handle());
    backend.Show();
    SetForegroundWindow(window);
    PumpUntil([&] { return GetForegroundWindow() == window; }, 5s);
  }
  void TearDown() override {
    if (FCom) CoUninitialize();
  }

  Win32Backend backend;
  HWND window = nullptr;
  bool FCom = false;
};

const TNotice kAlmostFull = Warning("D|1", "Drive D: is almost full", "d: [DATA]  5 MB free of 100 MB (95 % used)");
const TNotice kFull =
    Warning("E|2", "Drive E: is almost full", "e: [\xD0\x94\xD0\xB8\xD1\x81\xD0\xBA]  1 MB free of 100 MB (99 % used)",
            TNotice::Level::Urgent);
const std::wstring kAlmostFullText = L"d: [DATA]  5 MB free of 100 MB (95 % used)";
const std::wstring kAlmostFullName = L"Drive D: is almost full\n" + kAlmostFullText;
const std::wstring kFullName =
    L"Drive E: is almost full\ne: [\x0414\x0438\x0441\x043A]  1 MB free of 100 MB (99 % used)";

// The box comes above other windows, in the work area, without taking the focus from the window the
// user works in, and a screen reader reads it as an alert named by its title and text.
TEST_F(Win32NoticeTest, TheNoticeBoxTakesNoFocusAndReadsAsAnAlert) {
  Win32NoticeBox box;
  box.Show(kAlmostFull);
  const HWND shown = box.Handle();
  ASSERT_NE(shown, nullptr);
  PumpUntil([] { return false; }, 200ms);
  EXPECT_TRUE(IsWindowVisible(shown));
  EXPECT_EQ(GetForegroundWindow(), window);
  EXPECT_EQ(GetActiveWindow(), window);
  const LONG_PTR style = GetWindowLongPtrW(shown, GWL_EXSTYLE);
  EXPECT_TRUE(style & WS_EX_TOPMOST);
  EXPECT_TRUE(style & WS_EX_NOACTIVATE);
  EXPECT_EQ(Caption(shown), L"Drive D: is almost full");
  RECT place{}, work{}, inside{};
  GetWindowRect(shown, &place);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  IntersectRect(&inside, &place, &work);
  EXPECT_TRUE(EqualRect(&inside, &place)) << "the box lies outside the work area";

  const std::optional<Alert> read = ReadAccessible(shown);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->role, ROLE_SYSTEM_ALERT);
  EXPECT_EQ(read->name, kAlmostFullName);
}

// At most one box: a newer notice takes the box, and the box closes when the notice it shows is
// withdrawn or the user closes it.
TEST_F(Win32NoticeTest, ThereIsOneNoticeBoxANewerNoticeTakesIt) {
  Win32NoticeBox box;
  box.Show(kAlmostFull);
  const HWND first = box.Handle();
  ASSERT_NE(first, nullptr);
  box.Show(kFull);
  EXPECT_EQ(box.Handle(), first);
  EXPECT_EQ(Caption(first), L"Drive E: is almost full");
  const std::optional<Alert> read = ReadAccessible(first);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->name, kFullName);

  box.Withdraw(kAlmostFull.key);
  EXPECT_EQ(box.Handle(), first) << "closed for a notice it no longer shows";
  box.Withdraw(kFull.key);
  EXPECT_EQ(box.Handle(), nullptr);
  EXPECT_FALSE(IsWindow(first));

  box.Show(kAlmostFull);
  ASSERT_NE(box.Handle(), nullptr);
  SendMessageW(box.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);  // its close button
  EXPECT_EQ(box.Handle(), nullptr);
}

// A note always goes to the notice box. A warning goes to the notification area where one is on
// the screen: its balloon says the text, the icon stands until the warning is withdrawn, and a
// click on it brings the window to the front. Where none is (Wine without a virtual desktop), it
// goes to the notice box, and its withdrawal closes the box.
TEST_F(Win32NoticeTest, AWarningGoesToTheNotificationAreaWhereOneIsOnTheScreenElseToTheNoticeBox) {
  backend.Notify(
      Warning("settings", "Quenlow: a line of the settings file", "line 2: warn-at = 12", TNotice::Level::Note));
  const HWND note = static_cast<HWND>(backend.NoticeBoxHandle());
  ASSERT_NE(note, nullptr);
  EXPECT_FALSE(backend.NotifyAreaShown());

  backend.Notify(kAlmostFull);
  if (!HasANotificationArea()) {
    EXPECT_FALSE(backend.NotifyAreaShown());
    EXPECT_EQ(backend.NoticeBoxHandle(), note);
    EXPECT_EQ(Caption(note), L"Drive D: is almost full");
    backend.Withdraw(kAlmostFull.key);
    EXPECT_EQ(backend.NoticeBoxHandle(), nullptr);
    return;
  }
  EXPECT_TRUE(backend.NotifyAreaShown());
  EXPECT_EQ(Caption(note), L"Quenlow: a line of the settings file") << "the note stays";
  const HWND tray = FindWindowW(L"Shell_TrayWnd", nullptr);
  ASSERT_NE(tray, nullptr);
  EXPECT_TRUE(IsWindowVisible(tray));
  // Wine shows the balloon a while after the call.
  EXPECT_TRUE(PumpUntil([] { return FindTooltip(kAlmostFullText) != nullptr; }, 30s)) << "no balloon";

  // Wine's notification area draws the icons from its right end.
  HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 400, 100, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
  SetForegroundWindow(other);
  ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == other; }, 5s));
  RECT area{};
  GetWindowRect(tray, &area);
  const int side = GetSystemMetrics(SM_CYSMICON);
  SetCursorPos(area.right - side / 2 - 2, (area.top + area.bottom) / 2);
  // Over the icon, its tip says which drive.
  EXPECT_TRUE(PumpUntil([] { return FindTooltip(L"Drive D: is almost full\n" + kAlmostFullText) != nullptr; }, 10s))
      << "no tip";
  INPUT click[2]{};
  click[0].type = click[1].type = INPUT_MOUSE;
  click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, click, sizeof(INPUT));
  EXPECT_TRUE(PumpUntil([&] { return GetForegroundWindow() == window; }, 10s)) << "the click did not bring it up";
  DestroyWindow(other);

  backend.Withdraw(kAlmostFull.key);
  EXPECT_FALSE(backend.NotifyAreaShown());
  EXPECT_FALSE(IsWindowVisible(tray)) << "the icon stayed";
  EXPECT_EQ(backend.NoticeBoxHandle(), note);
}

}  // namespace
