/*
 * Shows one notice at a time in a small topmost window that does not take the focus. Show stores
 * the texts, creates the window or reuses the open one, has Place measure and position it, and
 * only then makes it visible and raises the alert event. WindowProc finds its object through the
 * window's user data, set at WM_NCCREATE and cleared at WM_NCDESTROY, where FWindow becomes null
 * again however the window was closed. Place and Paint must agree on font, margin and text flags,
 * or the text would not fit the box measured for it.
 */
#include "platform/win32/Win32NoticeBox.h"

#include <ole2.h>
#include <oleacc.h>

#include <algorithm>

#include "platform/win32/Win32AlertAccessible.h"
#include "platform/win32/Win32SystemColors.h"
#include "platform/win32/Win32Utf8.h"

namespace {

constexpr wchar_t kNoticeClassName[] = L"QuenlowNotice";
constexpr DWORD kNoticeStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kNoticeExStyle = WS_EX_TOPMOST | WS_EX_NOACTIVATE;
constexpr int kWidth = 320;  // the client's, at 96 dpi
constexpr int kMargin = 12;  // around the text, and between the box and the work area's edge

bool RegisterBoxClass(WNDPROC procedure) {
  // Registering a class name twice fails, so the static runs this once for the process; a failure
  // is kept too and not tried again.
  static const bool registered = [procedure] {
    WNDCLASSEXW c{};
    c.cbSize = sizeof(c);
    c.lpfnWndProc = procedure;
    c.hInstance = GetModuleHandleW(nullptr);
    c.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_INFOBK + 1);
    c.lpszClassName = kNoticeClassName;
    return RegisterClassExW(&c) != 0;
  }();
  return registered;
}

int SystemDpi() {
  HDC dc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

}  // namespace

Win32NoticeBox::~Win32NoticeBox() {
  // The window goes first, while the font and COM that its messages may use are still there.
  Close();
  if (FFont) DeleteObject(FFont);
  if (FCom) CoUninitialize();
}

void Win32NoticeBox::Show(const TNotice& notice) {
  // Below, the shared name string is overwritten in place, not replaced, so whoever shares the
  // pointer reads the new text.
  FKey = notice.key;
  FBody = WideFromUtf8(notice.text);
  *FName = WideFromUtf8(notice.title + "\n" + notice.text);
  const std::wstring caption = WideFromUtf8(notice.title);
  // Made once and kept until the destructor. If it stays null, Place and Paint both use the device
  // context's default font.
  if (!FFont) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
      FFont = CreateFontIndirectW(&metrics.lfMessageFont);
  }
  if (!FWindow) {
    if (!RegisterBoxClass(WindowProc)) return;
    // The window starts hidden at 1 by 1, since Place needs its device context to measure the
    // text. Passing `this` lets WM_NCCREATE tie the window to the box.
    FWindow = CreateWindowExW(kNoticeExStyle, kNoticeClassName, caption.c_str(), kNoticeStyle, 0, 0, 1, 1, nullptr, nullptr,
                              GetModuleHandleW(nullptr), this);
    if (!FWindow) return;
  } else {
    SetWindowTextW(FWindow, caption.c_str());
    InvalidateRect(FWindow, nullptr, TRUE);
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, FWindow, OBJID_CLIENT, CHILDID_SELF);
  }
  Place();
  ShowWindow(FWindow, SW_SHOWNOACTIVATE);
  NotifyWinEvent(EVENT_SYSTEM_ALERT, FWindow, OBJID_CLIENT, CHILDID_SELF);
}

void Win32NoticeBox::Withdraw(std::string_view key) {
  // An empty key can match the cleared FKey, so the window is tested as well.
  if (FWindow && key == FKey) Close();
}

void Win32NoticeBox::Close() {
  if (FWindow) DestroyWindow(FWindow);  // WM_NCDESTROY forgets it
}

// Sized for its text at the system's dpi, in the bottom right corner of the primary work area.
void Win32NoticeBox::Place() {
  const int dpi = SystemDpi();
  const int margin = MulDiv(kMargin, dpi, USER_DEFAULT_SCREEN_DPI);
  // At 144 dpi the margin is 18 and the client 480 wide, which leaves 480 - 36 = 444 for the text
  // to wrap in.
  RECT text{0, 0, MulDiv(kWidth, dpi, USER_DEFAULT_SCREEN_DPI) - 2 * margin, 0};
  HDC dc = GetDC(FWindow);
  const HGDIOBJ previous = FFont ? SelectObject(dc, FFont) : nullptr;
  DrawTextW(dc, FBody.c_str(), int(FBody.size()), &text, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  if (previous) SelectObject(dc, previous);
  ReleaseDC(FWindow, dc);
  // Built from the measured text, so a short notice gets a box narrower than kWidth.
  RECT outer{0, 0, text.right + 2 * margin, text.bottom + 2 * margin};
  AdjustWindowRectEx(&outer, kNoticeStyle, FALSE, kNoticeExStyle);
  RECT work{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
    work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  const int width = outer.right - outer.left, height = outer.bottom - outer.top;
  // A box larger than the work area keeps its top left corner inside it and runs over at the right
  // or bottom.
  SetWindowPos(FWindow, HWND_TOPMOST, std::max(work.left, work.right - margin - width),
               std::max(work.top, work.bottom - margin - height), width, height, SWP_NOACTIVATE);
}

void Win32NoticeBox::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(FWindow, &ps);
  RECT r{};
  GetClientRect(FWindow, &r);
  const int margin = MulDiv(kMargin, SystemDpi(), USER_DEFAULT_SCREEN_DPI);
  InflateRect(&r, -margin, -margin);
  const HGDIOBJ previous = FFont ? SelectObject(dc, FFont) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, COLORREF(SystemSchemeColor(COLOR_INFOTEXT)));  // both 0x00BBGGRR
  DrawTextW(dc, FBody.c_str(), int(FBody.size()), &r, DT_WORDBREAK | DT_NOPREFIX);
  if (previous) SelectObject(dc, previous);
  EndPaint(FWindow, &ps);
}

LRESULT CALLBACK Win32NoticeBox::WindowProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
  if (message == WM_NCCREATE) {
    auto* box = static_cast<Win32NoticeBox*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(box));
  }
  auto* box = reinterpret_cast<Win32NoticeBox*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Messages that come before WM_NCCREATE or after WM_NCDESTROY have no box.
  if (!box) return DefWindowProcW(hwnd, message, wp, lp);
  switch (message) {
    case WM_PAINT: box->Paint(); return 0;
    // The click does not activate the window but is still delivered, so the close button works.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      box->FWindow = nullptr;
      box->FKey.clear();
      break;
    case WM_GETOBJECT: {
      // The object id comes as a 32-bit value that 64-bit systems may or may not sign-extend.
      if (LONG(DWORD(lp)) != LONG(OBJID_CLIENT)) break;
      if (!box->FCom) {
        const HRESULT h = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // RPC_E_CHANGED_MODE means the thread already runs COM in another mode: it can be used,
        // but this call took no reference, so FCom stays false and the destructor leaves COM
        // alone. S_FALSE counts as success and does need its CoUninitialize.
        if (FAILED(h) && h != RPC_E_CHANGED_MODE) break;
        box->FCom = SUCCEEDED(h);
      }
      Win32AlertAccessible* alert = Win32AlertAccessible::Create(hwnd, box->FName);
      if (!alert) break;
      const LRESULT result = LresultFromObject(IID_IAccessible, wp, static_cast<IAccessible*>(alert));
      alert->Release();  // the result holds its own reference
      return result;
    }
    default: break;
  }
  return DefWindowProcW(hwnd, message, wp, lp);
}
