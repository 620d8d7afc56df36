/*
 * Draws a decorative line frame, kept out of the accessible tree, whose raised style is the
 * lowered one with its two colours swapped.
 */
#include "ui/TBevel.h"

#include <utility>

#include "ui/Frames.h"

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(0, 0, 50, 50);
  SetAccExposed(false);
}

void TBevel::SetShape(TBevelShape value) {
  FShape = value;
  Invalidate();
}

void TBevel::SetStyle(TBevelStyle value) {
  FStyle = value;
  Invalidate();
}

void TBevel::Paint(TCanvas& canvas) {
  TColor c1 = clBtnShadow, c2 = clBtnHighlight;
  if (FStyle == bsRaised) std::swap(c1, c2);
  const Rect all = ClientRect();
  switch (FShape) {
    case bsBox:
      BevelRect(canvas, all, c1, c2);
      break;
    case bsFrame:  // an etched line: two boxes one pixel apart
      BevelRect(canvas, {all.left + 1, all.top + 1, all.right, all.bottom}, c2, c2);
      // Drawn second, so c1 wins where the boxes cross; each box is one pixel smaller than the
      // control to leave room for the shift.
      BevelRect(canvas, {all.left, all.top, all.right - 1, all.bottom - 1}, c1, c1);
      break;
  }
}
