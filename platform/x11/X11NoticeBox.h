#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/x11/X11Headers.h"
#include "platform/x11/X11Image.h"
#include "ui/Notice.h"

struct X11State;
class ErrorBoxView;

// The program's own notice box, where the desktop shows no notifications: a small window in the
// screen's top right corner, not modal, that takes no focus from anyone. It holds one notice at a
// time: a newer one replaces its text. It closes on its OK button, the window manager's close, or
// when its notice is withdrawn. Its events come through the main window's wait.
class X11NoticeBox {
 public:
  explicit X11NoticeBox(X11State& s);
  ~X11NoticeBox();
  X11NoticeBox(const X11NoticeBox&) = delete;
  X11NoticeBox& operator=(const X11NoticeBox&) = delete;

  void Show(const TNotice& notice);
  // Closes the box when it shows this key's notice.
  void Withdraw(std::string_view key);
  // True when `e` was the box's.
  bool Handle(const XEvent& e);
  Window Id() const { return FWindow; }
  // Its text as a screen reader reads it, on one line.
  const std::string& Text() const { return FText; }

  // A button beside OK was clicked: the notice shown and the button's action.
  std::function<void(const TNotice&, const std::string&)> OnAction;

  // Its text as a screen reader reads it, each time it changes; nothing once it has closed.
  std::function<void(const std::optional<std::string>&)> OnChange;

 private:
  void Paint();
  int BlockScale() const;
  bool OnOk(int x, int y) const;
  int OtherAt(int x, int y) const;  // the other button there, or -1
  void Close(bool destroyed = false);

  X11State& S;
  Window FWindow = 0;
  GC FGc = nullptr;
  std::string FKey;
  TNotice FNotice;
  std::string FText;
  std::unique_ptr<ErrorBoxView> FView;
  std::unique_ptr<X11Image> FImage;
  bool FTracking = false;  // the left button went down on OK and is still held
  int FTrackingOther = -1;  // or on this other button
};
