#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "gfx/FreeTypeFontEngine.h"
#include "tests/support/Sha256.h"
#include "tests/support/TextPictures.h"

namespace {

FreeTypeFontFace* Face(FreeTypeFontEngine& engine, const char* name, int height, TFontStyles style) {
  TFont font;
  font.SetName(name);
  font.SetHeight(height);
  font.SetStyle(style);
  return static_cast<FreeTypeFontFace*>(engine.Face(font));
}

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
  const Case cases[] = {
      {"No Such Face 4711", {}},
      {"MS Sans Serif", {"/nonexistent", "/nonexistent", true}},
      {"Arial", {"/nonexistent", "/nonexistent", true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreeTypeFontEngine engine(c.places);
    FontFace* face = Face(engine, c.name, -11, 0);
    ASSERT_NE(face, nullptr);
    EXPECT_NE(face->Family(), "");
    EXPECT_GT(face->Height(), 0);
    EXPECT_GT(face->TextWidth("0"), 0);
  }
}

// Past its largest strike the bitmap face stays at that strike (GDI would scale it instead).
TEST(FreeTypeFontEngine, ABitmapFaceGrowsNoFurtherThanItsLargestStrike) {
  FreeTypeFontEngine engine;
  for (const int height : {-100, 100}) {
    FontFace* face = Face(engine, "MS Sans Serif", height, 0);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->Height(), 20) << height;
    EXPECT_EQ(face->TextWidth("0"), 9) << height;
  }
}

TEST(FreeTypeFontEngine, WithoutAnyFontNothingResolves) {
  FreeTypeFontEngine engine({"/nonexistent", "/nonexistent", false});
  for (const char* name : {"MS Sans Serif", "Arial", "Courier"}) EXPECT_EQ(Face(engine, name, -11, 0), nullptr) << name;
}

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
    if (same.count(f.file)) continue;
    const std::string dir = std::string(f.file).ends_with(".fon") ? places.wineFonts : places.liberation;
    const std::string sha = Sha256OfFile(dir + "/" + f.file);
    same[f.file] = sha == f.sha256;
    seen += dir + "/" + f.file + " " + (sha.empty() ? "unreadable" : "sha256 " + sha.substr(0, 16)) +
            (same[f.file] ? " (the pinned file), " : " (not the pinned file), ");
  }
  seen += "FreeType " + freeType + (freeType == text_pictures::kPinnedFreeType ? " (pinned)" : " (pinned " +
                                    std::string(text_pictures::kPinnedFreeType) + ")");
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
      continue;
    }
    if (!sameFile.at(file->file) || freeType != text_pictures::kPinnedFreeType) {
      allPinned = false;
      EXPECT_EQ(text_pictures::LayoutFaults(c, it->second), "");
      continue;
    }
    const std::string picture = text_pictures::Picture(c);
    same = same && it->second == picture;
    EXPECT_EQ(it->second, picture);
  }
  EXPECT_EQ(pinned.size(), text_pictures::Cases().size());
  if (!allPinned || (same && pinned.size() == text_pictures::Cases().size())) return;
  const std::string fresh = QUENLOW_BINARY_DIR "/TextPictures.inc";
  std::ofstream(fresh) << "R\"pictures(\n" << text_pictures::Pictures() << ")pictures\"\n";
  ADD_FAILURE() << "The text pictures changed; if that is meant, copy " << fresh
                << " over tests/support/TextPictures.inc";
}

}  // namespace
