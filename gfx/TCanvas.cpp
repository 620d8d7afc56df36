/*
 * Maps local design coordinates to surface pixels and paints lines, fills, pictures and text
 * there, cut to the clip. At 1x a point is only moved by the origin; at a scale its edges go
 * through EdgeX and EdgeY, which count in line widths near the frame box's sides and round by E()
 * elsewhere. Attaching keeps the clip inside the surface, which is what lets the drawing code
 * write through raw row pointers. The scope classes save the clip or the frame box and put it
 * back, so they must end before the canvas is attached anew.
 */
#include "gfx/TCanvas.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "gfx/FontEngine.h"
#include "gfx/TBitmap.h"
#include "gfx/Utf8.h"

// The clip is cut to the bounds the surface has now, so resizing the surface calls for a new
// Attach. Pen, brush, font and PenPos stay as they were.
void TCanvas::Attach(Surface* surface, Point origin, Rect clip) {
  FSurface = surface;
  FOrigin = origin;
  FClip = surface ? clip.intersected(surface->bounds()) : Rect{};
  FScale = kScaleUnit;
  FShift = {};
  FBox = FBoxDevice = {};
}

void TCanvas::Attach(Surface* surface, Point origin, Rect clip, int n, Point shift, const Rect& box) {
  if (n == kScaleUnit && shift == Point{}) {
    Attach(surface, origin, clip);
    return;
  }
  FSurface = surface;
  FOrigin = origin;
  FScale = n;
  FShift = shift;
  // The old frame box must go before SetFrameBox runs, because that maps the new box through
  // whichever box is still set.
  FBox = FBoxDevice = {};
  FClip = surface ? ToDevice(clip, n).translated(-shift.x, -shift.y).intersected(surface->bounds()) : Rect{};
  SetFrameBox(box);
}

// The frame box is copied unchanged because it is kept in the whole picture's pixels; only the
// shift differs. With other's shift at 100 and at.x 30, whole-picture column 130 becomes column 0
// here.
void TCanvas::AttachLike(Surface* surface, const TCanvas& other, Point at) {
  FSurface = surface;
  FOrigin = other.FOrigin;
  FScale = other.FScale;
  FShift = {other.FShift.x + at.x, other.FShift.y + at.y};
  FBox = other.FBox;
  FBoxDevice = other.FBoxDevice;
  FClip = surface ? surface->bounds() : Rect{};
}

void TCanvas::SetFrameBox(const Rect& r) {
  if (!Scaled() || r.empty()) {
    FBox = FBoxDevice = {};
    return;
  }
  // Taken before FBox changes, so that a box inside another one snaps to the outer box's lines.
  // Adding FShift back turns surface pixels into whole-picture ones.
  const Rect device = ToSurface(r).translated(FShift.x, FShift.y);
  FBox = r.translated(FOrigin.x, FOrigin.y);
  FBoxDevice = device;
}

ScopedFrameBox::ScopedFrameBox(TCanvas& canvas, const Rect& r)
    : FCanvas(canvas), FBox(canvas.FBox), FBoxDevice(canvas.FBoxDevice) {
  canvas.SetFrameBox(r);
}

// Puts the saved fields back directly: SetFrameBox would map the outer box through the inner one
// and could round its edges differently.
ScopedFrameBox::~ScopedFrameBox() {
  FCanvas.FBox = FBox;
  FCanvas.FBoxDevice = FBoxDevice;
}

// Near a side of the frame box an edge is counted in line widths from that side; elsewhere it is
// E(a). At 180, with a box from 0 to 10 on device 0 to 15, edge 1 gives 0 + 1 * 1 = 1, where E(1)
// would be 2. In a box too narrow for both depths the nearer side decides, the low one on a tie.
int TCanvas::Edge(int a, int lo, int hi, int deviceLo, int deviceHi) const {
  if (lo < hi && a >= lo && a <= hi) {
    const int t = LineWidth(FScale);
    if (a - lo <= kFrameDepth && a - lo <= hi - a) return deviceLo + (a - lo) * t;
    if (hi - a <= kFrameDepth) return deviceHi - (hi - a) * t;
  }
  return ToDevice(a, FScale);
}

Rect TCanvas::ClipRect() const {
  if (!Scaled()) return FClip.translated(-FOrigin.x, -FOrigin.y);
  if (FClip.empty()) return {};
  // FShift goes back on first, as ToDesign works on whole-picture pixels. A partly covered design
  // pixel counts: at 180, device column 1 alone gives design column 0.
  return ToDesign(FClip.translated(FShift.x, FShift.y), FScale).translated(-FOrigin.x, -FOrigin.y);
}

void TCanvas::IntersectClip(const Rect& r) {
  FClip = FClip.intersected(ToSurface(r));
}

// Within the frame box a line in the box's far half is drawn against its far edge, so that the
// bottom and right lines of a frame lie inward too.
void TCanvas::LineSpan(int a, bool vertical, int& from, int& to) const {
  const int t = LineWidth(FScale);
  const int lo = vertical ? FBox.left : FBox.top, hi = vertical ? FBox.right : FBox.bottom;
  const int local = a - (vertical ? FOrigin.x : FOrigin.y);
  const auto edge = [&](int v) { return vertical ? EdgeX(v) : EdgeY(v); };
  // Doubling avoids halving an odd size. At 180 in a box from 0 to 10 on device 0 to 15, row 9
  // ends at edge(10) = 15 and covers device row 14, while row 1 starts at edge(1) = 1 and covers
  // row 1.
  if (lo < hi && 2 * (a - lo) >= hi - lo) {
    to = edge(local + 1);
    from = to - t;
  } else {
    from = edge(local);
    to = from + t;
  }
}

void TCanvas::ScaledLine(Point from, Point to) {
  const Pixel p = ToPixel(Pen.Color);
  if (from.y == to.y) {
    // Design columns from.x..to.x-1, or to.x+1..from.x going left.
    const int x0 = to.x >= from.x ? from.x : to.x + 1, x1 = to.x >= from.x ? to.x : from.x + 1;
    int top = 0, bottom = 0;
    LineSpan(FOrigin.y + from.y, false, top, bottom);
    FSurface->Fill(Rect{EdgeX(x0), top, EdgeX(x1), bottom}.intersected(FClip), p);
    return;
  }
  if (from.x == to.x) {
    const int y0 = to.y >= from.y ? from.y : to.y + 1, y1 = to.y >= from.y ? to.y : from.y + 1;
    int left = 0, right = 0;
    LineSpan(FOrigin.x + from.x, true, left, right);
    FSurface->Fill(Rect{left, EdgeY(y0), right, EdgeY(y1)}.intersected(FClip), p);
    return;
  }
  // A slanted line: its design pixels, each as the block it maps to.
  const int dx = std::abs(to.x - from.x), sx = from.x < to.x ? 1 : -1;
  const int dy = -std::abs(to.y - from.y), sy = from.y < to.y ? 1 : -1;
  int err = dx + dy;
  // Walks in design pixels, so the steps are those of the 1x line, and leaves out `to`. Both tests
  // below can pass in one round, which gives a diagonal step.
  for (Point at = from; at != to;) {
    FSurface->Fill(ToSurface(Rect::FromSize(at.x, at.y, 1, 1)).intersected(FClip), p);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      at.x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      at.y += sy;
    }
  }
}

ScopedClip::ScopedClip(TCanvas& canvas, const Rect& r) : FCanvas(canvas), FSaved(canvas.FClip) {
  canvas.IntersectClip(r);
  FNarrowed = canvas.FClip;
}

ScopedClip::~ScopedClip() {
  // Within this scope the clip can only have shrunk; anything wider means an outer scope ended
  // first or the canvas was attached afresh, and giving back FSaved would be wrong.
  assert(FCanvas.FClip.united(FNarrowed) == FNarrowed && "clip scopes end innermost first");
  FCanvas.FClip = FSaved;
}

void TCanvas::LineTo(int x, int y) {
  const Point from = PenPos;
  // Moves even when nothing can be drawn, so that a chain of LineTo calls goes on from the right
  // point.
  PenPos = {x, y};
  if (!FSurface || FClip.empty()) return;
  if (Scaled()) {
    ScaledLine(from, {x, y});
    return;
  }
  const Pixel p = ToPixel(Pen.Color);
  int x0 = from.x + FOrigin.x, y0 = from.y + FOrigin.y;
  const int x1 = x + FOrigin.x, y1 = y + FOrigin.y;
  if (y0 == y1) {  // the common case: one clipped fill
    // The start pixel is painted and the end is not, in either direction: 2 to 5 fills 2, 3, 4 and
    // 5 to 2 fills 3, 4, 5.
    const Rect r = x1 >= x0 ? Rect{x0, y0, x1, y0 + 1} : Rect{x1 + 1, y0, x0 + 1, y0 + 1};
    FSurface->Fill(r.intersected(FClip), p);
    return;
  }
  if (x0 == x1) {
    const Rect r = y1 >= y0 ? Rect{x0, y0, x0 + 1, y1} : Rect{x0, y1 + 1, x0 + 1, y0 + 1};
    FSurface->Fill(r.intersected(FClip), p);
    return;
  }
  // Bresenham, leaving out the end point.
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  while (x0 != x1 || y0 != y1) {
    if (FClip.contains(x0, y0)) FSurface->at(x0, y0) = p;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void TCanvas::FillRect(const Rect& r) {
  if (!FSurface || Brush.Style == bsClear) return;
  const Rect c = ToSurface(r).intersected(FClip);
  if (c.empty()) return;
  FSurface->Fill(c, ToPixel(Brush.Color));
}

void TCanvas::SetPixel(int x, int y, TColor color) {
  if (Scaled()) {
    if (FSurface) FSurface->Fill(ToSurface(Rect::FromSize(x, y, 1, 1)).intersected(FClip), ToPixel(color));
    return;
  }
  x += FOrigin.x;
  y += FOrigin.y;
  if (FSurface && FClip.contains(x, y)) FSurface->at(x, y) = ToPixel(color);
}

// Goes by the surface's bounds, not the clip, so pixels outside the clip can be read. At a scale
// it takes the top-left device pixel of the design pixel's block.
Pixel TCanvas::GetPixel(int x, int y) const {
  if (Scaled()) {
    x = EdgeX(x);
    y = EdgeY(y);
  } else {
    x += FOrigin.x;
    y += FOrigin.y;
  }
  return FSurface && FSurface->bounds().contains(x, y) ? FSurface->at(x, y) : 0;
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
  // Equal scales mean the bitmap already holds device pixels, which must not be enlarged again.
  if (Scaled() && bitmap.Scale() == FScale)
    Copy({EdgeX(x), EdgeY(y)}, bitmap.surface());
  else
    Draw(x, y, bitmap.surface());
}

void TCanvas::Draw(int x, int y, const Surface& source) {
  if (!FSurface) return;
  if (!Scaled()) {
    Copy({x + FOrigin.x, y + FOrigin.y}, source);
    return;
  }
  // Each picture pixel covers its span, as nearest-neighbour enlarging gives.
  for (int sy = 0; sy < source.height(); ++sy) {
    const int top = std::max(EdgeY(y + sy), FClip.top), bottom = std::min(EdgeY(y + sy + 1), FClip.bottom);
    for (int sx = 0; sx < source.width() && top < bottom; ++sx) {
      const int left = std::max(EdgeX(x + sx), FClip.left), right = std::min(EdgeX(x + sx + 1), FClip.right);
      for (int row = top; row < bottom && left < right; ++row)
        std::fill(FSurface->row(row) + left, FSurface->row(row) + right, source.at(sx, sy));
    }
  }
}

void TCanvas::Copy(Point at, const Surface& source) {
  if (!FSurface) return;
  const Rect c = source.bounds().translated(at).intersected(FClip);
  for (int row = c.top; row < c.bottom; ++row) {
    // Taking `at` off gives the source position: with at.x -3 and a clip from 0, copying starts at
    // source column 3.
    const Pixel* from = source.row(row - at.y) + (c.left - at.x);
    std::copy(from, from + c.width(), FSurface->row(row) + c.left);
  }
}

// The glyphs are clipped to the cell too, so invalidating the cell always covers what TextOut drew.
void TCanvas::TextOut(int x, int y, std::string_view text) {
  if (!FSurface) return;
  if (Scaled()) {
    ScaledText(x, y, text);
    return;
  }
  FontFace* face = FontEngine::Default().Face(Font);
  if (!face) return;  // without a face the cell is empty
  const Point at{x + FOrigin.x, y + FOrigin.y};
  const Rect cell = Rect::FromSize(at.x, at.y, face->TextWidth(text), face->Height()).intersected(FClip);
  if (cell.empty()) return;
  if (Brush.Style == bsSolid) FSurface->Fill(cell, ToPixel(Brush.Color));
  const Pixel ink = ToPixel(Font.Color());
  int penX = at.x;
  ForEachChar(text, [&](char32_t c) {
    const Glyph& g = face->glyph(c);
    for (const GlyphRun& run : face->runs(g)) {
      const int row = at.y + run.y;
      if (row < cell.top || row >= cell.bottom) continue;
      const int from = std::max(penX + run.x0, cell.left), to = std::min(penX + run.x1, cell.right);
      if (from < to) std::fill(FSurface->row(row) + from, FSurface->row(row) + to, ink);
    }
    penX += g.advance;
  });
}

// Measures with the design face even at a scale, so that widths stay in the design pixels callers
// lay out in.
int TCanvas::TextWidth(std::string_view text) const {
  FontFace* face = FontEngine::Default().Face(Font);
  return face ? face->TextWidth(text) : 0;
}

int TCanvas::TextHeight(std::string_view) const {
  const FontFace* face = FontEngine::Default().Face(Font);
  return face ? face->Height() : 0;
}

// Laid out in design pixels, as every caller measures: the cell is the design cell mapped, and the
// glyphs come from the face of the scaled size, on the design baseline mapped. A scaled face need
// not be exactly n/120 times as wide, so its glyphs may pass the cell's mapped edge a little; they
// are clipped only by the canvas.
void TCanvas::ScaledText(int x, int y, std::string_view text) {
  FontEngine& engine = FontEngine::Default();
  FontFace* design = engine.Face(Font);
  if (!design) return;
  const Rect cellDesign = Rect::FromSize(x, y, design->TextWidth(text), design->Height());
  const int baseline = EdgeY(y + design->Ascent());
  FontFace* face = engine.Face(Font, FScale);
  if (!face) return;
  const Rect cell = ToSurface(cellDesign).intersected(FClip);
  // An empty cell doesn't end the call as it does in TextOut: glyphs that pass the cell's edge may
  // still fall inside the clip.
  if (Brush.Style == bsSolid && !cell.empty()) FSurface->Fill(cell, ToPixel(Brush.Color));
  const Pixel ink = ToPixel(Font.Color());
  const int top = baseline - face->Ascent();
  // Only the start is mapped; from there the pen moves by the scaled face's own advances, already
  // in device pixels.
  int penX = EdgeX(x);
  ForEachChar(text, [&](char32_t c) {
    const Glyph& g = face->glyph(c);
    for (const GlyphRun& run : face->runs(g)) {
      const int row = top + run.y;
      if (row < FClip.top || row >= FClip.bottom) continue;
      const int from = std::max(penX + run.x0, FClip.left), to = std::min(penX + run.x1, FClip.right);
      if (from < to) std::fill(FSurface->row(row) + from, FSurface->row(row) + to, ink);
    }
    penX += g.advance;
  });
}
