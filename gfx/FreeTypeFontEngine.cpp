/*
 * Opens font files with FreeType and delivers their glyphs as one-bit runs. Resolve sends two
 * names to fixed files, and other names or failed files to fontconfig through Match; the work ends
 * in Open for outlines or OpenStrike for bitmap sizes. Both store the face in FFaces, which owns
 * it, so a repeated request gets the same pointer. Render runs later, when the base class first
 * needs a character, and hands the ink to Ink.
 */
#include "gfx/FreeTypeFontEngine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H
#include FT_TRUETYPE_TABLES_H

#include "gfx/Windows1252.h"

namespace {

// Face names compare as Windows compares them: without regard to ASCII case.
bool SameName(std::string_view a, std::string_view b) {
  // The four-iterator form also compares lengths, so "Arial" does not match "Arial Narrow".
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch; };
    return lower(x) == lower(y);
  });
}

// FreeType's 26.6 values count 64ths of a pixel: 640 gives 10, 641 gives 11.
int CeilPixels(FT_Long f26dot6) { return int((f26dot6 + 63) >> 6); }

}  // namespace

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUENLOW_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(QUENLOW_ASAN)
// fontconfig 2.14 loses a buffer while parsing its configuration files: not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

FontEngine& FontEngine::Default() {
  static FreeTypeFontEngine engine;
  return engine;
}

FreeTypeFontFace::FreeTypeFontFace(FT_Face face, int ascent, int height, bool syntheticBold)
    : FontFace(ascent, height, syntheticBold ? 1 : 0), FFace(face), FSyntheticBold(syntheticBold) {
  FUnicode = face->charmap && face->charmap->encoding == FT_ENCODING_UNICODE;
}

FreeTypeFontFace::~FreeTypeFontFace() { FT_Done_Face(FFace); }

std::string FreeTypeFontFace::Family() const { return FFace->family_name ? FFace->family_name : ""; }
std::string FreeTypeFontFace::StyleName() const { return FFace->style_name ? FFace->style_name : ""; }

// Each return without a value comes before the first call to Ink, so Make can go on to a fallback
// with no stray runs.
std::optional<int> FreeTypeFontFace::Render(char32_t c) {
  constexpr FT_Int32 kFlags = FT_LOAD_RENDER | FT_LOAD_TARGET_MONO;
  FT_UInt index = 0;
  if (FUnicode) {
    index = FT_Get_Char_Index(FFace, c);
    // Index 0 is the missing-glyph shape; refusing it here gives the fallback face a chance.
    if (index == 0) return std::nullopt;
  } else {
    // A code-page face draws its own stand-in (index 0) for the codes it leaves empty.
    const std::optional<unsigned char> code = ToWindows1252(c);
    if (!code) return std::nullopt;
    index = FT_Get_Char_Index(FFace, *code);
  }
  // A glyph that will not load is replaced by glyph 0, unless that is the one that just failed.
  if (FT_Load_Glyph(FFace, index, kFlags) != 0 && (index == 0 || FT_Load_Glyph(FFace, 0, kFlags) != 0))
    return std::nullopt;

  const FT_GlyphSlot slot = FFace->glyph;
  const FT_Bitmap& bm = slot->bitmap;
  const bool mono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
  // The ink test below reads only one-bit and 8-bit grey rows.
  if (!mono && bm.pixel_mode != FT_PIXEL_MODE_GRAY) return std::nullopt;

  const int rows = int(bm.rows), cols = int(bm.width);
  const std::ptrdiff_t pitch = bm.pitch;
  // A negative pitch means the rows are stored bottom-up.
  const unsigned char* first = pitch < 0 ? bm.buffer - pitch * (rows - 1) : bm.buffer;
  const auto ink = [&](const unsigned char* line, int x) {
    // The leftmost pixel of a one-bit row is the high bit: x = 10 tests 0x20 in byte 1.
    return mono ? (line[x >> 3] & (0x80 >> (x & 7))) != 0 : line[x] >= 128;
  };
  const int extra = FSyntheticBold ? 1 : 0;  // the second copy, one pixel to the right
  for (int row = 0; row < rows; ++row) {
    // The top row comes first for either sign: with pitch -2 and 3 rows, the lines are at buffer +
    // 4, + 2 and + 0.
    const unsigned char* line = first + pitch * row;
    // bitmap_top counts up from the baseline: with ascent 11 and bitmap_top 8, the first row is
    // cell row 3.
    const long y = long(Ascent()) - slot->bitmap_top + row;
    for (int x = 0; x < cols;) {
      if (!ink(line, x)) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < cols && ink(line, x)) ++x;
      // Widening a run by one equals drawing it twice, one pixel apart: pixels 2 to 4 become
      // columns 2 to 5. If the gap after it was a single pixel, the next run now touches it and
      // Ink joins them.
      Ink(y, long(slot->bitmap_left) + start, long(slot->bitmap_left) + x + extra);
    }
  }
  // Rounds 64ths to whole pixels: 416 (6.5 pixels) gives 7, or 8 with synthetic bold.
  return int((slot->advance.x + 32) >> 6) + extra;
}

FreeTypeFontEngine::FreeTypeFontEngine(FontPlaces places) : FPlaces(std::move(places)) {
  if (FT_Init_FreeType(&FLibrary) != 0) {
    // The null handle makes Resolve return no face, and tells the destructor there is nothing to
    // release.
    FLibrary = nullptr;
    return;
  }
  // The classic TrueType hinter, as a monochrome Windows desktop renders.
  FT_UInt v35 = TT_INTERPRETER_VERSION_35;
  FT_Property_Set(FLibrary, "truetype", "interpreter-version", &v35);
}

FreeTypeFontEngine::~FreeTypeFontEngine() {
  // Members are destroyed only after this body, and FT_Done_FreeType also closes the faces still
  // open, so without this line each FT_Face would be released twice.
  FFaces.clear();
  if (FLibrary) FT_Done_FreeType(FLibrary);
}

FontFace* FreeTypeFontEngine::Resolve(const std::string& name, int height, bool bold, bool italic) {
  if (!FLibrary) return nullptr;
  FontFace* face = nullptr;
  if (SameName(name, "MS Sans Serif")) {
    face = OpenStrike(FPlaces.wineFonts + "/sserife.fon", height, bold);
  } else if (SameName(name, "Arial")) {
    static constexpr const char* kFiles[4] = {
        "LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
        "LiberationSans-BoldItalic.ttf"};
    // Bold adds 1 and italic 2, so bold italic picks entry 3.
    face = Open(FPlaces.liberation + "/" + kFiles[(bold ? 1 : 0) + (italic ? 2 : 0)], 0, height, bold);
  }
  if (!face && FPlaces.fontconfig) face = Match(name, height, bold, italic);
  // Match also returns null when the file it found will not open, which this generic family may
  // still make good.
  if (!face && FPlaces.fontconfig) face = Match("sans-serif", height, bold, italic);
  return face;
}

// A scalable face: a negative height is the em size in pixels, a positive one the cell height,
// both measured as GDI does, on usWinAscent + usWinDescent.
FontFace* FreeTypeFontEngine::Open(const std::string& path, int faceIndex, int height, bool bold) {
  // The newlines keep the fields apart: index 1 with height 23 cannot read the same as index 12
  // with height 3.
  const std::string key = path + '\n' + std::to_string(faceIndex) + '\n' + std::to_string(height) +
                          (bold ? "\nb" : "\nr");
  if (const auto it = FFaces.find(key); it != FFaces.end()) return it->second.get();

  FT_Face face = nullptr;
  if (FT_New_Face(FLibrary, path.c_str(), faceIndex, &face) != 0) return nullptr;
  if (!FT_IS_SCALABLE(face)) {
    // OpenStrike searches the file's faces itself, so neither this handle nor faceIndex is passed
    // on.
    FT_Done_Face(face);
    return OpenStrike(path, height, bold);
  }
  // Without a Unicode map the first map is used; unless that is Unicode, Render then looks
  // characters up by their Windows-1252 codes.
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 && face->num_charmaps > 0)
    FT_Set_Charmap(face, face->charmaps[0]);

  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const bool win = os2 && os2->usWinAscent + os2->usWinDescent > 0;
  const long ascender = win ? os2->usWinAscent : face->ascender;
  // FreeType's descender is negative below the baseline, while usWinDescent is positive there.
  const long descender = win ? os2->usWinDescent : -face->descender;
  // The em replaces a sum of zero or less, because cellUnits is a divisor below.
  const long cellUnits = ascender + descender > 0 ? ascender + descender : face->units_per_EM;

  int ascent = 0, cell = 0;
  FT_Error error = 0;
  if (height < 0) {
    // tmAscent and tmDescent each rounded up, so the cell holds the face's tallest glyphs.
    error = FT_Set_Pixel_Sizes(face, 0, FT_UInt(-height));
    // Needs the size set just above, since y_scale depends on it. An ascent of 9.96 pixels and a
    // descent of 2.33 give 10 and 3, a cell of 13.
    ascent = CeilPixels(FT_MulFix(ascender, face->size->metrics.y_scale));
    cell = ascent + CeilPixels(FT_MulFix(descender, face->size->metrics.y_scale));
  } else {
    // With 1000 units per em and 1250 per cell, a height of 20 gives an em of 16, passed as 1024
    // 64ths; at 72 dpi a point is one pixel.
    const double em = double(height) * face->units_per_EM / double(cellUnits);
    error = FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(em * 64)), 72, 72);
    cell = height;
    ascent = int(std::lround(double(height) * double(ascender) / double(cellUnits)));
  }
  if (error != 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  const bool synthetic = bold && !(face->style_flags & FT_STYLE_FLAG_BOLD);
  // Entered only after the size call succeeded, so a failed face leaves no entry for the lookup
  // above to find.
  auto& slot = FFaces[key];
  slot = std::make_unique<FreeTypeFontFace>(face, ascent, cell, synthetic);
  return slot.get();
}

// A bitmap font: the strike of all its faces nearest the request (the smaller on a tie), a
// negative height matched against the strike's em (cell less internal leading), a positive one
// against its cell.
FontFace* FreeTypeFontEngine::OpenStrike(const std::string& path, int height, bool bold) {
  // The choice is made once per file and height: a bold request and its regular twin share it.
  const std::string choiceKey = path + '\n' + std::to_string(height);
  auto choice = FStrikes.find(choiceKey);
  if (choice == FStrikes.end()) choice = FStrikes.emplace(choiceKey, ChooseStrike(path, height)).first;
  const auto [bestFace, bestStrike, bestCell] = choice->second;
  // The failed choice stays in FStrikes, so the bold twin fails without searching the file again.
  if (bestFace < 0) return nullptr;

  // Keyed by strike, not height, so heights that choose the same strike share a face. The "s"
  // keeps strike 12 apart from Open's key for height 12.
  const std::string key = path + '\n' + std::to_string(bestFace) + "\ns" +
                          std::to_string(bestStrike) + (bold ? "\nb" : "\nr");
  if (const auto it = FFaces.find(key); it != FFaces.end()) return it->second.get();
  FT_Face face = nullptr;
  if (FT_New_Face(FLibrary, path.c_str(), bestFace, &face) != 0) return nullptr;
  // A .fon face has a single charmap that FreeType leaves unselected.
  if (!face->charmap && face->num_charmaps > 0) FT_Set_Charmap(face, face->charmaps[0]);
  if (FT_Select_Size(face, bestStrike) != 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  const int ascent = int(face->size->metrics.ascender >> 6);
  const bool synthetic = bold && !(face->style_flags & FT_STYLE_FLAG_BOLD);
  auto& slot = FFaces[key];
  slot = std::make_unique<FreeTypeFontFace>(face, ascent, bestCell, synthetic);
  return slot.get();
}

FreeTypeFontEngine::StrikeChoice FreeTypeFontEngine::ChooseStrike(const std::string& path, int height) {
  StrikeChoice best;
  int bestDistance = INT_MAX;
  FT_Long faces = 1;
  for (FT_Long i = 0; i < faces; ++i) {
    FT_Face face = nullptr;
    if (FT_New_Face(FLibrary, path.c_str(), i, &face) != 0) {
      // Only face 0 tells how many faces there are, so its failure ends the search with face -1; a
      // later face that fails is skipped.
      if (i == 0) return best;
      continue;
    }
    if (i == 0) faces = face->num_faces;
    for (int s = 0; s < face->num_fixed_sizes; ++s) {
      const FT_Bitmap_Size& size = face->available_sizes[s];
      const int em = int((size.y_ppem + 32) >> 6);
      // A negative height turns the sum into a difference: em 13 and height -11 are 2 apart.
      const int distance = height < 0 ? std::abs(em + height) : std::abs(size.height - height);
      // For a height of 14, cells of 16 and 12 are both 2 away; the 12 wins whichever comes first.
      if (distance < bestDistance || (distance == bestDistance && size.height < best.cell)) {
        best = {int(i), s, size.height};
        bestDistance = distance;
      }
    }
    FT_Done_Face(face);
  }
  return best;
}

FontFace* FreeTypeFontEngine::Match(const std::string& family, int height, bool bold, bool italic) {
  if (!FcInit()) return nullptr;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return nullptr;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // The size only steers the choice of font, so the sign is dropped here; Open still gets the
  // signed height.
  FcPatternAddDouble(pattern, FC_PIXEL_SIZE, std::abs(height));
  // FcFontMatch expects both substitutions to have run: the configuration's rules first, then
  // defaults for what is still unset.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return nullptr;

  FontFace* face = nullptr;
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    // A match without an index leaves 0, the file's first face.
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    // The file name belongs to the match, which must therefore outlive this call.
    face = Open(reinterpret_cast<const char*>(file), index, height, bold);
  }
  FcPatternDestroy(match);
  return face;
}
