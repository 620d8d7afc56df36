#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gfx/TFont.h"

// Glyph pixels in columns x0..x1-1 of row y; x counts from the pen position, y from the top of
// the text cell.
struct GlyphRun {
  std::int16_t y = 0;
  std::int16_t x0 = 0;
  std::int16_t x1 = 0;
};

struct Glyph {
  int advance = 0;
  std::uint32_t firstRun = 0;
  std::uint32_t runCount = 0;
};

// One face at one pixel size, as the canvas draws it. Text is UTF-8 and glyphs are looked up by
// code point; each glyph is rendered monochrome on first use and kept as runs. A font engine
// renders the glyphs; the canvas sees only this.
class FontFace {
 public:
  virtual ~FontFace() = default;
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  // The cell: Height() rows, the baseline Ascent() rows below its top.
  int Ascent() const { return FAscent; }
  int Height() const { return FHeight; }

  // A character the face lacks is drawn from its fallback, or as the face's '?'.
  const Glyph& glyph(char32_t c) {
    if (c >= kDirect) return Far(c);
    if (!FLoaded[c]) {
      FLoaded[c] = true;
      FGlyphs[c] = Make(c);
    }
    return FGlyphs[c];
  }
  std::span<const GlyphRun> runs(const Glyph& g) const {
    return {FRuns.data() + g.firstRun, g.runCount};
  }
  // The advances, and the overhang of a synthesised bold face past the last of them.
  int TextWidth(std::string_view utf8);

  // The family of the face actually drawn with, which a fallback may have chosen.
  virtual std::string Family() const = 0;

 protected:
  FontFace(int ascent, int height, int overhang) : FAscent(ascent), FHeight(height), FOverhang(overhang) {}

  // Renders c's glyph, giving its ink to Ink row by row from the top, left to right within a
  // row; returns its advance, or none (and no ink) when the face lacks c.
  virtual std::optional<int> Render(char32_t c) = 0;
  // A face that has c, owned by the engine and alive as long as it, scaled so that its ascent and
  // descent fit this face's cell; its glyph is drawn on this face's baseline with its own advance.
  virtual FontFace* FallbackFor(char32_t) { return nullptr; }
  // Columns x0..x1-1 of row y, as GlyphRun counts them; joins a run it touches on the same row.
  void Ink(long y, long x0, long x1);

 private:
  static constexpr char32_t kDirect = 256;  // code points below it are kept in an array

  Glyph Make(char32_t c);
  const Glyph& Far(char32_t c);

  int FAscent;
  int FHeight;
  int FOverhang;
  std::array<Glyph, kDirect> FGlyphs{};
  std::array<bool, kDirect> FLoaded{};
  std::unordered_map<char32_t, Glyph> FFar;
  std::vector<GlyphRun> FRuns;
  std::uint32_t FFirstRun = 0;  // of the glyph being rendered
};

// Resolves TFonts to faces and keeps them: a FontFace pointer stays valid while the engine lives.
// Not thread-safe: one thread at a time (the UI thread, or one that is done before it draws).
class FontEngine {
 public:
  FontEngine() = default;
  virtual ~FontEngine() = default;
  FontEngine(const FontEngine&) = delete;
  FontEngine& operator=(const FontEngine&) = delete;

  // The engine TCanvas draws with: FreeType's on Linux, GDI's on Windows, whichever is linked.
  static FontEngine& Default();

  // nullptr when no font at all can be loaded.
  FontFace* Face(const TFont& font) {
    if (FLast < FResolved.size() && FResolved[FLast].Matches(font, font.Height())) return FResolved[FLast].face;
    return Lookup(font, font.Height());
  }
  // The face for the font at scale n (120ths): its height x n / 120, rounded (half away from zero).
  FontFace* Face(const TFont& font, int n);

 protected:
  // height is a TFont height other than 0, within +-1000 pixels (which keeps glyph runs inside
  // 16 bits): negative, the character height; positive, the cell height.
  virtual FontFace* Resolve(const std::string& name, int height, bool bold, bool italic) = 0;

 private:
  struct Resolved {
    std::string name;
    int height;
    TFontStyles style;
    FontFace* face;
    bool Matches(const TFont& f, int h) const {
      return h == height && (f.Style() & (fsBold | fsItalic)) == style && f.Name() == name;
    }
  };

  FontFace* Lookup(const TFont& font, int height);

  std::vector<Resolved> FResolved;
  std::size_t FLast = 0;
};
