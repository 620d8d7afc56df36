#include "controls/TVelmarGradientFill.h"

TVelmarGradientFill::TVelmarGradientFill(TComponent* owner) : TGraphicControl(owner) {
  SetAlign(alClient);
  SetAccExposed(false);
  BuildPalette();
}

void TVelmarGradientFill::SetColorStart(TColor color) {
  FColorStart = color;
  BuildPalette();
  PaintNow();
}

void TVelmarGradientFill::SetColorEnd(TColor color) {
  FColorEnd = color;
  BuildPalette();
  PaintNow();
}

void TVelmarGradientFill::SetFillDirection(TVelmarFillDirection direction) {
  FFillDirection = direction;
  BuildPalette();
  PaintNow();
}

void TVelmarGradientFill::SetColors(int colors) {
  if (colors < 1 || colors > 255) return;
  FColors = colors;
  BuildPalette();
  Invalidate();
}

// The running values accumulate the step rather than being computed as first - i * step, so an
// entry whose exact value is whole can fall just below it and truncate to one less.
void TVelmarGradientFill::BuildPalette() {
  const TColor start = ColorToRGB(FColorStart);
  const TColor end = ColorToRGB(FColorEnd);
  const bool startFirst =
      FFillDirection == fdBottomToTop || FFillDirection == fdOutToIn || FFillDirection == fdRightToLeft;
  const TColor from = startFirst ? start : end;
  const TColor to = startFirst ? end : start;
  const int first[3] = {GetRValue(from), GetGValue(from), GetBValue(from)};
  const int last[3] = {GetRValue(to), GetGValue(to), GetBValue(to)};

  double step[3];
  double run[3];
  for (int c = 0; c < 3; ++c) {
    step[c] = double(first[c] - last[c]) / double(FColors);
    run[c] = first[c];
  }
  FPalette[0] = RGB(first[0], first[1], first[2]);
  for (int i = 1; i < FColors; ++i) {
    for (int c = 0; c < 3; ++c) run[c] -= step[c];
    FPalette[std::size_t(i)] = RGB(int(run[0]), int(run[1]), int(run[2]));
  }
  FPalette[std::size_t(FColors)] = RGB(last[0], last[1], last[2]);
}

// Band i starts where band i - 1 was meant to: p follows the index just drawn, so bands 0 and 1
// coincide. The step is single precision and the positions truncate.
void TVelmarGradientFill::Paint(TCanvas& canvas) {
  const int w = ClientWidth();
  const int h = ClientHeight();
  const bool across = FFillDirection == fdLeftToRight || FFillDirection == fdRightToLeft;
  const bool outIn = FFillDirection == fdOutToIn || FFillDirection == fdInToOut;
  const int extent = across ? w : outIn ? h / 2 : h;
  const float s = float(extent) / float(FColors);
  const int t = int(s) + 1;
  // The bands are no frame: at a scale each lands on E() of its design edges.
  canvas.SetFrameBox({});
  canvas.Brush.Style = bsSolid;  // as setting a brush colour does on the platform
  int p = 0;
  for (int i = 0; i <= FColors; ++i) {
    canvas.Brush.Color = FPalette[std::size_t(i)];
    if (across) {
      canvas.FillRect({p, 0, p + t, h});
    } else {
      canvas.FillRect({0, p, w, p + t});
      if (outIn) canvas.FillRect({0, p - t, w, h - p});
    }
    p = int(double(i) * double(s));
  }
}
