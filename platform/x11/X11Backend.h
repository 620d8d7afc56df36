#pragma once
#include <memory>
#include <string>

#include "gfx/Rect.h"
#include "ui/WindowBackend.h"

struct X11State;

// The main window on an X server, through Xlib. The window manager draws the frame; the
// program counts the design frame, so that outer sizes are the same under every window manager.
// On a dense screen the window is shown at a scale (gfx/ScaleRule.h): E(w) x E(h) of the screen's
// pixels, enlarged in blocks at a whole scale and drawn at the screen's pixels at any other, while
// sizes, positions and parts in the interface stay in the program's own pixels.
class X11Backend final : public WindowBackend {
 public:
  struct Options {
    std::string display;       // empty: $DISPLAY
    bool sharedMemory = true;  // present through MIT-SHM where the server allows it
    int scale = 0;             // in 120ths, 120..480; 0: as the desktop asks (ChooseScale)
    bool serverScales = true;  // at a scale, let the server enlarge through RENDER where it has it
  };

  X11Backend();
  explicit X11Backend(Options options);
  ~X11Backend() override;
  X11Backend(const X11Backend&) = delete;
  X11Backend& operator=(const X11Backend&) = delete;

  // Opens the display if not done yet; on failure Error() says why.
  bool Connect();
  bool Create(int left, int top, int clientWidth, int clientHeight, std::string_view title) override;
  void Show() override;
  void SetClientSize(int clientWidth, int clientHeight) override;
  void Present(const Surface& client, const Rect& dirty) override;
  std::optional<WindowEvent> WaitEvent(int timeoutMs) override;
  void ShowError(std::string_view title, std::string_view message) override;
  FrameExtents Frame() const override { return {}; }
  void SetAccessibleRoot(TForm* form) override;
  void Notify(const TNotice& notice) override;
  void Withdraw(std::string_view key) override;

  // Why Create failed, e.g. "cannot open display :5"; empty after it succeeded.
  const std::string& Error() const;
  // The frame's top-left on the screen as last reported (the client's place less the frame
  // that the window manager says it added).
  Point Position() const;
  // The X window id, for tools that address the window from outside; 0 before Create.
  unsigned long WindowId() const;
  // True once a present went through a shared-memory segment.
  bool SharedMemory() const;
  // True while the picture shown is one the server enlarged: the first at a scale, where it can.
  bool ServerScales() const;
  // The scale the window is shown at, in 120ths; known once connected.
  int Scale() const;
  int DrawScale() const override;
  // The notice box's X window id while it is up; 0 otherwise.
  unsigned long NoticeBoxId() const;

 private:
  void ShowNoticeBox(const TNotice& notice);

  std::unique_ptr<X11State> S;
};
