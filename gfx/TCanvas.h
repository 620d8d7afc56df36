#pragma once
#include <cstdint>
#include <string_view>

#include "gfx/Color.h"
#include "gfx/Rect.h"
#include "gfx/ScaleRule.h"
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
//
// Coordinates are always design pixels. A canvas attached at a scale other than 1x draws on a
// surface of device pixels by the rule of gfx/ScaleRule.h: rectangles, pixels and pictures cover
// [E(x0), E(x1)); a one-pixel line is LineWidth() wide, drawn inward from its snapped edge; text is
// drawn with the face of the scaled size, its baseline at E() of the design baseline. Within the
// canvas's frame box (the control being painted, or a frame drawn inside it) an edge up to
// kFrameDepth pixels in from a side lies k x LineWidth() in from that side's snapped edge, so that
// bevels of two lines and what lies just inside them stay even.
class TCanvas {
 public:
  static constexpr int kFrameDepth = 2;

  TCanvas() = default;
  explicit TCanvas(Surface* surface) { Attach(surface, {0, 0}, surface ? surface->bounds() : Rect{}); }
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  // origin and clip are in surface coordinates; the clip is cut to the surface.
  void Attach(Surface* surface, Point origin, Rect clip);
  // The same on a surface drawn at scale n (in 120ths): origin and clip are design pixels of the
  // whole picture, and the surface holds its device pixels from `shift` on. The frame box is the
  // local rectangle `box`.
  void Attach(Surface* surface, Point origin, Rect clip, int n, Point shift, const Rect& box);
  // Draws as `other` does, on `surface`, which holds other's device pixels from `at` on.
  void AttachLike(Surface* surface, const TCanvas& other, Point at);
  int Scale() const { return FScale; }
  bool Scaled() const { return FScale != kScaleUnit; }
  // Local design rectangle r on the surface.
  Rect ToSurface(const Rect& r) const { return Scaled() ? ScaledRect(r) : r.translated(FOrigin.x, FOrigin.y); }
  // The frame box, local; empty for none (only whole design pixels then).
  void SetFrameBox(const Rect& r);
  // The clip in local coordinates (at a scale, every design pixel it touches).
  Rect ClipRect() const;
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

  // Copies the bitmap unscaled with its top-left at (x, y); at a scale, a bitmap drawn like this
  // canvas (TBitmap::DrawLike) is copied as it is, and any other picture has each pixel cover
  // [E(x), E(x + 1)).
  void Draw(int x, int y, const TBitmap& bitmap);
  void Draw(int x, int y, const Surface& source);

 private:
  friend class ScopedClip;
  friend class ScopedFrameBox;

  // A local design edge on the surface, along x or y.
  int EdgeX(int x) const { return Edge(FOrigin.x + x, FBox.left, FBox.right, FBoxDevice.left, FBoxDevice.right) - FShift.x; }
  int EdgeY(int y) const { return Edge(FOrigin.y + y, FBox.top, FBox.bottom, FBoxDevice.top, FBoxDevice.bottom) - FShift.y; }
  int Edge(int a, int lo, int hi, int deviceLo, int deviceHi) const;
  Rect ScaledRect(const Rect& r) const { return {EdgeX(r.left), EdgeY(r.top), EdgeX(r.right), EdgeY(r.bottom)}; }
  // The rows (or columns) of a one-pixel line on design row a, drawn inward.
  void LineSpan(int a, bool vertical, int& from, int& to) const;
  void ScaledLine(Point from, Point to);
  void ScaledText(int x, int y, std::string_view text);
  // The picture as it is, its top-left at `at` on the surface.
  void Copy(Point at, const Surface& source);

  Surface* FSurface = nullptr;
  Point FOrigin;
  Rect FClip;  // surface coordinates
  int FScale = kScaleUnit;
  Point FShift;          // the surface's first device pixel, in the whole picture's
  Rect FBox;             // the frame box in the whole picture's design pixels; empty: none
  Rect FBoxDevice;       // its edges in the whole picture's device pixels
};

// Narrows a canvas's frame box to r (local) while it lives: the frame it draws there has its
// lines LineWidth() apart from r's snapped edges.
class ScopedFrameBox {
 public:
  ScopedFrameBox(TCanvas& canvas, const Rect& r);
  ~ScopedFrameBox();
  ScopedFrameBox(const ScopedFrameBox&) = delete;
  ScopedFrameBox& operator=(const ScopedFrameBox&) = delete;

 private:
  TCanvas& FCanvas;
  Rect FBox;
  Rect FBoxDevice;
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
