/*
 * Lays out and paints a message box: an icon, wrapped text and a centred row of buttons with OK
 * last. The constructor measures everything once and keeps the rectangles; Paint only draws from
 * them, so a change of Pressed or PressedOther needs a repaint but no new layout. The icons are
 * computed pixel by pixel from their geometry, without any image data.
 */
#include "platform/linux/boxes/ErrorBoxView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "gfx/TCanvas.h"
#include "ui/Frames.h"

namespace {

constexpr int Margin = 12;
constexpr int IconSize = 32;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 23;
constexpr int ButtonGap = 14;
constexpr int ButtonSpacing = 6;  // between the buttons of the row
constexpr int TitleAllowance = 64;  // room the window manager needs beside the title for its buttons

// Each newline ends a paragraph, and words join a line until the next would pass MaxTextWidth.
// Leading spaces vanish, since an empty line takes the next piece without a separator.
std::vector<std::string> WrapText(const TCanvas& measure, std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // With <=, an empty text still gives one empty line, and a text ending in a newline gets an
  // empty last line.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view paragraph = text.substr(start, end - start);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
    std::string line;
    std::size_t word = 0;
    while (word < paragraph.size()) {
      std::size_t next = paragraph.find(' ', word);
      if (next == std::string_view::npos) next = paragraph.size();
      const std::string_view piece = paragraph.substr(word, next - word);
      std::string wider = line.empty() ? std::string(piece) : line + ' ' + std::string(piece);
      if (!line.empty() && measure.TextWidth(wider) > ErrorBoxView::MaxTextWidth) {
        lines.push_back(std::move(line));
        wider = std::string(piece);  // a word wider than the limit stands alone
      }
      line = std::move(wider);
      word = next + 1;
    }
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// The classic error icon: a red disc with a dark rim, a grey drop shadow and a white cross.
void DrawErrorIcon(TCanvas& c, int left, int top) {
  // For a 32 pixel icon the centre is 15: the disc of radius 14 spans 1 to 29, and its shadow,
  // moved by 2, spans 3 to 31, so both fit.
  const double centre = IconSize / 2.0 - 1;
  for (int y = 0; y < IconSize; ++y) {
    for (int x = 0; x < IconSize; ++x) {
      const double dx = x + 0.5 - centre, dy = y + 0.5 - centre;
      const double r = std::hypot(dx, dy);
      const double shadow = std::hypot(dx - 2, dy - 2);
      TColor color;
      if (r <= 14.0) {
        // The second condition keeps pixels near either diagonal; the first cuts the arms off at a
        // square reaching 7 from the centre.
        const bool cross = std::max(std::abs(dx), std::abs(dy)) <= 7.0 &&
                           std::min(std::abs(dx - dy), std::abs(dx + dy)) <= 2.2;
        color = cross ? clWhite : r > 13.0 ? clMaroon : clRed;
      } else if (shadow <= 14.0) {
        color = clGray;
      } else {
        continue;
      }
      c.SetPixel(left + x, top + y, color);
    }
  }
}

// The classic warning icon: a yellow triangle with a black rim and a black exclamation mark.
void DrawWarningIcon(TCanvas& c, int left, int top) {
  for (int y = 1; y < IconSize - 1; ++y) {
    // Grows evenly from the top: row 2 gives 1.5 * 15 / 29 = 0.78, which takes the two pixels at
    // dx 0.5, and row 30 gives 15.26, which takes 30 pixels, up to dx 14.5.
    const double halfWidth = (y - 1 + 0.5) * 15.0 / (IconSize - 3);
    for (int x = 0; x < IconSize; ++x) {
      const double dx = std::abs(x + 0.5 - IconSize / 2.0);
      if (dx > halfWidth) continue;
      const bool rim = dx > halfWidth - 1.5 || y >= IconSize - 3;
      // Pixel centres at dx 0.5 and 1.5 pass, so the mark is 4 pixels wide: a bar, a gap of two
      // rows, and a dot three rows high.
      const bool mark = dx <= 1.5 && ((y >= 10 && y <= 21) || (y >= 24 && y <= 26));
      c.SetPixel(left + x, top + y, rim || mark ? clBlack : clYellow);
    }
  }
}

// Every other pixel along the edge, as a focus rectangle is drawn.
void FocusRect(TCanvas& c, const Rect& r) {
  for (int x = r.left; x < r.right; ++x) {
    if ((x - r.left) % 2 == 0) c.SetPixel(x, r.top, clBlack);
    // The offset keeps one chessboard pattern all round: a pixel is set where its distances from
    // left and top add up to an even number, so edges that share a corner agree on it.
    if ((x - r.left + r.height() - 1) % 2 == 0) c.SetPixel(x, r.bottom - 1, clBlack);
  }
  for (int y = r.top; y < r.bottom; ++y) {
    if ((y - r.top) % 2 == 0) c.SetPixel(r.left, y, clBlack);
    if ((y - r.top + r.width() - 1) % 2 == 0) c.SetPixel(r.right - 1, y, clBlack);
  }
}

}  // namespace

ErrorBoxView::ErrorBoxView(std::string_view title, std::string_view message, Icon icon, std::vector<std::string> others)
    : FIconKind(icon), FOtherCaptions(std::move(others)) {
  // Measures without a surface. Paint has to keep the same font, since line breaks and widths are
  // settled here.
  const TCanvas measure;
  FLines = WrapText(measure, message);
  FLineHeight = measure.TextHeight("Ag");
  int textWidth = 0;
  for (const std::string& line : FLines) textWidth = std::max(textWidth, measure.TextWidth(line));
  const int textHeight = FLineHeight * int(FLines.size());

  FIcon = Rect::FromSize(Margin, Margin, IconSize, IconSize);
  const int textTop = textHeight < IconSize ? Margin + (IconSize - textHeight) / 2 : Margin;
  FText = Rect::FromSize(FIcon.right + Margin, textTop, textWidth, textHeight);

  std::vector<int> widths;
  // Starts with OK's own width; each other button adds its width and one gap. Two others of 75
  // give 75 + 81 + 81 = 237, so the box is at least 261 wide.
  int row = ButtonWidth;
  for (const std::string& caption : FOtherCaptions) {
    widths.push_back(std::max(ButtonWidth, measure.TextWidth(caption) + 16));
    row += widths.back() + ButtonSpacing;
  }
  FWidth = std::max({FText.right + Margin + 4, row + 2 * Margin, measure.TextWidth(title) + TitleAllowance});
  const int buttonTop = std::max(FIcon.bottom, FText.bottom) + ButtonGap;
  // After the loop below, `left` has moved past the other buttons and stands where OK goes.
  int left = (FWidth - row) / 2;
  for (const int w : widths) {
    FOthers.push_back(Rect::FromSize(left, buttonTop, w, ButtonHeight));
    left += w + ButtonSpacing;
  }
  FButton = Rect::FromSize(left, buttonTop, ButtonWidth, ButtonHeight);
  FHeight = FButton.bottom + Margin;
}

void ErrorBoxView::Paint(Surface& surface) const {
  TCanvas c(&surface);
  c.Brush.Color = clBtnFace;
  c.FillRect({0, 0, FWidth, FHeight});

  if (FIconKind == Icon::Warning)
    DrawWarningIcon(c, FIcon.left, FIcon.top);
  else
    DrawErrorIcon(c, FIcon.left, FIcon.top);

  c.Font.SetColor(clWindowText);
  for (std::size_t i = 0; i < FLines.size(); ++i)
    c.TextOut(FText.left, FText.top + int(i) * FLineHeight, FLines[i]);

  // The other buttons: a raised bevel, sunken while pushed.
  for (std::size_t i = 0; i < FOthers.size(); ++i) {
    const Rect& r = FOthers[i];
    const bool pushed = PressedOther == int(i);
    if (pushed) {
      Frame3D(c, r, cl3DDkShadow, clBtnHighlight, 1);
      Frame3D(c, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, clBtnShadow, cl3DLight, 1);
    } else {
      Frame3D(c, r, clBtnHighlight, cl3DDkShadow, 1);
      Frame3D(c, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, cl3DLight, clBtnShadow, 1);
    }
    // The caption moves one pixel right and down with the sunken bevel.
    const int shift = pushed ? 1 : 0;
    c.Font.SetColor(clBtnText);
    const std::string& caption = FOtherCaptions[i];
    c.TextOut(r.left + (r.width() - c.TextWidth(caption)) / 2 + shift,
              r.top + (r.height() - c.TextHeight(caption)) / 2 + shift, caption);
  }

  // The default button: a black frame around a raised bevel, or a flat shadow when pushed.
  const Rect b = FButton;
  Frame3D(c, b, clBlack, clBlack, 1);
  const Rect inner{b.left + 1, b.top + 1, b.right - 1, b.bottom - 1};
  if (Pressed) {
    Frame3D(c, inner, clBtnShadow, clBtnShadow, 1);
  } else {
    Frame3D(c, inner, clBtnHighlight, cl3DDkShadow, 1);
    Frame3D(c, {inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1}, cl3DLight, clBtnShadow, 1);
  }
  const int shift = Pressed ? 1 : 0;
  c.Font.SetColor(clBtnText);
  const std::string_view caption = "OK";
  const int tw = c.TextWidth(caption), th = c.TextHeight(caption);
  c.TextOut(b.left + (b.width() - tw) / 2 + shift, b.top + (b.height() - th) / 2 + shift, caption);
  // Drawn whether or not the button is pushed, and unlike the caption it does not shift.
  FocusRect(c, {b.left + 4, b.top + 4, b.right - 4, b.bottom - 4});
}
