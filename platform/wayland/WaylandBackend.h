#pragma once
#include <memory>
#include <string>

#include "ui/WindowBackend.h"

struct WaylandState;

// The main window on a Wayland compositor: an xdg-shell toplevel drawn into two shared-memory
// buffers used in turn. The size is in the compositor's logical pixels, which are the program's
// own; at a scale (the compositor's fractional scale, else its outputs') the buffer holds
// E(w) x E(h) of the screen's pixels and a viewport shows it at the logical size. The frame is
// the compositor's where it offers to draw one.
class WaylandBackend final : public WindowBackend {
 public:
  WaylandBackend();
  ~WaylandBackend() override;
  WaylandBackend(const WaylandBackend&) = delete;
  WaylandBackend& operator=(const WaylandBackend&) = delete;

  // Connects to $WAYLAND_DISPLAY and finds the globals it needs; on failure Error() says why.
  bool Connect();
  bool Create(int left, int top, int clientWidth, int clientHeight, std::string_view title) override;
  void Show() override;
  void SetClientSize(int clientWidth, int clientHeight) override;
  void Present(const Surface& client, const Rect& dirty) override;
  int DrawScale() const override;
  std::optional<WindowEvent> WaitEvent(int timeoutMs) override;
  void ShowError(std::string_view title, std::string_view message) override;
  void SetAccessibleRoot(TForm* form) override;
  void Notify(const TNotice& notice) override;
  void Withdraw(std::string_view key) override;

  const std::string& Error() const;
  // The scale the window is shown at, in 120ths.
  int Scale() const;

 private:
  std::unique_ptr<WaylandState> S;
};
