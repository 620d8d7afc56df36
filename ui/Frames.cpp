/*
 * Draws classic raised, sunken and flat borders, button faces and scroll arrows from a few shared
 * steps. DrawEdge() picks the colours for an edge and has Frame3D() draw it ring by ring, each
 * ring starting from the rectangle the last one left. DrawButtonFace() fills what remains, so
 * callers place their content in the rectangle they get back.
 */
#include "ui/Frames.h"

// At a scale each frame's lines lie LineWidth() apart from its own snapped edges.
Rect Frame3D(TCanvas& canvas, Rect r, TColor topLeft, TColor bottomRight, int width) {
  const ScopedFrameBox box(canvas, r);
  for (int i = 0; i < width && !r.empty(); ++i) {
    const int right = r.right - 1, bottom = r.bottom - 1;
    canvas.Pen.Color = topLeft;
    canvas.MoveTo(r.left, bottom);
    canvas.LineTo(r.left, r.top);
    canvas.LineTo(right, r.top);
    canvas.Pen.Color = bottomRight;
    canvas.LineTo(right, bottom);
    // A line stops short of its end point, so aiming one pixel past the left side repaints the
    // bottom-left pixel in the second colour.
    canvas.LineTo(r.left - 1, bottom);
    r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  }
  return r;
}

// Must agree with the number of rings DrawEdge() draws, as it gives the same inset without
// drawing.
int EdgeWidth(TEdge edge) {
  switch (edge) {
    case TEdge::Sunken:
    case TEdge::Raised: return 2;
    case TEdge::RaisedOuter:
    case TEdge::LoweredOuter:
    case TEdge::Pushed:
    case TEdge::Flat: return 1;
  }
  return 0;
}

Rect DrawEdge(TCanvas& canvas, Rect r, TEdge edge) {
  switch (edge) {
    case TEdge::RaisedOuter: return Frame3D(canvas, r, clBtnHighlight, clBtnShadow, 1);
    case TEdge::LoweredOuter: return Frame3D(canvas, r, clBtnShadow, clBtnHighlight, 1);
    case TEdge::Sunken:
      r = Frame3D(canvas, r, clBtnShadow, clBtnHighlight, 1);
      return Frame3D(canvas, r, cl3DDkShadow, cl3DLight, 1);
    case TEdge::Raised:
      r = Frame3D(canvas, r, cl3DLight, cl3DDkShadow, 1);
      return Frame3D(canvas, r, clBtnHighlight, clBtnShadow, 1);
    case TEdge::Pushed: return Frame3D(canvas, r, clBtnShadow, clBtnShadow, 1);
    case TEdge::Flat: return Frame3D(canvas, r, clBlack, clBlack, 1);
  }
  return r;
}

void BevelRect(TCanvas& canvas, Rect r, TColor topLeft, TColor bottomRight) {
  const ScopedFrameBox box(canvas, r);
  const int right = r.right - 1, bottom = r.bottom - 1;
  canvas.Pen.Color = topLeft;
  canvas.MoveTo(r.left, bottom);
  canvas.LineTo(r.left, r.top);
  canvas.LineTo(right, r.top);
  canvas.Pen.Color = bottomRight;
  canvas.LineTo(right, bottom);
  canvas.LineTo(r.left, bottom);
}

// The pushed edge is one pixel thinner, so the inside grows when down: a 20 x 20 button leaves 16
// x 16 raised and 18 x 18 pushed.
Rect DrawButtonFace(TCanvas& canvas, const Rect& r, bool down) {
  const ScopedFrameBox box(canvas, r);
  const Rect inside = DrawEdge(canvas, r, down ? TEdge::Pushed : TEdge::Raised);
  canvas.Brush.Color = clBtnFace;
  canvas.FillRect(inside);
  return inside;
}

namespace {

void Triangle(TCanvas& canvas, const Rect& r, TArrow arrow, TColor color) {
  canvas.Brush.Color = color;
  const bool vertical = arrow == TArrow::Up || arrow == TArrow::Down;
  // In a 16 x 16 box an Up arrow is centred on column 7 and fills rows 6 to 9, with widths 1, 3, 5
  // and 7.
  const int across = vertical ? r.left + (r.width() - 1) / 2 : r.top + (r.height() - 1) / 2;
  const int along = vertical ? r.top + (r.height() - 4) / 2 : r.left + (r.width() - 4) / 2;
  for (int i = 0; i < 4; ++i) {
    const bool tipFirst = arrow == TArrow::Up || arrow == TArrow::Left;
    const int half = tipFirst ? i : 3 - i;
    const int at = along + i;
    canvas.FillRect(vertical ? Rect{across - half, at, across + half + 1, at + 1}
                             : Rect{at, across - half, at + 1, across + half + 1});
  }
}

}  // namespace

void DrawArrow(TCanvas& canvas, const Rect& r, TArrow arrow, bool enabled) {
  // The highlight goes first, so that the shadow copy covers it where the two overlap.
  if (!enabled) Triangle(canvas, r.translated(1, 1), arrow, clBtnHighlight);
  Triangle(canvas, r, arrow, enabled ? clBtnText : clBtnShadow);
}
