/*
 * Draws the box as two one-pixel outlines, a shadow one and a highlight one shifted a pixel right
 * and down, then puts the caption over the top edge.
 */
#include "ui/TCustomGroupBox.h"

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 185, 105);
  SetColor(clBtnFace);
  SetParentColor(true);
}

void TCustomGroupBox::Paint(TCanvas& canvas) {
  canvas.Font.Assign(Font());
  const int h = canvas.TextHeight("0");
  // For text 13 pixels high this gives 5, so the two lines take rows 5 and 6.
  const int top = h / 2 - 1;
  const int w = Width(), ht = Height();
  canvas.Pen.Color = clBtnShadow;
  canvas.MoveTo(0, ht - 1);
  canvas.LineTo(0, top);
  canvas.LineTo(w, top);
  canvas.MoveTo(w - 2, top);
  canvas.LineTo(w - 2, ht - 2);
  canvas.LineTo(0, ht - 2);
  canvas.Pen.Color = clBtnHighlight;
  canvas.MoveTo(1, ht - 2);
  canvas.LineTo(1, top + 1);
  canvas.LineTo(w - 1, top + 1);
  canvas.MoveTo(w - 1, top);
  canvas.LineTo(w - 1, ht - 1);
  canvas.LineTo(-1, ht - 1);
  if (!Caption().empty()) {
    canvas.Brush.Color = Color();
    canvas.TextOut(8, 0, Caption());
  }
}
