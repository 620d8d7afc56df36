#include "ui/DriveIcons.h"

#include "ui/Frames.h"

namespace {

constexpr TColor kLed = RGB(0, 255, 0);
constexpr TColor kCable = RGB(0, 0, 128);
constexpr TColor kGlint = RGB(128, 192, 255);

// The front of a drive: a grey slab with a lit edge and a dark drop shadow.
void Slab(TCanvas& c, const Rect& r) {
  c.Brush.Color = clSilver;
  c.FillRect(r);
  Frame3D(c, r, clWhite, clGray, 1);
  c.Brush.Color = clBlack;
  c.FillRect({r.left + 1, r.bottom, r.right + 1, r.bottom + 1});
  c.FillRect({r.right, r.top + 1, r.right + 1, r.bottom});
}

void Fixed(TCanvas& c, int x, int y) {
  Slab(c, Rect::FromSize(x + 1, y + 5, 13, 6));
  c.Brush.Color = kLed;
  c.FillRect(Rect::FromSize(x + 10, y + 8, 2, 1));
}

void Removable(TCanvas& c, int x, int y) {
  Slab(c, Rect::FromSize(x + 1, y + 5, 13, 6));
  c.Brush.Color = clBlack;
  c.FillRect(Rect::FromSize(x + 3, y + 7, 7, 1));  // the disk slot
  c.Brush.Color = clGray;
  c.FillRect(Rect::FromSize(x + 10, y + 9, 2, 1));  // the eject button
}

void Network(TCanvas& c, int x, int y) {
  Slab(c, Rect::FromSize(x + 1, y + 2, 13, 6));
  c.Brush.Color = kLed;
  c.FillRect(Rect::FromSize(x + 10, y + 5, 2, 1));
  c.Brush.Color = kCable;
  c.FillRect(Rect::FromSize(x + 7, y + 9, 1, 4));
  c.FillRect(Rect::FromSize(x + 1, y + 13, 14, 1));
}

void Disc(TCanvas& c, int x, int y) {
  // A disc of radius 6.5 about the centre of rows 1..14: a grey rim, a white face with a blue
  // glint, a grey hub and a hole that shows what lies under it.
  for (int row = 1; row < 15; ++row) {
    for (int col = 1; col < 15; ++col) {
      const int dx = 2 * col - 15, dy = 2 * row - 15;  // twice the offset from (7.5, 7.5)
      const int d2 = dx * dx + dy * dy;
      if (d2 > 13 * 13 || d2 <= 2 * 2) continue;
      TColor color = clWhite;
      if (d2 > 11 * 11 || d2 <= 5 * 5) color = clGray;
      else if (dx > 0 && dy < 0 && -dy >= dx / 2 && dx >= -dy / 2) color = kGlint;
      c.SetPixel(x + col, y + row, color);
    }
  }
}

void Chip(TCanvas& c, int x, int y) {
  c.Brush.Color = clGray;
  for (int pin = 0; pin < 6; ++pin) {
    c.FillRect(Rect::FromSize(x + 3 + 2 * pin, y + 3, 1, 2));
    c.FillRect(Rect::FromSize(x + 3 + 2 * pin, y + 11, 1, 2));
  }
  c.Brush.Color = clBlack;
  c.FillRect(Rect::FromSize(x + 2, y + 5, 12, 6));
  c.SetPixel(x + 3, y + 6, clWhite);  // the pin-one mark
}

}  // namespace

void DrawDriveIcon(TCanvas& canvas, int x, int y, TDriveType type) {
  switch (type) {
    case TDriveType::dtFixed: return Fixed(canvas, x, y);
    case TDriveType::dtRemovable: return Removable(canvas, x, y);
    case TDriveType::dtNetwork: return Network(canvas, x, y);
    case TDriveType::dtCDROM: return Disc(canvas, x, y);
    case TDriveType::dtRAM: return Chip(canvas, x, y);
  }
}
