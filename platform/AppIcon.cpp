#include "platform/AppIcon.h"

#include "gfx/TCanvas.h"
#include "ui/Frames.h"

Surface DrawAppIcon(int size) {
  Surface surface(size, size);
  TCanvas c(&surface);
  // Drawn on a 32-unit grid; edges stay one pixel wide at every size.
  const auto u = [size](int v) { return (v * size + 16) / 32; };
  const auto fill = [&c](const Rect& r, TColor color) {
    c.Brush.Color = color;
    c.FillRect(r);
  };

  for (int y = 0; y < size; ++y) {  // sky-blue at the top to deep blue at the bottom
    const int t = size > 1 ? y * 255 / (size - 1) : 0;
    fill({0, y, size, y + 1}, RGB(64 - 56 * t / 255, 128 - 88 * t / 255, 240 - 80 * t / 255));
  }
  Frame3D(c, surface.bounds(), RGB(96, 160, 255), RGB(0, 24, 96), 1);

  const Rect drive{u(4), u(7), u(28), u(19)};
  fill(drive, RGB(200, 200, 200));
  fill({drive.left, u(14), drive.right, drive.bottom}, RGB(168, 168, 168));
  Frame3D(c, drive, clWhite, RGB(48, 48, 48), 1);
  fill({u(7), u(16), u(18), u(16) + 1}, RGB(96, 96, 96));  // the drive's slot
  fill({u(22), u(15), u(25), u(17)}, RGB(0, 224, 0));      // its light

  const Rect bar{u(4), u(22), u(28), u(28)};
  fill(bar, clWhite);
  Frame3D(c, bar, RGB(0, 16, 64), RGB(0, 16, 64), 1);
  fill({bar.left + 1, bar.top + 1, bar.left + 1 + (bar.width() - 2) * 5 / 8, bar.bottom - 1},
       RGB(255, 64, 32));
  return surface;
}
