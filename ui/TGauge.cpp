/*
 * Holds a progress value between two limits and draws it as a two-part bar with a percentage. The
 * setters keep minimum <= progress <= maximum and note a value change before touching the fields,
 * so the old value can still be read. PercentDone feeds both the text and the fill width, so the
 * two agree.
 */
#include "ui/TGauge.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "ui/Frames.h"

TGauge::TGauge(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 100, 100); }

void TGauge::SetMinValue(std::int64_t value) {
  if (value == FMinValue) return;
  // Checked before anything is noted or stored, so a refused write leaves the gauge as it was.
  if (value > FMaxValue)
    throw EInvalidOperation("The gauge's minimum " + std::to_string(value) + " cannot lie above its maximum " +
                            std::to_string(FMaxValue));
  AccNotify(TAccChange::acValue);
  FMinValue = value;
  FProgress = std::max(FProgress, value);
  Invalidate();
}

void TGauge::SetMaxValue(std::int64_t value) {
  if (value == FMaxValue) return;
  if (value < FMinValue)
    throw EInvalidOperation("The gauge's maximum " + std::to_string(value) + " cannot lie below its minimum " +
                            std::to_string(FMinValue));
  AccNotify(TAccChange::acValue);
  FMaxValue = value;
  FProgress = std::min(FProgress, value);
  Invalidate();
}

void TGauge::SetProgress(std::int64_t value) {
  // Clamping comes before the comparison, so writing 150 to a gauge already at its maximum of 100
  // does nothing.
  value = std::clamp(value, FMinValue, FMaxValue);
  if (value == FProgress) return;
  AccNotify(TAccChange::acValue);
  FProgress = value;
  Invalidate();
}

int TGauge::PercentDone() const {
  if (FMaxValue == FMinValue) return 0;
  // Progress 2 of 0..3 gives 66. Working in double keeps the multiplication by 100 from
  // overflowing 64 bits.
  return int(std::trunc(100.0 * double(FProgress - FMinValue) / double(FMaxValue - FMinValue)));
}

void TGauge::SetForeColor(TColor value) {
  FForeColor = value;
  Invalidate();
}

void TGauge::SetBackColor(TColor value) {
  FBackColor = value;
  Invalidate();
}

void TGauge::SetShowText(bool value) {
  FShowText = value;
  Invalidate();
}

void TGauge::SetBorderStyle(TBorderStyle value) {
  FBorderStyle = value;
  Invalidate();
}

Rect TGauge::BarArea() const {
  const Rect all = ClientRect();
  if (FBorderStyle == bsNone) return all;
  // The lower bound of 1 gives an empty bar, not an inverted one, when the control is under two
  // pixels wide or high.
  return {1, 1, std::max(1, all.right - 1), std::max(1, all.bottom - 1)};
}

// The bar moves in whole percents: 33 percent of 98 columns fills 32.
int TGauge::FillWidth() const { return PercentDone() * BarArea().width() / 100; }

void TGauge::Paint(TCanvas& canvas) {
  if (FBorderStyle == bsSingle) DrawEdge(canvas, ClientRect(), TEdge::Flat);
  const Rect area = BarArea();
  const Rect filled{area.left, area.top, area.left + FillWidth(), area.bottom};
  const Rect empty{filled.right, area.top, area.right, area.bottom};
  canvas.Brush.Color = FForeColor;
  canvas.FillRect(filled);
  canvas.Brush.Color = FBackColor;
  canvas.FillRect(empty);
  if (!FShowText) return;

  char text[16];
  std::snprintf(text, sizeof text, "%d%%", PercentDone());
  canvas.Font.Assign(Font());
  canvas.Brush.Style = bsClear;
  const int x = (area.width() + 1 - canvas.TextWidth(text)) / 2;
  const int y = (area.height() + 1 - canvas.TextHeight(text)) / 2;
  // The same text twice, each copy clipped to one part, so it reads in both.
  for (const auto& [part, color] : {std::pair{filled, FBackColor}, std::pair{empty, Font().Color()}}) {
    const ScopedClip clip(canvas, part);
    canvas.Font.SetColor(color);
    canvas.TextOut(x, y, text);
  }
}
