#pragma once
#include <string_view>
#include <vector>

#include "platform/win32/Win32Headers.h"
#include "ui/Notice.h"

#include <shellapi.h>

// The program's icon among its resources (data/windows/quenlow.rc.in).
inline constexpr int kIconResource = 1;

// The program's icon in the notification area, there only while at least one warning stands: added
// with the first, changed by each later one, which the system shows as a notification (a balloon
// on older systems), and taken away with the last. Its tip is the latest standing warning's. The
// system tells the owner window of the icon's clicks through the callback message, with the event
// in the low word of lParam however it numbers its icons.
class Win32NotifyArea {
 public:
  Win32NotifyArea(HWND owner, UINT callbackMessage);
  ~Win32NotifyArea();  // the icon goes with it
  Win32NotifyArea(const Win32NotifyArea&) = delete;
  Win32NotifyArea& operator=(const Win32NotifyArea&) = delete;

  // Tells the notice through the icon; false when the icon cannot be added, or only to a
  // notification area that is not on the screen, and nothing was told.
  bool Show(const TNotice& notice);
  // The notice with this key no longer stands.
  void Withdraw(std::string_view key);
  // The notification area was made again (the shell restarted): the icon is added again while a
  // warning stands, without its message.
  void Restore();
  bool Shown() const { return FShown; }

  // Whether the callback message's lParam says the user clicked the icon or chose it by keyboard.
  static bool IsActivation(LPARAM lparam);
  // Whether it says the user clicked the message (the balloon) itself.
  static bool IsMessageClick(LPARAM lparam);
  // The notice whose message shows last; null when none stands.
  const TNotice* Latest() const { return FStanding.empty() ? nullptr : &FStanding.back(); }

 private:
  NOTIFYICONDATAW Data(UINT flags) const;
  bool Add(UINT flags, const TNotice* notice);

  HWND FOwner;
  UINT FMessage;
  HICON FIcon = nullptr;  // the program's own, at the small icon size; null: the system's
  bool FShown = false;
  std::vector<TNotice> FStanding;  // in the order they came; a key once
};
