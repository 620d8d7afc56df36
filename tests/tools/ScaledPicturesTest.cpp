// The window and the two decorative controls as quenlow-render draws them at the scales between
// whole ones: pinned pictures, every one-pixel line one width, and no colour the 1x picture lacks
// (which enlarging a picture with any filter but the nearest would bring).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "gfx/FreeTypeFontEngine.h"
#include "gfx/Png.h"
#include "gfx/ScaleRule.h"
#include "gfx/ScaleSurface.h"
#include "tests/support/RenderTool.h"
#include "tests/support/Sha256.h"
#include "tests/support/TextPictures.h"

namespace {

constexpr Pixel kShadow = 0x808080, kHighlight = 0xFFFFFF, kBlack = 0x000000;

struct Picture {
  const char* name;
  std::vector<std::string> args;  // "OUT" stands for the output file
  int width, height;              // design pixels
  bool text;                      // drawn with the pinned font files
};

const char kDrives[] = "C 1048576000 2097152000\nD 5000000000 8000000000\nE 123456789 987654321\n";

std::vector<Picture> Pictures(const std::string& drives) {
  return {
      {"window", {"window", drives, "OUT"}, 292, 331, true},
      {"gradient", {"gradient", "OUT", "--width", "292", "--height", "17", "--direction", "fdBottomToTop"}, 292, 17,
       false},
      {"groupbox", {"groupbox", "OUT", "--width", "260", "--height", "43", "--caption", "System Statistics:"}, 260, 43,
       true},
  };
}

struct Scale {
  const char* arg;
  int n;
};
constexpr Scale kScales[] = {{"1", 120}, {"1.25", 150}, {"1.5", 180}, {"1.75", 210}, {"2", 240}};

// SHA-256 of the pixels, row by row as 0x00RRGGBB in little-endian order. Pictures with text hold for
// the font files the text pictures were pinned with.
const std::map<std::string, std::string> kPinned = {
    {"window 1", "f0303cabbc04ff2a1a03553b2cd704a7d467eda7831bf1a372cd817d92d7ff94"},
    {"window 1.25", "51215aded9c8c3a657b1554e6fded484f2d8611b7900b7bc0b22ab58bce4536f"},
    {"window 1.5", "b85f0b9a3082b364372a42aa08fca904782597bc37fabc659a73efdb137553db"},
    {"window 1.75", "40ee5a3813f4a3fc77f807cd0107702b1a77497a762bcc18bd6e52ac6b24e6fa"},
    {"window 2", "e09c0355c22f38d1caee4d3627022750d371a91e8e19533fce93f2ffedb9f557"},
    {"gradient 1", "67725ddd207ffd9e6c423ccce2cd4963dcde0db197d8d6f6335193787ed350d6"},
    {"gradient 1.25", "a85890e0e86bfe9dd9847431bf226a0d0de41cd4d15a42a87b452525c2df7939"},
    {"gradient 1.5", "50ca0bab2d2d617e8181caad75193369557e36d8c5033837578c77fb461a69a8"},
    {"gradient 1.75", "488947b9a10ee503563d7d03f52c2c9deb621d40f9a40d0655f6752ebe28ee75"},
    {"gradient 2", "76a0f657d12c38e7f61bd1795f5bb789a09363b1424c160efd7802a555f8fa3e"},
    {"groupbox 1", "43d269a314060ee6301fb54376430202511ce5714f8e6ccb9af0ae44cab6b849"},
    {"groupbox 1.25", "1943024ddd1a7a81fc30a2239e51dcf39c9cb9dee9b84fc6dcfad57feca82443"},
    {"groupbox 1.5", "d78241478096e4969c96074dae6b4aae1ae2bf1e9f96feff7ffcdcdf85f30619"},
    {"groupbox 1.75", "62b8aaa1d391727feb0435c920110a3982ce12ab403b8f833e585f988d817fe4"},
    {"groupbox 2", "a5ef4032ee594bcae7e2facaed1f4073a2a279671e0fdc3b2d4de51ff656edaa"},
};

std::string PixelHash(const Surface& s, const std::string& scratch) {
  {
    std::ofstream out(scratch, std::ios::binary);
    for (const Pixel p : s.pixels()) {
      const unsigned char b[4] = {static_cast<unsigned char>(p), static_cast<unsigned char>(p >> 8),
                                  static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 24)};
      out.write(reinterpret_cast<const char*>(b), 4);
    }
  }
  const std::string sha = Sha256OfFile(scratch);
  std::remove(scratch.c_str());
  return sha;
}

bool PinnedFonts() {
  const FontPlaces places;
  for (const text_pictures::PinnedFile& f : text_pictures::kPinnedFiles) {
    const std::string dir = std::string(f.file).ends_with(".fon") ? places.wineFonts : places.liberation;
    if (Sha256OfFile(dir + "/" + f.file) != f.sha256) return false;
  }
  return true;
}

// The lengths of the runs of line colours along a column (or a row) from..to, in device pixels.
std::vector<int> LineRuns(const Surface& s, bool column, int at, int from, int to) {
  std::vector<int> runs;
  Pixel last = 0xFFFFFFFF;
  for (int i = from; i < to; ++i) {
    const Pixel p = column ? s.at(at, i) : s.at(i, at);
    const bool line = p == kShadow || p == kHighlight || p == kBlack;
    if (line && p == last)
      ++runs.back();
    else if (line)
      runs.push_back(1);
    last = line ? p : 0xFFFFFFFF;
  }
  return runs;
}

class ScaledPictures : public RenderToolTest {
 protected:
  std::optional<Surface> At(const Picture& p, const Scale& s) {
    const std::string out = Out(std::string(p.name) + s.arg + ".png");
    std::vector<std::string> args = p.args;
    for (std::string& a : args)
      if (a == "OUT") a = out;
    args.insert(args.end(), {"--scale", s.arg});
    const Result r = Run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return ReadPng(out);
  }
};

TEST_F(ScaledPictures, AreTheSizeOfTheRuleAndPinned) {
  const std::vector<Picture> pictures = Pictures(Write("drives", kDrives));
  const bool fonts = PinnedFonts();
  if (!fonts) std::printf("the font files are not those the pictures with text were pinned with\n");
  std::string table;
  for (const Picture& p : pictures) {
    std::optional<Surface> one;
    for (const Scale& s : kScales) {
      const std::string label = std::string(p.name) + " " + s.arg;
      SCOPED_TRACE(label);
      const std::optional<Surface> picture = At(p, s);
      ASSERT_TRUE(picture);
      EXPECT_EQ(picture->width(), ToDevice(p.width, s.n));
      EXPECT_EQ(picture->height(), ToDevice(p.height, s.n));
      if (s.n == 120) one = picture;
      if (IsWholeScale(s.n)) {
        EXPECT_TRUE(picture->pixels() == ScaleSurface(*one, Blocks(s.n)).pixels()) << "in blocks";
      }
      const std::string sha = PixelHash(*picture, Out("pixels"));
      table += "    {\"" + label + "\", \"" + sha + "\"},\n";
      if (!p.text || fonts) {
        EXPECT_EQ(sha, kPinned.at(label));
      }
    }
  }
  RecordProperty("pictures", table);
  if (HasFailure()) std::printf("drawn now:\n%s", table.c_str());
}

TEST_F(ScaledPictures, DrawEveryOnePixelLineOneWidthAndNoColourThatOneXLacks) {
  const std::vector<Picture> pictures = Pictures(Write("drives", kDrives));
  std::map<std::string, std::set<Pixel>> colours;
  for (const Picture& p : pictures) {
    const std::optional<Surface> one = At(p, kScales[0]);
    ASSERT_TRUE(one);
    colours[p.name] = std::set<Pixel>(one->pixels().begin(), one->pixels().end());
  }
  for (const Scale& s : kScales) {
    SCOPED_TRACE(std::string("scale ") + s.arg);
    const int t = LineWidth(s.n);
    const auto E = [&](int x) { return ToDevice(x, s.n); };
    // Columns and rows that cross only frames, bevels, the gauge's border and filled areas (no
    // text, no dithered scroll track), in the window's and the box's design pixels. A run of a line
    // colour shorter than an area is one line: no two lines of one colour lie side by side there.
    struct Cut {
      const char* picture;
      bool column;
      int at, from, to;
    };
    const Cut cuts[] = {
        {"groupbox", true, 250, 0, 43},
        {"window", true, 17 + 153, 17 + 43, 17 + 166},  // between the gauge's bevel and "Size:"
        {"window", true, 17 + 140, 17 + 43, 17 + 166},  // through the combo box's field and the gauge
        {"window", false, 17 + 43 + 21, 17, 17 + 242},  // a drive panel's row between its lines of text
        {"window", false, 17 + 84 + 29, 17, 17 + 7},    // the next panel's left edge, before "Used:"
    };
    for (const Picture& p : pictures) {
      const std::optional<Surface> picture = At(p, s);
      ASSERT_TRUE(picture);
      for (const Pixel c : std::set<Pixel>(picture->pixels().begin(), picture->pixels().end()))
        EXPECT_TRUE(colours[p.name].count(c)) << p.name << ": colour " << std::hex << c << " is not in the 1x picture";
      for (const Cut& cut : cuts) {
        if (std::string(cut.picture) != p.name) continue;
        for (const int run : LineRuns(*picture, cut.column, E(cut.at) + (E(cut.at + 1) - E(cut.at)) / 2, E(cut.from),
                                      E(cut.to)))
          if (run < 5 * t) {
            EXPECT_EQ(run, t) << p.name << (cut.column ? " column " : " row ") << cut.at;
          }
      }
    }
  }
}

}  // namespace
