/*
 * Checks how TCanvas measures and draws text, and which FontFace the FontEngine hands out for a
 * TFont. The measuring test compares pixel widths and heights with a table. The drawing tests put
 * text on small white surfaces and read the pixels back, taking the expected cell from the same
 * canvas's TextWidth and TextHeight. The face tests ask the engine directly, without a canvas.
 */
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/FontEngine.h"
#include "gfx/TCanvas.h"
#include "tests/gfx/PixelCheck.h"

namespace {

// The surface values expected where the canvas draws with clYellow and clBlue.
constexpr Pixel kYellow = 0xFFFF00;
constexpr Pixel kBlue = 0x0000FF;

// Leaves the colour alone, so tests that care about it set it themselves.
void SetFont(TFont& font, const char* name, int height, TFontStyles style) {
  font.SetName(name);
  font.SetHeight(height);
  font.SetStyle(style);
}

struct MetricsCase {
  const char* name;
  int height;
  TFontStyles style;
  std::string_view text;
  int width;
  int cell;
};

TEST(Text, Metrics) {
  // Ten digits at 6 pixels make 60; in bold each gains one and the overhang adds one more, 60 + 10
  // + 1 = 71. Empty bold text stays 0 wide, with no overhang, but keeps the cell height.
  const MetricsCase cases[] = {
      {"MS Sans Serif", -11, 0, "A", 7, 13},
      {"MS Sans Serif", -11, 0, "System Statistics:", 82, 13},
      {"MS Sans Serif", -11, 0, "0123456789", 60, 13},
      {"MS Sans Serif", -11, fsBold, "0123456789", 71, 13},  // one wider per character, and the overhang
      {"MS Sans Serif", -11, fsBold, "Drive: ", 39, 13},  // the widths the window's bold labels were laid out for
      {"MS Sans Serif", -11, fsBold, "Used:", 34, 13},
      {"MS Sans Serif", -11, fsBold, "", 0, 13},
      {"MS Sans Serif", -11, 0, "", 0, 13},
      {"MS Sans Serif", -11, 0, "&", 6, 13},
      // The nearest strike, the smaller on a tie.
      {"MS Sans Serif", 0, 0, "0", 6, 13},
      {"MS Sans Serif", 13, 0, "0", 6, 13},
      {"MS Sans Serif", -12, 0, "0", 6, 13},
      {"MS Sans Serif", -13, 0, "0", 7, 16},
      {"MS Sans Serif", 20, 0, "0", 9, 20},
      {"Arial", -12, fsBold, "37%", 23, 14},
      {"Arial", -12, 0, "0", 7, 14},
      {"Arial", 14, 0, "0", 7, 14},
  };
  // One canvas serves all the cases, so a font change must take effect at the next measurement.
  TCanvas canvas;
  for (const MetricsCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.height) + " '" + std::string(c.text) + "'");
    SetFont(canvas.Font, c.name, c.height, c.style);
    EXPECT_EQ(canvas.TextWidth(c.text), c.width);
    EXPECT_EQ(canvas.TextHeight(c.text), c.cell);
  }
}

TEST(Text, EqualFontsShareOneFace) {
  FontEngine& engine = FontEngine::Default();
  TFont a, b;
  SetFont(a, "Arial", -12, fsBold);
  SetFont(b, "Arial", -12, fsBold);
  b.SetColor(clRed);
  // Fetched while a still has height -12. Afterwards a must get another face, while b, which
  // differs from the old a only in colour, must get this one.
  FontFace* face = engine.Face(a);
  a.SetHeight(-13);
  EXPECT_NE(engine.Face(a), face);
  EXPECT_EQ(engine.Face(b), face);
}

// Glyphs are looked up by code point: the euro sign is 0x80 in the bitmap face's code page, which
// leaves 0x81 (U+0081) unassigned, drawn as the face's stand-in.
TEST(Text, GlyphsAreCodePoints) {
  TFont font;
  for (const char* name : {"MS Sans Serif", "Arial"}) {
    SCOPED_TRACE(name);
    font.SetName(name);
    FontFace* face = FontEngine::Default().Face(font);
    ASSERT_NE(face, nullptr);
    const Glyph& euro = face->glyph(U'\u20AC');
    const Glyph& unassigned = face->glyph(0x81);
    const auto a = face->runs(euro), b = face->runs(unassigned);
    EXPECT_GT(a.size(), 0u);
    // The four-iterator form also compares lengths, so glyphs with different numbers of runs count
    // as different.
    EXPECT_FALSE(std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const GlyphRun& p, const GlyphRun& q) {
      return p.y == q.y && p.x0 == q.x0 && p.x1 == q.x1;
    }));
  }
}

// Ink and paper points are relative to the text's top left corner. With the text at (2, 3), point
// {3, 2} is surface pixel (5, 5), or (10, 6) when the origin is {5, 1}.
struct DrawCase {
  const char* name;
  TFontStyles style;
  Point origin;
  Rect clip;  // surface coordinates
  std::vector<Point> ink;  // in the cell
  std::vector<Point> paper;
  TBrushStyle brush = bsSolid;
};

// "A" in the 13-pixel strike: the apex at column 3 of row 2, the feet on row 10.
TEST(Text, TextOutFillsTheCellAndInksTheGlyphs) {
  const Rect whole{0, 0, 40, 20};
  const DrawCase cases[] = {
      {"plain", 0, {}, whole, {{3, 2}, {3, 3}, {0, 10}, {6, 10}}, {{0, 0}, {3, 4}, {4, 2}, {6, 12}}},
      {"bold", fsBold, {}, whole, {{3, 2}, {4, 2}, {3, 4}, {7, 10}}, {{0, 0}, {5, 2}, {3, 6}}},
      {"moved origin", 0, {5, 1}, whole, {{3, 2}}, {{0, 0}}},
      {"clipped", 0, {}, {0, 0, 7, 9}, {{3, 2}}, {{0, 0}}},
      {"clipped away", 0, {}, {30, 0, 40, 20}, {}, {}},
      {"clear brush", 0, {}, whole, {{3, 2}, {0, 10}}, {{0, 0}, {3, 4}}, bsClear},
  };
  constexpr Point kAt{2, 3};
  for (const DrawCase& c : cases) {
    SCOPED_TRACE(c.name);
    Surface s(40, 20, kWhite);
    TCanvas canvas;
    canvas.Attach(&s, c.origin, c.clip);
    SetFont(canvas.Font, "MS Sans Serif", -11, c.style);
    canvas.Font.SetColor(clBlue);
    canvas.Brush.Color = clYellow;
    canvas.Brush.Style = c.brush;
    // A clear brush paints no background, so the surface's own white must show between the
    // strokes.
    const Pixel paper = c.brush == bsClear ? kWhite : kYellow;
    canvas.TextOut(kAt.x, kAt.y, "AA");
    const Rect cell = Rect::FromSize(kAt.x, kAt.y, canvas.TextWidth("AA"), canvas.TextHeight("AA"))
                          .translated(c.origin);
    const Rect drawn = cell.intersected(c.clip);
    // Sweeps the whole surface: nothing may change outside the clipped cell, and inside it only
    // the two pure colours may occur. This alone covers the "clipped away" case, which lists no
    // points.
    for (int y = 0; y < s.height(); ++y) {
      for (int x = 0; x < s.width(); ++x) {
        if (!drawn.contains(x, y))
          ASSERT_EQ(s.at(x, y), kWhite) << x << "," << y;
        else
          ASSERT_TRUE(s.at(x, y) == paper || s.at(x, y) == kBlue) << x << "," << y;
      }
    }
    const auto at = [&](Point p) { return canvas.GetPixel(kAt.x + p.x, kAt.y + p.y); };
    for (const Point p : c.ink) EXPECT_EQ(at(p), kBlue) << p.x << "," << p.y;
    for (const Point p : c.paper) EXPECT_EQ(at(p), paper) << p.x << "," << p.y;
  }
}

// No prefix processing: "a&b" is the three glyphs side by side, "&" included.
TEST(Text, AmpersandIsDrawnAsItself) {
  for (const char* name : {"MS Sans Serif", "Arial"}) {
    SCOPED_TRACE(name);
    Surface whole(40, 20, kWhite), pieces(40, 20, kWhite);
    TCanvas a(&whole), b(&pieces);
    a.Font.SetName(name);
    b.Font.SetName(name);
    a.TextOut(1, 1, "a&b");
    int x = 1;
    // Each piece starts where the previous one's width ends, so x - 1 is the sum of the three
    // widths.
    for (const std::string_view piece : {"a", "&", "b"}) {
      b.TextOut(x, 1, piece);
      x += b.TextWidth(piece);
    }
    EXPECT_EQ(a.TextWidth("a&b"), x - 1);
    EXPECT_EQ(whole.pixels(), pieces.pixels());
    // The comparison above would also hold if "&" drew nothing on both surfaces, so it is drawn
    // alone and must leave black pixels.
    Surface amp(20, 20, kWhite);
    TCanvas c(&amp);
    c.Font.SetName(name);
    c.TextOut(0, 0, "&");
    EXPECT_TRUE(std::count(amp.pixels().begin(), amp.pixels().end(), ToPixel(clBlack)) > 0);
  }
}

}  // namespace
