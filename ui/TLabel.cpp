/*
 * Shows a line of text and, with AutoSize on, fits the bounds to it. Caption and font changes go
 * through AdjustBounds, which measures on a canvas of its own, so no paint has to be under way.
 */
#include "ui/TLabel.h"

#include <string_view>

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 65, 13); }

void TLabel::SetAlignment(TAlignment value) {
  if (value == FAlignment) return;
  FAlignment = value;
  Invalidate();
}

void TLabel::SetAutoSize(bool value) {
  if (value == FAutoSize) return;
  FAutoSize = value;
  AdjustBounds();
}

void TLabel::SetTransparent(bool value) {
  if (value == FTransparent) return;
  FTransparent = value;
  Invalidate();
}

void TLabel::FontChanged() {
  AdjustBounds();
  Invalidate();
}

void TLabel::CaptionChanged() {
  AdjustBounds();
  // Needed besides AdjustBounds, since the text can change while the size stays the same or
  // AutoSize is off.
  Invalidate();
}

void TLabel::AdjustBounds() {
  if (!FAutoSize) return;
  TCanvas measure;
  measure.Font.Assign(Font());
  // An empty caption still keeps the label one blank wide and one line high.
  const std::string_view text = Caption().empty() ? std::string_view(" ") : std::string_view(Caption());
  const int w = measure.TextWidth(text), h = measure.TextHeight(text);
  int left = Left();
  // Width() is still the old width here: at left 10 and width 65, a text 40 wide moves left to 35
  // when right-justified and to 22 when centred.
  if (FAlignment == taRightJustify) left += Width() - w;
  if (FAlignment == taCenter) left += (Width() - w) / 2;
  SetBounds(left, Top(), w, h);
}

void TLabel::Paint(TCanvas& canvas) {
  if (!FTransparent) {
    canvas.Brush.Color = Color();
    canvas.FillRect(ClientRect());
  }
  canvas.Brush.Style = bsClear;
  canvas.Font.Assign(Font());
  const int w = canvas.TextWidth(Caption());
  int x = 0;
  if (FAlignment == taRightJustify) x = Width() - w;
  if (FAlignment == taCenter) x = (Width() - w) / 2;
  if (!Enabled()) {
    // The classic engraved look: a highlight copy one pixel down-right under a shadow copy.
    canvas.Font.SetColor(clBtnHighlight);
    canvas.TextOut(x + 1, 1, Caption());
    canvas.Font.SetColor(clBtnShadow);
  }
  canvas.TextOut(x, 0, Caption());
}
