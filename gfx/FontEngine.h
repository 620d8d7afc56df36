#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/TFont.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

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

// One face at one pixel size. Text is Windows-1252, one byte per character; each glyph is
// rendered monochrome on first use and kept as runs.
class FontFace {
 public:
  FontFace(FT_FaceRec_* face, int ascent, int height, bool syntheticBold);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  // The cell: Height() rows, the baseline Ascent() rows below its top.
  int Ascent() const { return FAscent; }
  int Height() const { return FHeight; }

  const Glyph& glyph(unsigned char c) {
    if (!FLoaded[c]) Load(c);
    return FGlyphs[c];
  }
  std::span<const GlyphRun> runs(const Glyph& g) const {
    return {FRuns.data() + g.firstRun, g.runCount};
  }
  int TextWidth(std::string_view text);

  std::string Family() const;
  std::string StyleName() const;
  bool SyntheticBold() const { return FSyntheticBold; }

 private:
  void Load(unsigned char c);

  FT_FaceRec_* FFace;
  int FAscent;
  int FHeight;
  bool FSyntheticBold;
  bool FUnicode = false;  // the face maps Unicode; otherwise bytes are its own codes
  std::array<Glyph, 256> FGlyphs{};
  std::array<bool, 256> FLoaded{};
  std::vector<GlyphRun> FRuns;
};

// Where the faces named in form definitions live; tests point these elsewhere.
struct FontPlaces {
  std::string wineFonts = "/usr/share/wine/fonts";
  std::string liberation = "/usr/share/fonts/truetype/liberation";
  bool fontconfig = true;
};

// Resolves TFonts to cached faces. "MS Sans Serif" is the Windows bitmap face from fonts-wine,
// "Arial" is Liberation Sans; any other name, or a file that will not load, goes to fontconfig's
// best match, then to "sans-serif". Faces are never released while the engine lives, so a
// FontFace pointer stays valid. Not thread-safe: the UI thread only.
class FontEngine {
 public:
  explicit FontEngine(FontPlaces places = {});
  ~FontEngine();
  FontEngine(const FontEngine&) = delete;
  FontEngine& operator=(const FontEngine&) = delete;

  // The engine TCanvas draws with.
  static FontEngine& Default();

  // nullptr when no font at all can be loaded.
  FontFace* Face(const TFont& font) {
    if (FLast < FResolved.size() && FResolved[FLast].Matches(font)) return FResolved[FLast].face;
    return Lookup(font);
  }

 private:
  struct Resolved {
    std::string name;
    int height;
    TFontStyles style;
    FontFace* face;
    bool Matches(const TFont& f) const {
      return f.Height() == height && (f.Style() & (fsBold | fsItalic)) == style && f.Name() == name;
    }
  };

  FontFace* Lookup(const TFont& font);
  FontFace* Resolve(const std::string& name, int height, bool bold, bool italic);
  FontFace* Open(const std::string& path, int faceIndex, int height, bool bold);
  FontFace* OpenStrike(const std::string& path, int height, bool bold);
  FontFace* Match(const std::string& family, int height, bool bold, bool italic);

  FontPlaces FPlaces;
  FT_LibraryRec_* FLibrary = nullptr;
  std::map<std::string, std::unique_ptr<FontFace>> FFaces;  // by file, face index, size, bold
  std::vector<Resolved> FResolved;
  std::size_t FLast = 0;
};
