#include "platform/AppIcon.h"

#include "gfx/TCanvas.h"
#include "ui/Frames.h"

Surface DrawAppIcon(int size) {
  // The canvas draws only pixels with a top byte of 0, so what still holds this afterwards is
  // where the picture has no pixel.
  constexpr Pixel kUndrawn = 0xFF000000;
  Surface surface(size, size, kUndrawn);
  TCanvas c(&surface);
  // Drawn on a 32-unit grid; edges stay one pixel wide at every size.
  const auto u = [size](int v) { return (v * size + 16) / 32; };
  const auto fill = [&c](const Rect& r, TColor color) {
    c.Brush.Color = color;
    c.FillRect(r);
  };

  const Rect drive{u(2), u(4), u(30), u(18)};
  fill(drive, RGB(200, 200, 200));
  fill({drive.left, u(13), drive.right, drive.bottom}, RGB(168, 168, 168));
  Frame3D(c, drive, clWhite, RGB(48, 48, 48), 1);
  fill({u(6), u(15), u(18), u(15) + 1}, RGB(96, 96, 96));  // the drive's slot
  fill({u(22), u(14), u(26), u(16)}, RGB(0, 224, 0));      // its light

  const Rect gauge{u(2), u(21), u(30), u(28)};
  fill(gauge, clWhite);
  Frame3D(c, gauge, RGB(0, 16, 64), RGB(0, 16, 64), 1);
  fill({gauge.left + 1, gauge.top + 1, gauge.left + 1 + (gauge.width() - 2) * 5 / 8, gauge.bottom - 1}, clBlue);

  surface.SetHasAlpha(true);
  for (int y = 0; y < size; ++y)
    for (Pixel* p = surface.row(y); p != surface.row(y) + size; ++p) *p = *p == kUndrawn ? 0 : 0xFF000000 | *p;
  return surface;
}
