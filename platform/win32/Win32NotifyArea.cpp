/*
 * Keeps one notification icon in step with the list of standing notices. Show moves its notice to
 * the end of FStanding before it calls Data, because Data takes the tip from the last entry. The
 * icon is then added or modified, and FShown records whether the shell is believed to have it.
 * Withdraw falls back to the notice before, or removes the icon with the last one; Restore adds it
 * anew after the shell has lost it.
 */
#include "platform/win32/Win32NotifyArea.h"

#include <algorithm>

#include "platform/win32/Win32Utf8.h"

namespace {

constexpr UINT kIconId = 1;

// Whether the user can see the notification area. Wine without a virtual desktop still takes the
// icon where no system tray of the X desktop does: into a notification area of its own that it
// keeps hidden, off the screen.
bool AreaOnScreen() {
  // An icon docked in the X desktop's tray is a window of Wine's own.
  if (FindWindowW(L"__winex11_tray_icon", nullptr)) return true;
  HWND tray = FindWindowW(L"Shell_TrayWnd", nullptr);
  RECT place{}, overlap{};
  // The virtual screen spans all monitors and may start below zero: with a 1920 wide monitor left
  // of the primary, its left edge is -1920.
  const RECT screen{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                    GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                    GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  return tray && IsWindowVisible(tray) && GetWindowRect(tray, &place) && IntersectRect(&overlap, &place, &screen);
}

void CopyUtf8(std::string_view text, wchar_t* field, std::size_t size) { CopyToField(WideFromUtf8(text), field, size); }

}  // namespace

Win32NotifyArea::Win32NotifyArea(HWND owner, UINT callbackMessage) : FOwner(owner), FMessage(callbackMessage) {
  // Loaded without LR_SHARED, so the destructor has to destroy it.
  FIcon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                        GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
}

Win32NotifyArea::~Win32NotifyArea() {
  if (FShown) {
    NOTIFYICONDATAW data = Data(0);
    Shell_NotifyIconW(NIM_DELETE, &data);
  }
  if (FIcon) DestroyIcon(FIcon);
}

// Fills the fields whatever `flags` says; the shell reads the optional ones only where their flag
// is set. The window and kIconId identify the icon, so Data(0) is enough for a delete.
NOTIFYICONDATAW Win32NotifyArea::Data(UINT flags) const {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = FOwner;
  data.uID = kIconId;
  data.uFlags = flags;
  data.uCallbackMessage = FMessage;
  // The fallback is a shared system icon that must not be destroyed, so it is not stored in FIcon.
  data.hIcon = FIcon ? FIcon : LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  if (!FStanding.empty()) {
    const TNotice& latest = FStanding.back();
    CopyUtf8(latest.title + "\n" + latest.text, data.szTip, std::size(data.szTip));
  }
  return data;
}

bool Win32NotifyArea::Add(UINT flags, const TNotice* notice) {
  // Under version 4 the standard tip shows only with NIF_SHOWTIP.
  NOTIFYICONDATAW data = Data(NIF_ICON | NIF_TIP | NIF_SHOWTIP | NIF_MESSAGE | flags);
  if (notice) {
    CopyUtf8(notice->title, data.szInfoTitle, std::size(data.szInfoTitle));
    CopyUtf8(notice->text, data.szInfo, std::size(data.szInfo));
    data.dwInfoFlags = NIIF_WARNING | NIIF_RESPECT_QUIET_TIME;
  }
  if (!Shell_NotifyIconW(NIM_ADD, &data)) return false;
  // Asked after adding, since a docked icon's window can be found only once the icon is there.
  if (!AreaOnScreen()) {
    Shell_NotifyIconW(NIM_DELETE, &data);
    return false;
  }
  FShown = true;
  // Version 4 tells a click as NIN_SELECT; a system without it goes on telling the mouse messages.
  data.uVersion = NOTIFYICON_VERSION_4;
  // The version belongs to the added icon, so it is set after each NIM_ADD.
  Shell_NotifyIconW(NIM_SETVERSION, &data);
  return true;
}

bool Win32NotifyArea::Show(const TNotice& notice) {
  const auto same = [&](const TNotice& n) { return n.key == notice.key; };
  // Keeps each key once and the newest last: with a and b standing, a new notice for a leaves b,
  // a.
  FStanding.erase(std::remove_if(FStanding.begin(), FStanding.end(), same), FStanding.end());
  FStanding.push_back(notice);
  if (!FShown) {
    if (Add(NIF_INFO, &notice)) return true;
    // Untold, the notice must not stand, or Latest would return it.
    FStanding.pop_back();
    return false;
  }
  NOTIFYICONDATAW data = Data(NIF_TIP | NIF_SHOWTIP | NIF_INFO);
  CopyUtf8(notice.title, data.szInfoTitle, std::size(data.szInfoTitle));
  CopyUtf8(notice.text, data.szInfo, std::size(data.szInfo));
  data.dwInfoFlags = NIIF_WARNING | NIIF_RESPECT_QUIET_TIME;
  if (Shell_NotifyIconW(NIM_MODIFY, &data)) return true;
  // The icon went with the shell that showed it.
  FShown = false;
  if (Add(NIF_INFO, &notice)) return true;
  FStanding.pop_back();
  return false;
}

void Win32NotifyArea::Withdraw(std::string_view key) {
  const auto same = [&](const TNotice& n) { return n.key == key; };
  const auto gone = std::remove_if(FStanding.begin(), FStanding.end(), same);
  if (gone == FStanding.end()) return;
  FStanding.erase(gone, FStanding.end());
  if (!FShown) return;
  if (FStanding.empty()) {
    NOTIFYICONDATAW data = Data(0);
    Shell_NotifyIconW(NIM_DELETE, &data);
    FShown = false;
    return;
  }
  // Without NIF_INFO the tip changes but no message pops up again.
  NOTIFYICONDATAW data = Data(NIF_TIP | NIF_SHOWTIP);
  Shell_NotifyIconW(NIM_MODIFY, &data);
}

void Win32NotifyArea::Restore() {
  if (FStanding.empty()) return;
  // The new shell does not know the icon. If adding fails, FShown stays false and the next Show
  // tries again.
  FShown = false;
  Add(0, nullptr);
}

bool Win32NotifyArea::IsActivation(LPARAM lparam) {
  // Version 4 puts the icon's id in the high word: 0x00010202 is WM_LBUTTONUP (0x0202) for icon 1.
  const UINT event = LOWORD(lparam);
  return event == WM_LBUTTONUP || event == NIN_SELECT || event == NIN_KEYSELECT;
}

bool Win32NotifyArea::IsMessageClick(LPARAM lparam) { return LOWORD(lparam) == NIN_BALLOONUSERCLICK; }
