/*
 * Draws a container in layers from the outside in: the border, the outer bevel, the inner bevel,
 * then the face and the caption. The border lies outside the client area, so changing it also
 * realigns the children, while the bevels are painted inside the client area and changing them
 * only repaints.
 */
#include "ui/TPanel.h"

#include <algorithm>

#include "ui/Frames.h"

namespace {

// Returns the rectangle left inside the ring, so the next bevel nests in it. bvSpace takes up its
// width in the face colour, while bvNone takes none.
Rect Bevel(TCanvas& canvas, Rect r, TBevelCut cut, int width, TColor face) {
  switch (cut) {
    case bvNone: return r;
    case bvLowered: return Frame3D(canvas, r, clBtnShadow, clBtnHighlight, width);
    case bvRaised: return Frame3D(canvas, r, clBtnHighlight, clBtnShadow, width);
    case bvSpace: return Frame3D(canvas, r, face, face, width);
  }
  return r;
}

}  // namespace

TPanel::TPanel(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 185, 41);
  SetColor(clBtnFace);
  // Most panels only lay others out or draw; one that stands for something is exposed by its form.
  SetAccExposed(false);
}

void TPanel::SetBevelOuter(TBevelCut value) {
  FBevelOuter = value;
  Invalidate();
}

void TPanel::SetBevelInner(TBevelCut value) {
  FBevelInner = value;
  Invalidate();
}

void TPanel::SetBevelWidth(int value) {
  // Writing 0 or a negative width stores 1; a bevel is left out through bvNone instead.
  FBevelWidth = std::max(1, value);
  Invalidate();
}

void TPanel::SetBorderStyle(TBorderStyle value) {
  if (value == FBorderStyle) return;
  FBorderStyle = value;
  BorderChanged();
}

void TPanel::SetCtl3D(bool value) {
  if (value == FCtl3D) return;
  FCtl3D = value;
  BorderChanged();
}

void TPanel::SetAlignment(TAlignment value) {
  FAlignment = value;
  Invalidate();
}

void TPanel::BorderChanged() {
  Invalidate();
  // ClientArea depends on the border style and on Ctl3D, so aligned children need placing again.
  Realign(nullptr);
}

Rect TPanel::ClientArea() const {
  const Rect all{0, 0, Width(), Height()};
  if (FBorderStyle == bsNone) return all;
  const int b = EdgeWidth(FCtl3D ? TEdge::Sunken : TEdge::Flat);
  return {b, b, std::max(b, Width() - b), std::max(b, Height() - b)};
}

void TPanel::PaintNonClient(TCanvas& canvas) {
  if (FBorderStyle == bsSingle) DrawEdge(canvas, {0, 0, Width(), Height()}, FCtl3D ? TEdge::Sunken : TEdge::Flat);
}

void TPanel::Paint(TCanvas& canvas) {
  Rect r = ClientRect();
  r = Bevel(canvas, r, FBevelOuter, FBevelWidth, Color());
  r = Bevel(canvas, r, FBevelInner, FBevelWidth, Color());
  canvas.Brush.Color = Color();
  canvas.FillRect(r);
  if (Caption().empty()) return;
  canvas.Font.Assign(Font());
  canvas.Brush.Style = bsClear;
  const int w = canvas.TextWidth(Caption()), h = canvas.TextHeight(Caption());
  int x = r.left;
  if (FAlignment == taRightJustify) x = r.right - w;
  if (FAlignment == taCenter) x = r.left + (r.width() - w) / 2;
  const int y = (r.top + r.bottom - h) / 2;
  // Keeps a caption larger than the face from running over the bevels.
  const ScopedClip clip(canvas, r);
  canvas.TextOut(x, y, Caption());
}
