/*
 * Draws a range and a position as a row of blocks inside a sunken edge. The setters keep FMin <=
 * FPosition <= FMax, and Paint relies on that: FillEnd turns the position into an x coordinate,
 * and Paint repeats blocks up to it.
 */
#include "ui/TProgressBar.h"

#include <algorithm>

#include "ui/Frames.h"

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 150, 16);
  SetColor(clBtnFace);
}

// The bound being set wins and drags the other along: a minimum of 120 over a maximum of 100 makes
// both 120. That also keeps the clamp valid, since std::clamp needs its low bound not above its
// high one.
void TProgressBar::SetMin(int value) {
  AccNotify(TAccChange::acValue);
  FMin = value;
  FMax = std::max(FMax, value);
  FPosition = std::clamp(FPosition, FMin, FMax);
  Invalidate();
}

void TProgressBar::SetMax(int value) {
  AccNotify(TAccChange::acValue);
  FMax = value;
  FMin = std::min(FMin, value);
  FPosition = std::clamp(FPosition, FMin, FMax);
  Invalidate();
}

void TProgressBar::SetPosition(int value) {
  value = std::clamp(value, FMin, FMax);
  if (value == FPosition) return;
  AccNotify(TAccChange::acValue);
  FPosition = value;
  Invalidate();
}

Rect TProgressBar::ClientArea() const {
  const int b = EdgeWidth(TEdge::LoweredOuter);
  return {b, b, std::max(b, Width() - b), std::max(b, Height() - b)};
}

Rect TProgressBar::BlockArea() const {
  const Rect c = ClientRect();
  return {1, 1, std::max(1, c.right - 1), std::max(1, c.bottom - 1)};
}

int TProgressBar::BlockWidth() const { return std::max(1, ClientHeight() * 2 / 3); }

int TProgressBar::FillEnd() const {
  const Rect area = BlockArea();
  // An empty range would divide by zero below, so it shows no blocks.
  if (FMax <= FMin) return area.left;
  const long long share = (long long)(FPosition - FMin) * area.width() / (FMax - FMin);
  // Rounded up to whole blocks, as the classic control shows them.
  const int period = BlockWidth() + BlockGap;
  // With a client height of 14 a block is 9 wide and the period 11, so a share of 50 gives (50 +
  // 10) / 11 = 5 blocks, ending at 1 + 55 = 56.
  const long long blocks = (share + period - 1) / period;
  return int(std::min<long long>(area.left + blocks * period, area.right));
}

void TProgressBar::PaintNonClient(TCanvas& canvas) {
  DrawEdge(canvas, {0, 0, Width(), Height()}, TEdge::LoweredOuter);
}

void TProgressBar::Paint(TCanvas& canvas) {
  canvas.Brush.Color = Color();
  canvas.FillRect(ClientRect());
  const Rect area = BlockArea();
  const int end = FillEnd();
  canvas.Brush.Color = clHighlight;
  for (int x = area.left; x < end; x += BlockWidth() + BlockGap)
    canvas.FillRect({x, area.top, std::min(x + BlockWidth(), end), area.bottom});
}
