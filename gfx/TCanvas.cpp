#include "gfx/TCanvas.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "gfx/FontEngine.h"
#include "gfx/TBitmap.h"
#include "gfx/Utf8.h"

void TCanvas::Attach(Surface* surface, Point origin, Rect clip) {
  FSurface = surface;
  FOrigin = origin;
  FClip = surface ? clip.intersected(surface->bounds()) : Rect{};
}

void TCanvas::IntersectClip(const Rect& r) {
  FClip = FClip.intersected(r.translated(FOrigin.x, FOrigin.y));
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
  PenPos = {x, y};
  if (!FSurface || FClip.empty()) return;
  const Pixel p = ToPixel(Pen.Color);
  int x0 = from.x + FOrigin.x, y0 = from.y + FOrigin.y;
  const int x1 = x + FOrigin.x, y1 = y + FOrigin.y;
  if (y0 == y1) {  // the common case: one clipped fill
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
  const Rect c = r.translated(FOrigin.x, FOrigin.y).intersected(FClip);
  if (c.empty()) return;
  FSurface->Fill(c, ToPixel(Brush.Color));
}

void TCanvas::SetPixel(int x, int y, TColor color) {
  x += FOrigin.x;
  y += FOrigin.y;
  if (FSurface && FClip.contains(x, y)) FSurface->at(x, y) = ToPixel(color);
}

Pixel TCanvas::GetPixel(int x, int y) const {
  x += FOrigin.x;
  y += FOrigin.y;
  return FSurface && FSurface->bounds().contains(x, y) ? FSurface->at(x, y) : 0;
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) { Draw(x, y, bitmap.surface()); }

void TCanvas::Draw(int x, int y, const Surface& source) {
  if (!FSurface) return;
  const Point at{x + FOrigin.x, y + FOrigin.y};
  const Rect c = source.bounds().translated(at).intersected(FClip);
  for (int row = c.top; row < c.bottom; ++row) {
    const Pixel* from = source.row(row - at.y) + (c.left - at.x);
    std::copy(from, from + c.width(), FSurface->row(row) + c.left);
  }
}

// The glyphs are clipped to the cell too, so invalidating the cell always covers what TextOut drew.
void TCanvas::TextOut(int x, int y, std::string_view text) {
  if (!FSurface) return;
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

int TCanvas::TextWidth(std::string_view text) const {
  FontFace* face = FontEngine::Default().Face(Font);
  return face ? face->TextWidth(text) : 0;
}

int TCanvas::TextHeight(std::string_view) const {
  const FontFace* face = FontEngine::Default().Face(Font);
  return face ? face->Height() : 0;
}
