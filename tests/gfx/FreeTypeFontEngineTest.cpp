#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "gfx/FreeTypeFontEngine.h"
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

// The pictures the GDI engine is held to under Wine are what this engine draws. When they change,
// the new ones go to the build folder, to be looked at and copied over the pinned ones.
TEST(FreeTypeFontEngine, DrawsThePinnedTextPictures) {
  const auto pinned = text_pictures::Pinned();
  bool same = true;
  for (const text_pictures::Case& c : text_pictures::Cases()) {
    const std::string label = text_pictures::Label(c);
    SCOPED_TRACE(label);
    const auto it = pinned.find(label);
    const std::string picture = text_pictures::Picture(c);
    same = same && it != pinned.end() && it->second == picture;
    EXPECT_EQ(it == pinned.end() ? "(not pinned)" : it->second, picture);
  }
  EXPECT_EQ(pinned.size(), text_pictures::Cases().size());
  if (same && pinned.size() == text_pictures::Cases().size()) return;
  const std::string fresh = QUENLOW_BINARY_DIR "/TextPictures.inc";
  std::ofstream(fresh) << "R\"pictures(\n" << text_pictures::Pictures() << ")pictures\"\n";
  ADD_FAILURE() << "The text pictures changed; if that is meant, copy " << fresh
                << " over tests/support/TextPictures.inc";
}

}  // namespace
