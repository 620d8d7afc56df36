#pragma once
#include <deque>
#include <string>
#include <vector>

#include "ui/WindowBackend.h"

// A window with no display, for tests and tools: it keeps what was presented, hands out the
// events that were pushed, and records error boxes and notices instead of showing them.
class HeadlessBackend final : public WindowBackend {
 public:
  struct ShownError {
    std::string title;
    std::string message;
  };

  bool Create(int left, int top, int clientWidth, int clientHeight, std::string_view title) override;
  void Show() override { FShown = true; }
  // Granted at once: records the size and queues its Resize event.
  void SetClientSize(int clientWidth, int clientHeight) override;
  // Copies the part dirty of the client into Presented(), which follows the client's size.
  void Present(const Surface& client, const Rect& dirty) override;
  // The oldest pushed event, or nothing at once: a headless window never waits.
  std::optional<WindowEvent> WaitEvent(int timeoutMs) override;
  void ShowError(std::string_view title, std::string_view message) override;
  void Notify(const TNotice& notice) override { FNotices.push_back(notice); }
  void Withdraw(std::string_view key) override { FWithdrawn.emplace_back(key); }

  void Push(const WindowEvent& event) { FEvents.push_back(event); }
  // The scale the form is to draw at (120ths, DrawScale): whatever the picture wants, without a
  // screen; set before the form's window is made, or push a Resize after.
  void SetDrawScale(int n) { FDrawScale = n; }
  int DrawScale() const override { return FDrawScale; }

  Point Position() const { return FPosition; }
  int ClientWidth() const { return FWidth; }
  int ClientHeight() const { return FHeight; }
  const std::string& Title() const { return FTitle; }
  bool Shown() const { return FShown; }
  const Surface& Presented() const { return FPresented; }
  int PresentCount() const { return FPresentCount; }
  const std::vector<ShownError>& Errors() const { return FErrors; }
  const std::vector<TNotice>& Notices() const { return FNotices; }
  const std::vector<std::string>& Withdrawn() const { return FWithdrawn; }

 private:
  Point FPosition;
  int FWidth = 0;
  int FHeight = 0;
  std::string FTitle;
  bool FShown = false;
  int FDrawScale = kScaleUnit;
  Surface FPresented;
  int FPresentCount = 0;
  std::deque<WindowEvent> FEvents;
  std::vector<ShownError> FErrors;
  std::vector<TNotice> FNotices;
  std::vector<std::string> FWithdrawn;
};
