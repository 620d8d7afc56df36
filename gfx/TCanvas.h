#pragma once
#include <cstdint>
#include <string_view>

#include "gfx/Color.h"
#include "gfx/Rect.h"
#include "gfx/Surface.h"
#include "gfx/TFont.h"

class TBitmap;

struct TPen {
  TColor Color = clBlack;  // always a solid one-pixel pen
};

enum TBrushStyle : std::uint8_t { bsSolid, bsClear };

struct TBrush {
  TColor Color = clWhite;
  // bsClear, as GDI's transparent background: FillRect paints nothing and TextOut only the glyphs.
  TBrushStyle Style = bsSolid;
};

// Draws on a Surface through an origin and a clip, with the pixel rules of GDI. Coordinates are
// local: (0, 0) is the origin. The clip only shrinks (a ScopedClip, ending, gives back the clip it
// found), and every primitive clips first. A canvas without a surface draws nothing.
class TCanvas {
 public:
  TCanvas() = default;
  explicit TCanvas(Surface* surface) { Attach(surface, {0, 0}, surface ? surface->bounds() : Rect{}); }
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  // origin and clip are in surface coordinates; the clip is cut to the surface.
  void Attach(Surface* surface, Point origin, Rect clip);
  // The clip in local coordinates.
  Rect ClipRect() const { return FClip.translated(-FOrigin.x, -FOrigin.y); }
  // Shrinks the clip to r (local coordinates); to shrink it for a while only, use ScopedClip.
  void IntersectClip(const Rect& r);

  TPen Pen;
  TBrush Brush;
  TFont Font;
  Point PenPos;

  void MoveTo(int x, int y) { PenPos = {x, y}; }
  // Draws from PenPos up to, not including, (x, y) with the pen; PenPos becomes (x, y).
  void LineTo(int x, int y);
  // Fills columns r.left..r.right-1 and rows r.top..r.bottom-1 with the brush.
  void FillRect(const Rect& r);
  void SetPixel(int x, int y, TColor color);
  // The pixel at (x, y), or 0 outside the surface.
  Pixel GetPixel(int x, int y) const;

  // Draws text with its top-left cell corner at (x, y): the font's colour over an opaque cell
  // of the brush colour (none with bsClear), with no prefix or line-break processing.
  // text is UTF-8.
  void TextOut(int x, int y, std::string_view text);
  int TextWidth(std::string_view text) const;
  int TextHeight(std::string_view text) const;

  // Copies the bitmap unscaled with its top-left at (x, y).
  void Draw(int x, int y, const TBitmap& bitmap);
  void Draw(int x, int y, const Surface& source);

 private:
  friend class ScopedClip;

  Surface* FSurface = nullptr;
  Point FOrigin;
  Rect FClip;  // surface coordinates
};

// Shrinks a canvas's clip to r (local coordinates) while it lives, then gives the canvas back the
// clip it had. Scopes nest: an inner one ends before its outer one.
class ScopedClip {
 public:
  ScopedClip(TCanvas& canvas, const Rect& r);
  ~ScopedClip();
  ScopedClip(const ScopedClip&) = delete;
  ScopedClip& operator=(const ScopedClip&) = delete;

 private:
  TCanvas& FCanvas;
  Rect FSaved;  // surface coordinates, as TCanvas keeps it
  Rect FNarrowed;
};
