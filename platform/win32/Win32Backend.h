#pragma once
#include <memory>

#include "ui/WindowBackend.h"

struct Win32State;

// The main window on plain Win32. The system draws the frame; the program counts the design frame,
// so that Width and Height mean what they mean on X11, and the real window is sized from the
// client area. The backend keeps a copy of what it was last given to show, and repaints from it
// whenever the system asks, inside the system's own modal loops too. On a dense monitor the window
// is shown at the scale of the monitor's dpi (dpi x 120 / 96, gfx/ScaleRule.h), following it from
// monitor to monitor; sizes and positions in the interface stay in the program's own pixels.
class Win32Backend final : public WindowBackend {
 public:
  Win32Backend();
  ~Win32Backend() override;
  Win32Backend(const Win32Backend&) = delete;
  Win32Backend& operator=(const Win32Backend&) = delete;

  bool Create(int left, int top, int clientWidth, int clientHeight, std::string_view title) override;
  void Show() override;
  void SetClientSize(int clientWidth, int clientHeight) override;
  void Present(const Surface& client, const Rect& dirty) override;
  std::optional<WindowEvent> WaitEvent(int timeoutMs) override;
  // The system's message box, owned by the main window.
  void ShowError(std::string_view title, std::string_view message) override;
  FrameExtents Frame() const override { return {}; }
  // MSAA clients are served this form's tree once one asks the window for it.
  void SetAccessibleRoot(TForm* form) override;
  // A warning goes to the notification area, where the system has one, a note and every notice the
  // notification area does not take to the program's notice box. A withdrawn notice's icon goes
  // with the last warning that stands, and the notice box closes if it shows that notice.
  void Notify(const TNotice& notice) override;
  void Withdraw(std::string_view key) override;

  // The window's HWND, for tests that address it from outside; null before Create.
  void* Handle() const;
  // The scale the window is shown at, in 120ths; known once made.
  int Scale() const;
  int DrawScale() const override;
  // Whether the program's icon is in the notification area; the notice box's HWND while it shows.
  bool NotifyAreaShown() const;
  void* NoticeBoxHandle() const;

 private:
  std::unique_ptr<Win32State> S;
};
