/*
 * Draws a captioned 3-D frame from properties the box keeps for itself. The setters here store a
 * value and invalidate, so the picture changes at the next Paint. Paint runs PaintOn either
 * straight on the given canvas or on a bitmap that is then copied across. PaintOn works back to
 * front: background, frame, then caption. The font has to be set before anything is measured,
 * because the frame's lines are placed by the caption's height.
 */
#include "controls/TVelmarGroupBx.h"

#include <initializer_list>
#include <utility>

#include "gfx/TBitmap.h"

namespace {

// Moves to the first point, then draws a line to each further one (end points left out).
void Path(TCanvas& canvas, TColor color, std::initializer_list<Point> points) {
  canvas.Pen.Color = color;
  const Point* p = points.begin();
  canvas.MoveTo(p->x, p->y);
  // As an end point is left out, the next line draws the corner, and a path that ends at x = w
  // still reaches the last column, w - 1.
  for (++p; p != points.end(); ++p) canvas.LineTo(p->x, p->y);
}

}  // namespace

TVelmarGroupBx::TVelmarGroupBx(TComponent* owner) : TCustomGroupBox(owner) {
  // Covers changes made through BoxFont(), which pass no setter of the box.
  FFont.OnChange = [this] { Invalidate(); };
}

void TVelmarGroupBx::SetAlignment(TAlignment alignment) {
  FAlignment = alignment;
  Invalidate();
}

void TVelmarGroupBx::SetBorderHighlightColor(TColor color) {
  FBorderHighlightColor = color;
  Invalidate();
}

void TVelmarGroupBx::SetBorderShadowColor(TColor color) {
  FBorderShadowColor = color;
  Invalidate();
}

void TVelmarGroupBx::SetBoxCaption(std::string caption) {
  AccNotify(TAccChange::acName);
  FCaption = std::move(caption);
  Invalidate();
}

void TVelmarGroupBx::SetBoxColor(TColor color) {
  FColor = color;
  SetParentColor(false);
  Invalidate();
}

void TVelmarGroupBx::SetBoxFont(const TFont& font) {
  FFont.Assign(font);
  Invalidate();
}

void TVelmarGroupBx::SetStyle(TVelmarGroupBxStyle style) {
  FStyle = style;
  Invalidate();
}

void TVelmarGroupBx::SetThickColor(TColor color) {
  FThickColor = color;
  Invalidate();
}

// dsFlickerFree composes the picture in a bitmap made for this one paint, then copies it once.
void TVelmarGroupBx::Paint(TCanvas& canvas) {
  // Read afresh at each paint, so either mode can follow the other with nothing to convert.
  if (FDrawStyle == dsStandard) {
    PaintOn(canvas);
    return;
  }
  TBitmap bitmap;
  bitmap.SetWidth(ClientWidth());
  bitmap.SetHeight(ClientHeight());
  bitmap.DrawLike(canvas);
  PaintOn(bitmap.Canvas);
  canvas.Draw(0, 0, bitmap);
}

void TVelmarGroupBx::PaintOn(TCanvas& canvas) {
  canvas.Brush.Style = bsSolid;  // as setting a brush colour does on the platform
  canvas.Brush.Color = FColor;
  canvas.FillRect(ClientRect());
  canvas.Font.Assign(FFont);
  const int t = canvas.TextHeight("A");
  // A text height of 13 gives m = 5: the frame's double line takes rows 5 and 6, through the
  // middle of the caption's cell (rows 0 to 12).
  const int m = t / 2 - 1;
  const int w = Width();
  const int h = Height();

  int captionTop = 0;
  switch (FStyle) {
    case stCaptionOnTop:
      Path(canvas, FBorderShadowColor, {{0, h - 1}, {0, m}, {w, m}});
      Path(canvas, FBorderShadowColor, {{w - 2, m}, {w - 2, h - 2}, {1, h - 2}});
      Path(canvas, FBorderHighlightColor, {{1, h - 2}, {1, m + 1}, {w - 1, m + 1}});
      Path(canvas, FBorderHighlightColor, {{w - 1, m + 1}, {w - 1, h - 1}, {1, h - 1}});
      captionTop = 0;
      break;
    case stCaptionOnBottom: {
      // A raised ridge: highlight outside, shadow inside, the reverse of the other styles.
      const int b = h - m - 2;
      // The mirror of the top style: with h = 100 and t = 13, b is 93, so the double line takes
      // rows 93 and 94 and the caption's cell rows 87 to 99.
      Path(canvas, FBorderHighlightColor, {{0, b}, {0, 0}, {w, 0}});
      Path(canvas, FBorderHighlightColor, {{w - 2, 0}, {w - 2, b}, {0, b}});
      Path(canvas, FBorderShadowColor, {{1, b}, {1, 1}, {w - 1, 1}});
      Path(canvas, FBorderShadowColor, {{w - 1, 1}, {w - 1, b + 1}, {0, b + 1}});
      captionTop = h - t;
      break;
    }
    case stCaptionThickBottom:
    case stCaptionThickTop:
      Path(canvas, FBorderShadowColor, {{0, h - 1}, {0, 0}, {w, 0}});
      Path(canvas, FBorderShadowColor, {{w - 2, 2}, {w - 2, h - 2}, {1, h - 2}});
      Path(canvas, FBorderHighlightColor, {{1, h - 2}, {1, 1}, {w - 1, 1}});
      Path(canvas, FBorderHighlightColor, {{w - 1, 1}, {w - 1, h - 1}, {0, h - 1}});
      // The brush stays ThickColor, so the caption's cell is drawn on the band's colour.
      if (FStyle == stCaptionThickBottom) {
        // With h = 100 and t = 13 the dividing line is row 84 and the band rows 85 to 97, exactly
        // the text's height and just inside the frame.
        Path(canvas, FBorderShadowColor, {{2, h - t - 3}, {w - 2, h - t - 3}});
        canvas.Brush.Color = FThickColor;
        canvas.FillRect({2, h - t - 2, w - 2, h - 2});
        captionTop = h - t - 2;
      } else {
        Path(canvas, FBorderHighlightColor, {{2, t + 4}, {w - 2, t + 4}});
        canvas.Brush.Color = FThickColor;
        // Here the band is two rows taller than the text: for t = 13 it fills rows 2 to 16, above
        // the line at row 17.
        canvas.FillRect({2, 2, w - 2, t + 4});
        captionTop = 2;
      }
      break;
  }

  const int tw = canvas.TextWidth(FCaption);
  int captionLeft = 8;
  switch (FAlignment) {
    case taLeftJustify: break;
    case taCenter: captionLeft = (w - tw) / 2; break;  // truncates toward zero when negative
    case taRightJustify: captionLeft = w - 8 - tw; break;
  }
  // Drawn last, so that the caption's cell covers the frame's line where they cross.
  canvas.TextOut(captionLeft, captionTop, FCaption);
}
