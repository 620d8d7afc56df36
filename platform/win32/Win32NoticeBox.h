#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/win32/Win32Headers.h"
#include "ui/Notice.h"

// The program's own notice box, where the notification area does not answer: a small window at the
// bottom right of the work area, above other windows, that never takes the focus from whatever the
// user works in. Its caption holds the notice's title and its close button, the client its text.
// There is at most one: a newer notice puts its text in place of the last. Screen readers find it
// as an alert named by the title and the text, and hear it as it comes (EVENT_SYSTEM_ALERT).
class Win32NoticeBox {
 public:
  Win32NoticeBox() = default;
  ~Win32NoticeBox();
  Win32NoticeBox(const Win32NoticeBox&) = delete;
  Win32NoticeBox& operator=(const Win32NoticeBox&) = delete;

  void Show(const TNotice& notice);
  // Closes the box if it shows the notice with this key: what it says no longer holds.
  void Withdraw(std::string_view key);
  void Close();
  // The box's window while it shows, else null.
  HWND Handle() const { return FWindow; }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp);
  void Place();
  void Paint();

  HWND FWindow = nullptr;
  HFONT FFont = nullptr;
  std::string FKey;
  std::wstring FBody;                                                      // what the client shows
  std::shared_ptr<std::wstring> FName = std::make_shared<std::wstring>();  // what screen readers read
  bool FCom = false;  // the box started COM on the thread, for its accessible object, and ends it
};
