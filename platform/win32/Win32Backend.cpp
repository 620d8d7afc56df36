#include "platform/win32/Win32Backend.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "gfx/ScaleRule.h"
#include "gfx/ScaleSurface.h"
#include "gfx/Surface.h"
#include "platform/DisplayScale.h"
#include "platform/WaitDeadline.h"
#include "platform/win32/Win32AccServer.h"
#include "platform/win32/Win32Headers.h"
#include "platform/win32/Win32Keys.h"
#include "platform/win32/Win32NoticeBox.h"
#include "platform/win32/Win32NotifyArea.h"
#include "platform/win32/Win32SystemColors.h"

#include <windowsx.h>

// Everything the backend holds; the window procedure reaches it through GWLP_USERDATA.
struct Win32State {
  WindowBackend* owner = nullptr;  // whose ModalStep the system's loops call
  HWND window = nullptr;
  int dpi = USER_DEFAULT_SCREEN_DPI;  // the window's, which its frame is drawn at
  int scale = kScaleUnit;             // in 120ths (gfx/ScaleRule.h), from the dpi
  int width = 0;                      // the client size as last reported, in program pixels
  int height = 0;
  int drawScale = kScaleUnit;         // the DrawScale last reported with a Resize
  int pinnedWidth = 0;  // the client width WM_GETMINMAXINFO holds the frame to, in program pixels
  Surface shown;        // what the window shows, at the form's DrawScale, to repaint from
  std::deque<WindowEvent> events;
  int wheelRest = 0;         // wheel travel short of a notch
  bool modal = false;        // the system runs its size/move or menu loop
  bool stepping = false;     // ModalStep runs, called from that loop
  unsigned steps = 0;        // how many times the system's loops have run the program
  bool releasing = false;    // the backend gives up the mouse capture itself
  Point pointer;             // where the mouse was last seen, in program pixels
  TForm* accRoot = nullptr;  // the form whose tree MSAA clients are served, once one asks
  std::unique_ptr<Win32AccServer> acc;
  std::unique_ptr<Win32NotifyArea> notifyArea;  // made with the first warning
  Win32NoticeBox noticeBox;
};

namespace {

// A click on a drive's warning: Disk Cleanup for that drive where the system has it, else the drive
// in Explorer. `place` is "E:", as the drive list makes it; anything else opens nothing.
void OpenCleanup(const std::string& place) {
  if (place.size() != 2 || place[1] != ':' || place[0] < 'A' || place[0] > 'Z') return;
  wchar_t system[MAX_PATH];
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  if (length > 0 && length < MAX_PATH - 16) {
    std::wstring program = std::wstring(system, length) + L"\\cleanmgr.exe";
    std::wstring line = L"cleanmgr.exe /d " + std::wstring{wchar_t(place[0]), L':'};
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (GetFileAttributesW(program.c_str()) != INVALID_FILE_ATTRIBUTES &&
        CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
      return;
    }
  }
  const std::wstring root{wchar_t(place[0]), L':', L'\\'};
  ShellExecuteW(nullptr, L"explore", root.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
constexpr DWORD kExStyle = 0;
constexpr char kClassName[] = "Quenlow";
constexpr UINT_PTR kStepTimer = 1;
constexpr UINT kStepIntervalMs = 50;
constexpr UINT kNotifyAreaMessage = WM_APP + 1;  // what the notification area tells of the icon

// The per-monitor dpi calls came with Windows 8.1 and 10; older systems have one dpi for all.
template <typename F>
F SystemCall(const char* dll, const char* name) {
  HMODULE module = GetModuleHandleA(dll);
  if (!module) module = LoadLibraryA(dll);
  return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

int WindowDpi(HWND window) {
  using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
  using GetDpiForMonitorCall = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  static const auto forWindow = SystemCall<GetDpiForWindowCall>("user32.dll", "GetDpiForWindow");
  static const auto forMonitor = SystemCall<GetDpiForMonitorCall>("shcore.dll", "GetDpiForMonitor");
  if (forWindow) return int(forWindow(window));
  UINT x = 0, y = 0;
  if (forMonitor && forMonitor(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), 0 /* effective */, &x, &y) == S_OK)
    return int(x);
  HDC dc = GetDC(window);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  ReleaseDC(window, dc);
  return dpi;
}

// The frame's size around a client of the window's pixels, as the system draws it at that dpi.
SIZE OuterSize(int clientWidth, int clientHeight, int dpi) {
  using AdjustForDpiCall = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  static const auto adjustForDpi = SystemCall<AdjustForDpiCall>("user32.dll", "AdjustWindowRectExForDpi");
  RECT r{0, 0, clientWidth, clientHeight};
  if (adjustForDpi)
    adjustForDpi(&r, kStyle, FALSE, kExStyle, UINT(dpi));
  else
    AdjustWindowRectEx(&r, kStyle, FALSE, kExStyle);
  return {r.right - r.left, r.bottom - r.top};
}

SIZE OuterSize(const Win32State& s, int clientWidth, int clientHeight) {
  return OuterSize(ToDevice(clientWidth, s.scale), ToDevice(clientHeight, s.scale), s.dpi);
}

// Shows the part r of s, which the caller has clipped to s, with each pixel as an n x n block
// (n is 1 where the form draws at the window's own pixels).
void Blit(HDC dc, const Surface& s, const Rect& r, int n) {
  const int width = r.width() * n, height = r.height() * n;
  std::vector<Pixel> blocks;
  const Pixel* bits = s.row(r.top);
  int stride = s.width(), column = r.left;
  if (n > 1) {
    blocks.resize(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < r.height(); ++y) {
      Pixel* to = blocks.data() + std::size_t(y) * n * width;
      ScaleRow(s.row(r.top + y) + r.left, r.width(), n, to);
      for (int k = 1; k < n; ++k) std::copy_n(to, width, to + k * width);
    }
    bits = blocks.data();
    stride = width;
    column = 0;
  }
  // A DIB of exactly the rows shown, so that top-down and bottom-up row numbering agree.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = stride;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;  // 0x00RRGGBB, as Surface keeps it
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, r.left * n, r.top * n, DWORD(width), DWORD(height), column, 0, 0, UINT(height), bits, &info,
                    DIB_RGB_COLORS);
}

void RunModalStep(Win32State& s) {
  if (s.stepping || !s.owner->ModalStep) return;
  s.stepping = true;
  ++s.steps;
  while (s.owner->ModalStep() && !s.events.empty()) {
  }
  s.stepping = false;
}

void Queue(Win32State& s, const WindowEvent& e) {
  s.events.push_back(e);
  if (s.modal) RunModalStep(s);
}

void EnterModalLoop(Win32State& s) {
  s.modal = true;
  SetTimer(s.window, kStepTimer, kStepIntervalMs, nullptr);
}

void LeaveModalLoop(Win32State& s) {
  KillTimer(s.window, kStepTimer);
  s.modal = false;
}

struct ButtonMessage {
  UINT message;
  WindowEvent::Kind kind;
  TMouseButton button;
};
constexpr ButtonMessage kButtonMessages[] = {
    {WM_LBUTTONDOWN, WindowEvent::Kind::MouseDown, TMouseButton::mbLeft},
    {WM_LBUTTONUP, WindowEvent::Kind::MouseUp, TMouseButton::mbLeft},
    {WM_RBUTTONDOWN, WindowEvent::Kind::MouseDown, TMouseButton::mbRight},
    {WM_RBUTTONUP, WindowEvent::Kind::MouseUp, TMouseButton::mbRight},
    {WM_MBUTTONDOWN, WindowEvent::Kind::MouseDown, TMouseButton::mbMiddle},
    {WM_MBUTTONUP, WindowEvent::Kind::MouseUp, TMouseButton::mbMiddle},
};

// True when the message was a button's; the mouse stays captured while any button is held, so
// that the release comes here even off the window.
bool HandleButton(Win32State& s, UINT message, WPARAM wp, LPARAM lp) {
  const auto it = std::find_if(std::begin(kButtonMessages), std::end(kButtonMessages),
                               [message](const ButtonMessage& b) { return b.message == message; });
  if (it == std::end(kButtonMessages)) return false;
  if (it->kind == WindowEvent::Kind::MouseDown) {
    SetCapture(s.window);
  } else if (!(wp & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))) {
    s.releasing = true;
    ReleaseCapture();
    s.releasing = false;
  }
  WindowEvent e;
  e.kind = it->kind;
  e.button = it->button;
  e.x = ToDesign(GET_X_LPARAM(lp), s.scale);
  e.y = ToDesign(GET_Y_LPARAM(lp), s.scale);
  Queue(s, e);
  return true;
}

// The buttons a mouse message says are held.
int HeldButtons(WPARAM wp) {
  return (wp & MK_LBUTTON ? ButtonBit(TMouseButton::mbLeft) : 0) |
         (wp & MK_RBUTTON ? ButtonBit(TMouseButton::mbRight) : 0) |
         (wp & MK_MBUTTON ? ButtonBit(TMouseButton::mbMiddle) : 0);
}

// The buttons held now, as the keyboard state tells them (swapped buttons included).
int HeldButtonsNow() {
  const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
  const auto down = [](int vk) { return GetAsyncKeyState(vk) < 0; };
  return (down(swapped ? VK_RBUTTON : VK_LBUTTON) ? ButtonBit(TMouseButton::mbLeft) : 0) |
         (down(swapped ? VK_LBUTTON : VK_RBUTTON) ? ButtonBit(TMouseButton::mbRight) : 0) |
         (down(VK_MBUTTON) ? ButtonBit(TMouseButton::mbMiddle) : 0);
}

// Another window took the mouse (a system box, the task switcher): the buttons that were held for
// this one are let go as far as it can tell, so that a drag does not go on on hover.
void HandleCaptureLost(Win32State& s, HWND taker) {
  if (s.releasing || taker == s.window) return;  // given up at a release, or taken again here
  WindowEvent e;
  e.kind = WindowEvent::Kind::MouseMove;
  e.x = s.pointer.x;
  e.y = s.pointer.y;
  e.buttons = HeldButtonsNow();
  Queue(s, e);
}

void HandleWheel(Win32State& s, WPARAM wp, LPARAM lp) {
  s.wheelRest += GET_WHEEL_DELTA_WPARAM(wp);
  const int notches = s.wheelRest / WHEEL_DELTA;  // positive: away from the user
  if (notches == 0) return;
  s.wheelRest -= notches * WHEEL_DELTA;
  POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};  // screen coordinates
  ScreenToClient(s.window, &p);
  WindowEvent e;
  e.kind = WindowEvent::Kind::Wheel;
  e.wheelDelta = notches;
  e.x = ToDesign(p.x, s.scale);
  e.y = ToDesign(p.y, s.scale);
  Queue(s, e);
}

void HandleSize(Win32State& s, WPARAM wp, LPARAM lp) {
  // A minimised window keeps its size for the program: the form is not laid out for an icon.
  if (wp == SIZE_MINIMIZED) return;
  const int width = SizeToDesign(LOWORD(lp), s.scale), height = SizeToDesign(HIWORD(lp), s.scale);
  if (width == s.width && height == s.height && DrawScale(s.scale) == s.drawScale) return;
  s.width = width;
  s.height = height;
  s.drawScale = DrawScale(s.scale);
  WindowEvent e;
  e.kind = WindowEvent::Kind::Resize;
  e.width = width;
  e.height = height;
  Queue(s, e);
}

void HandlePaint(Win32State& s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(s.window, &ps);
  const Rect asked{ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom};
  // In the pixels of what is shown: design pixels at a whole scale, the window's at any other.
  const Rect r = ToDesign(asked, Blocks(s.scale) * kScaleUnit).intersected(s.shown.bounds());
  if (!r.empty()) Blit(dc, s.shown, r, Blocks(s.scale));
  EndPaint(s.window, &ps);
}

// Takes the scale of the monitor's dpi and sizes the window for it, its top-left at (left, top).
void FollowDpi(Win32State& s, int monitorDpi, int left, int top) {
  s.dpi = WindowDpi(s.window);
  s.scale = ChooseScale(std::getenv("QUENLOW_SCALE"), monitorDpi);
  if (s.acc) s.acc->SetScale(s.scale);
  const SIZE outer = OuterSize(s, s.pinnedWidth, s.height);
  SetWindowPos(s.window, nullptr, left, top, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  // The form draws again at the new scale even where the client size in its pixels is the same.
  RECT client{};
  GetClientRect(s.window, &client);
  HandleSize(s, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  InvalidateRect(s.window, nullptr, FALSE);
}

// Sent to every top-level window when the shell makes its notification area again.
UINT TaskbarCreatedMessage() {
  static const UINT message = RegisterWindowMessageA("TaskbarCreated");
  return message;
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
  if (message == WM_NCCREATE) {
    auto* state = static_cast<Win32State*>(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams);
    state->window = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
  }
  auto* state = reinterpret_cast<Win32State*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!state) return DefWindowProcA(hwnd, message, wp, lp);
  Win32State& s = *state;
  switch (message) {
    case WM_PAINT:
      HandlePaint(s);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the program paints every pixel
    case WM_SIZE:
      HandleSize(s, wp, lp);
      return 0;
    case WM_GETMINMAXINFO:
      if (s.pinnedWidth > 0) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lp);
        const LONG width = OuterSize(s, s.pinnedWidth, 1).cx;
        info->ptMinTrackSize.x = info->ptMaxTrackSize.x = info->ptMaxSize.x = width;
      }
      return 0;
    case WM_MOUSEMOVE: {
      WindowEvent e;
      e.kind = WindowEvent::Kind::MouseMove;
      e.x = ToDesign(GET_X_LPARAM(lp), s.scale);
      e.y = ToDesign(GET_Y_LPARAM(lp), s.scale);
      e.buttons = HeldButtons(wp);
      s.pointer = {e.x, e.y};
      Queue(s, e);
      return 0;
    }
    case WM_CAPTURECHANGED:
      HandleCaptureLost(s, reinterpret_cast<HWND>(lp));
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
      Queue(s, KeyEvent(message, wp, lp));
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      WindowEvent e;
      e.kind = message == WM_SETFOCUS ? WindowEvent::Kind::FocusIn : WindowEvent::Kind::FocusOut;
      Queue(s, e);
      return 0;
    }
    case WM_GETOBJECT: {
      if (!s.accRoot) break;
      if (!s.acc) s.acc = std::make_unique<Win32AccServer>(s.window, *s.accRoot);
      std::intptr_t result = 0;
      if (s.acc->AnswerGetObject(wp, lp, s.scale, result)) return result;
      break;
    }
    case WM_DPICHANGED: {
      // The suggested place keeps the window on the monitor it moved to; its size is the system's
      // guess for a window that grows with the dpi, where this one grows in whole blocks.
      const RECT* suggested = reinterpret_cast<const RECT*>(lp);
      FollowDpi(s, LOWORD(wp), suggested->left, suggested->top);
      return 0;
    }
    case WM_MOUSEWHEEL:
      HandleWheel(s, wp, lp);
      return 0;
    case WM_SYSCOLORCHANGE: {
      LoadSystemColors();
      WindowEvent e;
      e.kind = WindowEvent::Kind::ColorsChanged;
      Queue(s, e);
      return 0;
    }
    case WM_CLOSE: {  // the program decides; the window goes with the backend
      WindowEvent e;
      e.kind = WindowEvent::Kind::Close;
      Queue(s, e);
      return 0;
    }
    case WM_ENTERSIZEMOVE:
    case WM_ENTERMENULOOP:
      EnterModalLoop(s);
      break;
    case WM_EXITSIZEMOVE:
    case WM_EXITMENULOOP:
      LeaveModalLoop(s);
      break;
    case WM_TIMER:
      if (wp != kStepTimer) break;
      if (s.modal) RunModalStep(s);  // a tick posted before the loop ended is dropped
      return 0;
    case kNotifyAreaMessage:
      if (Win32NotifyArea::IsMessageClick(lp) && s.notifyArea && s.notifyArea->Latest()) {
        OpenCleanup(s.notifyArea->Latest()->place);
      } else if (Win32NotifyArea::IsActivation(lp)) {
        if (IsIconic(s.window)) ShowWindow(s.window, SW_RESTORE);
        SetForegroundWindow(s.window);
      }
      return 0;
    default:
      if (HandleButton(s, message, wp, lp)) return 0;
      if (message == TaskbarCreatedMessage() && s.notifyArea) s.notifyArea->Restore();
      break;
  }
  return DefWindowProcA(hwnd, message, wp, lp);
}

bool RegisterWindowClass() {
  static const bool registered = [] {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA c{};
    c.cbSize = sizeof(c);
    c.lpfnWndProc = WindowProc;
    c.hInstance = instance;
    c.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kIconResource));
    c.hIconSm = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(kIconResource), IMAGE_ICON,
                                              GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    c.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    c.lpszClassName = kClassName;
    return RegisterClassExA(&c) != 0;
  }();
  return registered;
}

}  // namespace

Win32Backend::Win32Backend() : S(std::make_unique<Win32State>()) { S->owner = this; }

Win32Backend::~Win32Backend() {
  S->acc.reset();
  S->notifyArea.reset();  // the icon goes before its window
  S->noticeBox.Close();
  if (!S->window) return;
  SetWindowLongPtrA(S->window, GWLP_USERDATA, 0);
  DestroyWindow(S->window);
}

bool Win32Backend::Create(int left, int top, int clientWidth, int clientHeight, std::string_view title) {
  assert(!S->window && "the main window is made once");
  if (!RegisterWindowClass()) return false;
  clientWidth = std::max(1, clientWidth);
  clientHeight = std::max(1, clientHeight);
  S->width = S->pinnedWidth = clientWidth;
  S->height = clientHeight;
  const SIZE outer = OuterSize(*S, clientWidth, clientHeight);
  const std::string caption(title);
  LoadSystemColors();  // before anything is painted
  S->window = CreateWindowExA(kExStyle, kClassName, caption.c_str(), kStyle, left, top, outer.cx, outer.cy, nullptr,
                              nullptr, GetModuleHandleA(nullptr), S.get());
  if (!S->window) return false;
  // Only the window knows its monitor's dpi; it is still hidden, so sizing it again shows nothing.
  FollowDpi(*S, WindowDpi(S->window), left, top);
  return true;
}

void Win32Backend::Show() {
  if (S->window) ShowWindow(S->window, SW_SHOWDEFAULT);
}

void Win32Backend::SetClientSize(int clientWidth, int clientHeight) {
  if (!S->window) return;
  S->pinnedWidth = std::max(1, clientWidth);
  const SIZE outer = OuterSize(*S, S->pinnedWidth, std::max(1, clientHeight));
  SetWindowPos(S->window, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Backend::Present(const Surface& client, const Rect& dirty) {
  if (!S->window) return;
  Rect r = dirty.intersected(client.bounds());
  if (client.width() != S->shown.width() || client.height() != S->shown.height()) {
    S->shown.Resize(client.width(), client.height());
    r = client.bounds();
  }
  if (r.empty()) return;
  for (int y = r.top; y < r.bottom; ++y)
    std::copy(client.row(y) + r.left, client.row(y) + r.right, S->shown.row(y) + r.left);
  HDC dc = GetDC(S->window);
  Blit(dc, S->shown, r, Blocks(S->scale));
  ReleaseDC(S->window, dc);
}

std::optional<WindowEvent> Win32Backend::WaitEvent(int timeoutMs) {
  const auto take = [this]() -> std::optional<WindowEvent> {
    if (S->events.empty()) return std::nullopt;
    const WindowEvent e = S->events.front();
    S->events.pop_front();
    return e;
  };
  if (std::optional<WindowEvent> e = take()) return e;
  // Inside the system's loop its messages are its own: taking one here would break the drag.
  if (S->stepping) return std::nullopt;
  const WaitDeadline deadline(timeoutMs);
  for (;;) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      const unsigned steps = S->steps;
      TranslateMessage(&message);
      DispatchMessageA(&message);
      if (std::optional<WindowEvent> e = take()) return e;
      // The program ran inside the system's loop: it may have ended, or its timers moved.
      if (S->steps != steps) return std::nullopt;
    }
    // A message sent to the window (from another thread, or by the window system itself, as Wine
    // does for a resize from the X server) is handled inside PeekMessage or the wait, and nothing
    // may be posted after it: its event is taken here, not at the end of the wait.
    if (std::optional<WindowEvent> e = take()) return e;
    const int left = deadline.MillisecondsLeft();
    if (left == 0) return std::nullopt;
    MsgWaitForMultipleObjectsEx(0, nullptr, left < 0 ? INFINITE : DWORD(left), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

void Win32Backend::ShowError(std::string_view title, std::string_view message) {
  const std::string caption(title), text(message);
  MessageBoxA(S->window, text.c_str(), caption.c_str(), MB_ICONERROR | MB_OK);
}

void Win32Backend::SetAccessibleRoot(TForm* form) {
  if (S->acc) S->acc->ReleaseForm();
  S->acc.reset();
  S->accRoot = form;
}

void Win32Backend::Notify(const TNotice& notice) {
  if (notice.level != TNotice::Level::Note && S->window) {
    if (!S->notifyArea) S->notifyArea = std::make_unique<Win32NotifyArea>(S->window, kNotifyAreaMessage);
    if (S->notifyArea->Show(notice)) {
      S->noticeBox.Withdraw(notice.key);  // shown before the notification area answered
      return;
    }
  }
  S->noticeBox.Show(notice);
}

void Win32Backend::Withdraw(std::string_view key) {
  if (S->notifyArea) S->notifyArea->Withdraw(key);
  S->noticeBox.Withdraw(key);
}

void* Win32Backend::Handle() const { return S->window; }

bool Win32Backend::NotifyAreaShown() const { return S->notifyArea && S->notifyArea->Shown(); }

void* Win32Backend::NoticeBoxHandle() const { return S->noticeBox.Handle(); }

int Win32Backend::Scale() const { return S->scale; }

int Win32Backend::DrawScale() const { return ::DrawScale(S->scale); }
