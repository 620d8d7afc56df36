// The palette, gradient and groupbox sub-commands of quenlow-render, run as a user runs them.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/Png.h"
#include "gfx/TCanvas.h"
#include "tests/support/RenderTool.h"

namespace {

namespace fs = std::filesystem;

using RenderControls = RenderToolTest;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct PaletteCase {
  std::vector<std::string> args;
  std::size_t count;                               // lines printed
  std::vector<std::pair<int, std::string>> lines;  // some of them, by index
};

TEST_F(RenderControls, Palette) {
  const PaletteCase cases[] = {
      {{}, 256, {{0, "0 0 0 255"}, {1, "1 0 0 254"}, {128, "128 0 0 127"}, {255, "255 0 0 0"}}},
      {{"--direction", "fdBottomToTop"}, 256, {{0, "0 0 0 0"}, {254, "254 0 0 254"}, {255, "255 0 0 255"}}},
      {{"--colors", "4", "--direction", "fdBottomToTop"},
       5, {{0, "0 0 0 0"}, {1, "1 0 0 63"}, {2, "2 0 0 127"}, {3, "3 0 0 191"}, {4, "4 0 0 255"}}},
      {{"--colors", "6", "--direction", "fdBottomToTop", "--start", "14", "--end", "clBlack"},
       7, {{0, "0 14 0 0"}, {1, "1 11 0 0"}, {2, "2 9 0 0"}, {3, "3 6 0 0"}, {4, "4 4 0 0"},
           {5, "5 2 0 0"}, {6, "6 0 0 0"}}},
      {{"--colors", "256"}, 256, {{255, "255 0 0 0"}}},
      {{"--colors", "0"}, 256, {{255, "255 0 0 0"}}},
      {{"--colors", "-7"}, 256, {{255, "255 0 0 0"}}},
      {{"--colors", "1", "--direction", "fdBottomToTop", "--start", "clBtnFace"},
       2, {{0, "0 192 192 192"}, {1, "1 0 0 255"}}},
      {{"--colors", "1", "--direction", "fdBottomToTop", "--start", "-16777201", "--end", "16711680"},
       2, {{0, "0 192 192 192"}, {1, "1 0 0 255"}}},
      {{"--end", "clYellow", "--colors", "1"}, 2, {{0, "0 255 255 0"}, {1, "1 0 0 0"}}},
  };
  for (const PaletteCase& c : cases) {
    std::vector<std::string> args = {"palette"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = Run(args);
    SCOPED_TRACE(testing::PrintToString(args));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), c.count);
    for (const auto& [i, line] : c.lines) EXPECT_EQ(lines[std::size_t(i)], line);
  }
}

TEST_F(RenderControls, GradientIsTheStripAsPainted) {
  const Result r = Run({"gradient", Out("top.png"), "--width", "292", "--height", "17", "--direction",
                        "fdBottomToTop"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");
  const std::optional<Surface> png = ReadPng(Out("top.png"));
  ASSERT_TRUE(png);
  ASSERT_EQ(png->width(), 292);
  ASSERT_EQ(png->height(), 17);
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 292; ++x) ASSERT_EQ(png->at(x, y), Pixel(15 * (y + 1))) << x << "," << y;
}

TEST_F(RenderControls, GradientOfOnePixel) {
  const Result r = Run({"gradient", Out("dot.png"), "--width", "1", "--height", "1", "--colors", "1",
                        "--start", "clRed", "--direction", "fdLeftToRight"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::optional<Surface> png = ReadPng(Out("dot.png"));
  ASSERT_TRUE(png);
  ASSERT_EQ(png->width(), 1);
  ASSERT_EQ(png->height(), 1);
  EXPECT_EQ(png->at(0, 0), Pixel(0xFF0000));
}

struct BoxCase {
  std::vector<std::string> args;
  std::string caption;                         // as the box draws it
  std::vector<std::pair<Point, Pixel>> pixels;  // of the 260 x 43 picture
};

TEST_F(RenderControls, GroupBox) {
  constexpr Pixel kFace = 0xC0C0C0, kShadow = 0x808080, kLight = 0xFFFFFF, kThick = 0x808080;
  const BoxCase cases[] = {
      {{"--caption", "System Statistics:"},
       "System Statistics:",
       {{{0, 0}, kShadow}, {{1, 1}, kLight}, {{259, 1}, kLight}, {{258, 2}, kShadow},
        {{4, 10}, kThick}, {{100, 17}, kLight}, {{100, 30}, kFace}, {{0, 42}, kShadow},
        {{1, 42}, kLight}}},
      {{}, "TVelmarGroupBx", {{{4, 10}, kThick}}},
      {{"--caption", "A & B", "--style", "stCaptionOnTop", "--alignment", "taRightJustify", "--color", "clRed",
        "--highlight", "clYellow", "--shadow", "65280", "--draw-style", "dsStandard"},
       "A & B",
       {{{0, 0}, 0xFF0000}, {{0, 5}, 0x00FF00}, {{100, 6}, 0xFFFF00},
        {{100, 30}, 0xFF0000}, {{1, 42}, 0xFF0000}}},
      {{"--caption", "", "--style", "stCaptionThickBottom", "--thick-color", "clNavy"},
       "",
       {{{100, 27}, kShadow}, {{100, 28}, 0x000080}, {{100, 40}, 0x000080}, {{100, 26}, kFace}}},
  };
  for (const BoxCase& c : cases) {
    std::vector<std::string> args = {"groupbox", Out("box.png"), "--width", "260", "--height", "43"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(testing::PrintToString(args));
    const Result r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    TCanvas measure;  // the box's font is the canvas's default, "MS Sans Serif" at -11
    EXPECT_EQ(r.out, "T=" + std::to_string(measure.TextHeight("A")) +
                         " TW=" + std::to_string(measure.TextWidth(c.caption)) + "\n");
    const std::optional<Surface> png = ReadPng(Out("box.png"));
    ASSERT_TRUE(png);
    ASSERT_EQ(png->width(), 260);
    ASSERT_EQ(png->height(), 43);
    for (const auto& [p, want] : c.pixels) EXPECT_EQ(png->at(p.x, p.y), want) << p.x << "," << p.y;
  }
}

TEST_F(RenderControls, BadArgumentsWriteNothing) {
  const std::vector<std::vector<std::string>> cases = {
      {"palette", "extra"},
      {"palette", "--colors"},
      {"palette", "--colors", "12x"},
      {"palette", "--colors", "99999999999"},
      {"palette", "--direction", "fdUp"},
      {"palette", "--start", "clPink"},
      {"palette", "--end", ""},
      {"palette", "--bogus", "1"},
      {"gradient", "--width", "4", "--height", "4"},
      {"gradient", "OUT", "--width", "0", "--height", "4"},
      {"gradient", "OUT", "--width", "4", "--height", "-1"},
      {"gradient", "OUT", "--width", "4"},
      {"gradient", "OUT", "--width", "100000", "--height", "4"},
      {"gradient", "OUT", "OUT", "--width", "4", "--height", "4"},
      {"gradient", "OUT", "--width", "4", "--height", "4", "--colors", "1", "--colors", "2"},
      {"groupbox", "OUT", "--width", "abc", "--height", "4"},
      {"groupbox", "OUT", "--width", "4", "--height", "4", "--style", "stNone"},
      {"groupbox", "OUT", "--width", "4", "--height", "4", "--alignment", "taMiddle\nsecond line"},
      {"groupbox", "OUT", "--width", "4", "--height", "4", "--draw-style", "dsFast"},
      {"groupbox", "OUT", "--width", "4", "--height", "4", "--thick-color", "1.5"},
      {"groupbox", "OUT", "--width", "4", "--height", "4", "--font", "Arial"},
      {"groupbox", "/nonexistent/box.png", "--width", "4", "--height", "4"},
  };
  for (std::vector<std::string> args : cases) {
    for (std::string& a : args)
      if (a == "OUT") a = Out("x.png");
    SCOPED_TRACE(testing::PrintToString(args));
    const Result r = Run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_TRUE(fs::is_empty(dir / "out"));
  }
}

}  // namespace
