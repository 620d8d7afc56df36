/*
 * Acts as a window held in memory. Present copies the dirty pixels into a kept surface,
 * SetClientSize queues a Resize event that WaitEvent later hands out, and ShowError adds to a
 * list.
 */
#include "platform/headless/HeadlessBackend.h"

#include <algorithm>

bool HeadlessBackend::Create(int left, int top, int clientWidth, int clientHeight, std::string_view title) {
  FPosition = {left, top};
  FWidth = clientWidth;
  FHeight = clientHeight;
  FTitle = title;
  return true;
}

void HeadlessBackend::SetClientSize(int clientWidth, int clientHeight) {
  FWidth = clientWidth;
  FHeight = clientHeight;
  WindowEvent e;
  e.kind = WindowEvent::Kind::Resize;
  e.width = clientWidth;
  e.height = clientHeight;
  FEvents.push_back(e);
}

void HeadlessBackend::Present(const Surface& client, const Rect& dirty) {
  ++FPresentCount;
  if (client.width() != FPresented.width() || client.height() != FPresented.height()) {
    // A window keeps what it showed where it still reaches.
    Surface resized(client.width(), client.height());
    // Going from 100x50 to 80x60 keeps 80x50; the new rows hold the fresh surface's initial pixels
    // until a dirty rectangle covers them.
    const Rect keep = resized.bounds().intersected(FPresented.bounds());
    for (int y = keep.top; y < keep.bottom; ++y)
      std::copy(FPresented.row(y), FPresented.row(y) + keep.width(), resized.row(y));
    FPresented = std::move(resized);
  }
  // FPresented has the client's size by now, so one clip keeps the copy inside both surfaces.
  const Rect r = dirty.intersected(client.bounds());
  for (int y = r.top; y < r.bottom; ++y)
    std::copy(client.row(y) + r.left, client.row(y) + r.right, FPresented.row(y) + r.left);
}

// The timeout is ignored: an empty queue returns nothing at once.
std::optional<WindowEvent> HeadlessBackend::WaitEvent(int) {
  if (FEvents.empty()) return std::nullopt;
  const WindowEvent e = FEvents.front();
  FEvents.pop_front();
  return e;
}

void HeadlessBackend::ShowError(std::string_view title, std::string_view message) {
  FErrors.push_back({std::string(title), std::string(message)});
}
