/*
 * Checks which face the engine picks for a font's name, height and style, what stands in when the
 * name or the files are missing, and which pixels the faces draw. Drawn text is compared as rows
 * of '#' and '.' with pinned pictures, which can match pixel for pixel only with the same font
 * files and the same FreeType. So both picture tests first hash the files and ask for the
 * library's version, and relax or drop the comparison when these differ. A changed picture fails
 * the test and leaves a fresh set in the build folder.
 */
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>
#include <algorithm>

#include <gtest/gtest.h>

#include "gfx/FreeTypeFontEngine.h"
#include "gfx/Utf8.h"
#include "tests/support/Sha256.h"
#include "tests/support/TextPictures.h"

namespace {

// Asks the engine for a face as a control would, through a TFont. The cast is not checked at run
// time, so it relies on the engine handing out FreeTypeFontFace objects; a null stays null, which
// callers test for. The TFont is gone on return, so the face must not depend on it.
FreeTypeFontFace* Face(FreeTypeFontEngine& engine, const char* name, int height, TFontStyles style) {
  TFont font;
  font.SetName(name);
  font.SetHeight(height);
  font.SetStyle(style);
  return static_cast<FreeTypeFontFace*>(engine.Face(font));
}

// A request and the face it must resolve to. synthetic tells a bold made from the regular face
// from a real bold one: bold "MS Sans Serif" stays "Regular" and is synthetic, while bold "Arial"
// finds the "Bold" style and is not.
struct FaceCase {
  const char* name;
  int height;
  TFontStyles style;
  const char* family;
  const char* styleName;
  bool synthetic;
};

TEST(FreeTypeFontEngine, FacesResolveByName) {
  const FaceCase cases[] = {
      {"MS Sans Serif", -11, 0, "MS Sans Serif", "Regular", false},
      {"MS Sans Serif", -11, fsBold, "MS Sans Serif", "Regular", true},
      {"Arial", -12, 0, "Liberation Sans", "Regular", false},
      {"Arial", -12, fsBold, "Liberation Sans", "Bold", false},
      {"ARIAL", -12, fsBold | fsItalic, "Liberation Sans", "Bold Italic", false},
  };
  // One engine serves all the cases, so the plain and bold requests for one name must be kept
  // apart.
  FreeTypeFontEngine engine;
  for (const FaceCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.style));
    FreeTypeFontFace* face = Face(engine, c.name, c.height, c.style);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->Family(), c.family);
    EXPECT_EQ(face->StyleName(), c.styleName);
    EXPECT_EQ(face->SyntheticBold(), c.synthetic);
  }
}

TEST(FreeTypeFontEngine, UnknownNamesAndMissingFilesFallBack) {
  struct Case {
    const char* name;
    FontPlaces places;
  };
  // The first case has the default folders but an unknown name; the others have known names but
  // folders that do not exist. The true in their places lets a substitute be found.
  const Case cases[] = {
      {"No Such Face 4711", {}},
      {"MS Sans Serif", {"/nonexistent", "/nonexistent", true, ""}},
      {"Arial", {"/nonexistent", "/nonexistent", true, ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreeTypeFontEngine engine(c.places);
    FontFace* face = Face(engine, c.name, -11, 0);
    ASSERT_NE(face, nullptr);
    // Which face stands in is left open. It just has to be usable for layout, with a name, a
    // height and a digit that takes up room.
    EXPECT_NE(face->Family(), "");
    EXPECT_GT(face->Height(), 0);
    EXPECT_GT(face->TextWidth("0"), 0);
  }
}

// Past its largest strike the bitmap face stays at that strike (GDI would scale it instead).
TEST(FreeTypeFontEngine, ABitmapFaceGrowsNoFurtherThanItsLargestStrike) {
  FreeTypeFontEngine engine;
  // In GDI's convention a negative height asks for a character height and a positive one for a
  // cell height. Both requests are too large here and must end at the same 20-pixel cell.
  for (const int height : {-100, 100}) {
    FontFace* face = Face(engine, "MS Sans Serif", height, 0);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->Height(), 20) << height;
    EXPECT_EQ(face->TextWidth("0"), 9) << height;
  }
}

TEST(FreeTypeFontEngine, WithoutAnyFontNothingResolves) {
  // The same missing folders as in the fallback test, but with false in third place, so no
  // substitute is looked for and the result is null.
  FreeTypeFontEngine engine({"/nonexistent", "/nonexistent", false, ""});
  for (const char* name : {"MS Sans Serif", "Arial", "Courier"}) EXPECT_EQ(Face(engine, name, -11, 0), nullptr) << name;
}

// Asks the library that is loaded at run time, not the header's macros, since that is the code
// that draws. The query needs an FT_Library, so one is opened and closed just for it.
std::string FreeTypeVersion() {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return "";
  FT_Int major = 0, minor = 0, patch = 0;
  FT_Library_Version(library, &major, &minor, &patch);
  FT_Done_FreeType(library);
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

// Whether each face's file is the one the pictures were drawn from; says which files and which
// FreeType this test saw.
std::map<std::string, bool> PinnedFilesSeen(const std::string& freeType) {
  const FontPlaces places;
  std::map<std::string, bool> same;
  std::string seen;
  for (const text_pictures::PinnedFile& f : text_pictures::kPinnedFiles) {
    // Several entries may name the same file; it is hashed and reported once.
    if (same.count(f.file)) continue;
    const std::string dir = std::string(f.file).ends_with(".fon") ? places.wineFonts : places.liberation;
    // An unreadable file gives an empty hash and so counts as not pinned. The report shows 16
    // digits, but the comparison takes the whole hash.
    const std::string sha = Sha256OfFile(dir + "/" + f.file);
    same[f.file] = sha == f.sha256;
    seen += dir + "/" + f.file + " " + (sha.empty() ? "unreadable" : "sha256 " + sha.substr(0, 16)) +
            (same[f.file] ? " (the pinned file), " : " (not the pinned file), ");
  }
  seen += "FreeType " + freeType + (freeType == text_pictures::kPinnedFreeType ? " (pinned)" : " (pinned " +
                                    std::string(text_pictures::kPinnedFreeType) + ")");
  // The property goes into the test's XML report, the printed line into the console log.
  testing::Test::RecordProperty("fonts", seen);
  std::printf("text pictures: %s\n", seen.c_str());
  return same;
}

// The pictures the GDI engine is held to under Wine are what this engine draws from the files they
// were made from. When they change there, the new ones go to the build folder, to be looked at and
// copied over the pinned ones. From other files, or with another FreeType, the texts keep what the
// window's layout depends on.
TEST(FreeTypeFontEngine, DrawsThePinnedTextPictures) {
  const auto pinned = text_pictures::Pinned();
  const std::string freeType = FreeTypeVersion();
  const std::map<std::string, bool> sameFile = PinnedFilesSeen(freeType);
  // same drops to false at the first missing or changed picture, allPinned once a case could not
  // be compared pixel by pixel. Together they decide whether a fresh file is worth writing.
  bool same = true, allPinned = true;
  for (const text_pictures::Case& c : text_pictures::Cases()) {
    const std::string label = text_pictures::Label(c);
    SCOPED_TRACE(label);
    const auto it = pinned.find(label);
    const text_pictures::PinnedFile* file = text_pictures::FileOf(c);
    ASSERT_NE(file, nullptr);
    if (it == pinned.end()) {
      ADD_FAILURE() << "not pinned";
      same = false;
      // There is no picture to compare with, but the failure is not fatal, so the remaining cases
      // still run.
      continue;
    }
    if (!sameFile.at(file->file) || freeType != text_pictures::kPinnedFreeType) {
      allPinned = false;
      // LayoutFaults returns its findings as text, so an empty string means that the layout still
      // agrees with the pinned picture.
      EXPECT_EQ(text_pictures::LayoutFaults(c, it->second), "");
      continue;
    }
    const std::string picture = text_pictures::Picture(c);
    same = same && it->second == picture;
    EXPECT_EQ(it->second, picture);
  }
  // The loop finds cases without a picture; the count also finds pictures whose case is gone.
  EXPECT_EQ(pinned.size(), text_pictures::Cases().size());
  // Nothing is written unless all cases used the pinned files, or pictures drawn from other fonts
  // could be copied over the good ones.
  if (!allPinned || (same && pinned.size() == text_pictures::Cases().size())) return;
  const std::string fresh = QUENLOW_BINARY_DIR "/TextPictures.inc";
  // The pictures are wrapped as a raw string literal, so the file can be included as it is.
  std::ofstream(fresh) << "R\"pictures(\n" << text_pictures::Pictures() << ")pictures\"\n";
  ADD_FAILURE() << "The text pictures changed; if that is meant, copy " << fresh
                << " over tests/support/TextPictures.inc";
}

// The files the fallback pictures were drawn from: Debian 12's fonts-dejavu-core 2.37,
// fonts-wqy-microhei 0.2.0-beta and fonts-symbola 2.60, each the only face of its kind that
// FallbackFonts.conf lets fontconfig see.
constexpr const char* kFallbackFiles[][2] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "abdc775b21b1bc470d50c97e790d276f2054b7504e56e5bd3e64f48d68582322"},
    {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "2420e8078af796b19a3f6ef13de527a1a91c1e7171eea115926c614ced1009b3"},
    {"/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf",
     "af8bd8cc9c808272034651cb5ebf6c38370ae536fe631eb89462f127f11e793f"},
};

// The included file is itself the string literal that completes this definition.
constexpr std::string_view kFallbackPinned =
#include "tests/support/FallbackPictures.inc"
    ;

// The text as the face draws it: its cell, then a row of '#' and '.' each.
std::string PictureOf(FontFace& face, const std::string& text) {
  const int width = face.TextWidth(text), height = face.Height();
  std::vector<std::string> rows(std::size_t(height), std::string(std::size_t(width), '.'));
  int pen = 0;
  ForEachChar(text, [&](char32_t c) {
    const Glyph& g = face.glyph(c);
    // A run covers x0 up to but not including x1 on row y, counted from the pen: with the pen at
    // 6, a run from 1 to 3 fills columns 7 and 8. Parts outside the cell are cut off, which keeps
    // the indexing within rows.
    for (const GlyphRun& r : face.runs(g))
      for (int x = std::max(0, pen + r.x0); x < std::min(width, pen + r.x1); ++x)
        if (r.y >= 0 && r.y < height) rows[std::size_t(r.y)][std::size_t(x)] = '#';
    pen += g.advance;
  });
  std::string picture = std::to_string(width) + "x" + std::to_string(height) + "\n";
  for (const std::string& row : rows) picture += row + "\n";
  return picture;
}

// Names in scripts the classic face lacks are drawn from the fallback faces, on the classic face's
// baseline and inside its cell, plain and bold; none of their characters is a '?'. Characters no
// face has stay '?'.
TEST(FreeTypeFontEngine, WhatTheClassicFaceLacksComesFromAFallback) {
  for (const auto& file : kFallbackFiles)
    if (Sha256OfFile(file[0]).empty()) GTEST_SKIP() << file[0] << " is not installed (scripts/install-deps.sh installs it)";
  bool pinnedFiles = true;
  for (const auto& file : kFallbackFiles) pinnedFiles = pinnedFiles && Sha256OfFile(file[0]) == file[1];
  // The classic face and FreeType shape these pictures too, so they must match as well. Otherwise
  // the glyph checks below still run, without the pictures.
  pinnedFiles = pinnedFiles && PinnedFilesSeen(FreeTypeVersion()).at("sserife.fon") &&
                FreeTypeVersion() == text_pictures::kPinnedFreeType;

  FontPlaces places;
  places.fallbackConfig = QUENLOW_SOURCE_DIR "/tests/support/FallbackFonts.conf";
  FreeTypeFontEngine engine(places);
  // Cyrillic, Chinese, Greek, an emoji and accented Latin, each mixed with ASCII so that glyphs of
  // different faces meet on one line.
  const std::string names[] = {"d: [\u0424\u043E\u0442\u043E]", "e: /mnt/\u7528\u6237U\u76D8", "f: [\u0395\u03BB\u03BB\u03AC\u03B4\u03B1]",
                               "g: /mnt/\U0001F600 USB", "h: [Caf\u00E9 \u0160kola]"};
  const auto pinned = [] {
    std::map<std::string, std::string> pictures;
    std::string_view rest = kFallbackPinned;
    while (rest.starts_with('\n')) rest.remove_prefix(1);
    while (!rest.empty()) {
      // Each entry is a label line, the picture and a blank line. The length end - eol takes in
      // the newline that ends the last row, as PictureOf writes it: "a\n1x1\n#\n\n" gives "a" and
      // "1x1\n#\n".
      const std::size_t eol = rest.find('\n'), end = rest.find("\n\n");
      if (eol == std::string_view::npos || end == std::string_view::npos) break;
      pictures[std::string(rest.substr(0, eol))] = std::string(rest.substr(eol + 1, end - eol));
      rest.remove_prefix(end + 2);
    }
    return pictures;
  }();
  std::string fresh;
  bool same = true;
  for (const TFontStyles style : {TFontStyles(0), TFontStyles(fsBold)}) {
    FontFace* face = Face(engine, "MS Sans Serif", -11, style);
    ASSERT_NE(face, nullptr);
    // This reference is held while further glyphs are fetched, so glyph() must not invalidate it.
    const Glyph& question = face->glyph(U'?');
    for (const std::string& name : names) {
      const std::string label = name + (style ? " bold" : " regular");
      SCOPED_TRACE(label);
      ForEachChar(name, [&](char32_t c) {
        const Glyph& g = face->glyph(c);
        // A character without a glyph shares the runs of '?', so an equal firstRun gives the
        // replacement away.
        EXPECT_TRUE(c == U'?' || g.firstRun != question.firstRun) << "U+" << std::hex << unsigned(c) << " is a '?'";
        EXPECT_GT(g.advance, 0);
        for (const GlyphRun& r : face->runs(g)) {
          EXPECT_GE(r.y, 0);
          EXPECT_LT(r.y, face->Height());
        }
      });
      const std::string picture = PictureOf(*face, name);
      // Written in the layout that the parser above reads back.
      fresh += label + "\n" + picture + "\n";
      if (!pinnedFiles) continue;
      const auto it = pinned.find(label);
      same = same && it != pinned.end() && it->second == picture;
      EXPECT_TRUE(it != pinned.end() && it->second == picture) << picture;
    }
    // A private-use character no installed face draws.
    EXPECT_EQ(face->glyph(U'\uE000').firstRun, question.firstRun);
  }
  if (!pinnedFiles || same) return;
  const std::string out = QUENLOW_BINARY_DIR "/FallbackPictures.inc";
  std::ofstream(out) << "R\"pictures(\n" << fresh << ")pictures\"\n";
  ADD_FAILURE() << "The fallback pictures changed; if that is meant, copy " << out
                << " over tests/support/FallbackPictures.inc";
}

}  // namespace
