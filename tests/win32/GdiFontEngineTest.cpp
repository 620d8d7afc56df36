#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/GdiFontEngine.h"
#include "platform/win32/Win32Headers.h"
#include "tests/support/Sha256.h"
#include "tests/support/TextPictures.h"
#include "tests/win32/UnderWine.h"

namespace {

// The pinned pictures are Wine's own "MS Sans Serif" and Liberation Sans, the faces Wine's GDI
// draws with once Wine's fonts are in the prefix; Windows has faces of its own.
FontFace* Face(FontEngine& engine, const char* name, int height, TFontStyles style) {
  TFont font;
  font.SetName(name);
  font.SetHeight(height);
  font.SetStyle(style);
  return engine.Face(font);
}

struct FaceCase {
  const char* name;
  int height;
  TFontStyles style;
  const char* family;
  int ascent;
  int cell;
  const char* text;
  int width;
};

TEST(GdiFontEngine, TheWindowsFacesAndMetrics) {
  if (!UnderWine()) GTEST_SKIP() << "pins the faces Wine draws with";
  const FaceCase cases[] = {
      {"MS Sans Serif", -11, 0, "MS Sans Serif", 11, 13, "0123456789", 60},
      // One pixel wider per character, and the overhang of the last.
      {"MS Sans Serif", -11, fsBold, "MS Sans Serif", 11, 13, "0123456789", 71},
      {"MS Sans Serif", 0, 0, "MS Sans Serif", 11, 13, "0", 6},
      {"ms sans serif", 13, 0, "MS Sans Serif", 11, 13, "0", 6},
      {"Arial", -12, fsBold, "Liberation Sans", 11, 14, "37%", 23},
      {"Arial", -12, 0, "Liberation Sans", 11, 14, "0", 7},
  };
  GdiFontEngine engine;
  for (const FaceCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.height) + " " + std::to_string(c.style));
    FontFace* face = Face(engine, c.name, c.height, c.style);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->Family(), c.family) << "Wine's fonts belong in the prefix's windows/Fonts folder";
    EXPECT_EQ(face->Ascent(), c.ascent);
    EXPECT_EQ(face->Height(), c.cell);
    EXPECT_EQ(face->TextWidth(c.text), c.width);
    EXPECT_EQ(face->TextWidth(""), 0);
  }
}

// Any name resolves: GDI's font mapper stands in for a face the system lacks.
TEST(GdiFontEngine, UnknownNamesResolveToSomeFace) {
  GdiFontEngine engine;
  FontFace* face = Face(engine, "No Such Face 4711", -11, 0);
  ASSERT_NE(face, nullptr);
  EXPECT_NE(face->Family(), "");
  EXPECT_GT(face->Height(), 0);
  EXPECT_GT(face->TextWidth("0"), 0);
  EXPECT_GT(face->runs(face->glyph('0')).size(), 0u);
}

std::vector<std::tuple<int, int, int>> Runs(FontFace& face, char32_t c) {
  std::vector<std::tuple<int, int, int>> runs;
  for (const GlyphRun& r : face.runs(face.glyph(c))) runs.emplace_back(r.y, r.x0, r.x1);
  return runs;
}

// The classic face is added for this process alone, where GDI's font linking does not reach: what
// it lacks comes from the first system face that has it (Tahoma under Wine), fitted to its cell
// and set on its baseline. What no face has is the face's '?', as is a character beyond 16 bits.
TEST(GdiFontEngine, WhatTheClassicFaceLacksComesFromASystemFaceInItsCell) {
  struct Case {
    char32_t c;
    bool drawn;
    bool onBaseline;  // its lowest ink is the row above the baseline
  };
  const Case cases[] = {
      {U'\u0414', true, false},  // CYRILLIC CAPITAL LETTER DE, with its feet below the baseline
      {U'\u0436', true, true},   // CYRILLIC SMALL LETTER ZHE
      {U'\u0378', false, false}, // unassigned
      {U'\U0001F4BE', false, false},
  };
  GdiFontEngine engine;
  for (const TFontStyles style : {TFontStyles(0), TFontStyles(fsBold)}) {
    FontFace* face = Face(engine, "MS Sans Serif", -11, style);
    ASSERT_NE(face, nullptr);
    const auto question = Runs(*face, U'?');
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(std::uint32_t(c.c)) + " style " + std::to_string(style));
      const auto runs = Runs(*face, c.c);
      if (!c.drawn) {
        EXPECT_EQ(runs, question);
        EXPECT_EQ(face->glyph(c.c).advance, face->glyph(U'?').advance);
        continue;
      }
      ASSERT_FALSE(runs.empty());
      EXPECT_NE(runs, question);
      EXPECT_GT(face->glyph(c.c).advance, 0);
      int lowest = -1;
      for (const auto& [y, x0, x1] : runs) {
        EXPECT_GE(y, 0);
        EXPECT_LT(y, face->Height());
        EXPECT_LT(x0, x1);
        lowest = std::max(lowest, y);
      }
      if (c.onBaseline) {
        EXPECT_EQ(lowest, face->Ascent() - 1);
      }
    }
    EXPECT_EQ(face->Family(), "MS Sans Serif") << "the face itself, whatever its fallbacks";
  }
}

const char* WineVersion() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  // Through void (*)(), which GCC takes as any function's type.
  const auto version = ntdll ? reinterpret_cast<const char* (*)()>(
                                   reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "wine_get_version")))
                             : nullptr;
  return version ? version() : "";
}

// The Wine whose GDI drew the pinned pictures from the pinned files (Debian 12's).
constexpr const char* kPinnedWine = "8.0";

// Wine's GDI draws "MS Sans Serif" from the prefix's copy of Wine's bitmap face and "Arial" from
// the Linux system's Liberation Sans. With those files and that Wine it draws the pinned pictures;
// with others, it keeps what the window's layout depends on. Which files and Wine it saw, it says.
TEST(GdiFontEngine, DrawsTheWindowsTextsAsFreeTypeDoes) {
  if (!UnderWine()) GTEST_SKIP() << "the pictures are of the faces Wine draws with";
  const std::string wine = WineVersion();
  std::map<std::string, bool> sameFile;
  std::string seen;
  for (const text_pictures::PinnedFile& f : text_pictures::kPinnedFiles) {
    if (sameFile.count(f.file)) continue;
    const std::string path = std::string(std::string(f.file).ends_with(".fon") ? "C:/windows/Fonts/"
                                                                                 : "Z:/usr/share/fonts/truetype/liberation/") +
                             f.file;
    const std::string sha = Sha256OfFile(path);
    sameFile[f.file] = sha == f.sha256;
    seen += path + " " + (sha.empty() ? "unreadable" : "sha256 " + sha.substr(0, 16)) +
            (sameFile[f.file] ? " (the pinned file), " : " (not the pinned file), ");
  }
  seen += "Wine " + wine + (wine == kPinnedWine ? " (pinned)" : " (pinned " + std::string(kPinnedWine) + ")");
  RecordProperty("fonts", seen);
  std::printf("text pictures: %s\n", seen.c_str());

  const auto pinned = text_pictures::Pinned();
  for (const text_pictures::Case& c : text_pictures::Cases()) {
    const std::string label = text_pictures::Label(c);
    SCOPED_TRACE(label);
    const auto it = pinned.find(label);
    ASSERT_NE(it, pinned.end()) << "not pinned: run the FreeType engine's tests on Linux";
    const text_pictures::PinnedFile* file = text_pictures::FileOf(c);
    ASSERT_NE(file, nullptr);
    if (sameFile.at(file->file) && wine == kPinnedWine)
      EXPECT_EQ(text_pictures::Picture(c), it->second);
    else
      EXPECT_EQ(text_pictures::LayoutFaults(c, it->second), "");
  }
}

}  // namespace
