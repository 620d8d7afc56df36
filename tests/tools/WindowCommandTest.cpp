// quenlow-render window and icon, run as a user runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "gfx/Png.h"
#include "gfx/ScaleSurface.h"
#include "tests/support/RenderTool.h"

namespace {

using WindowCommand = RenderToolTest;

// Runs the tool with an argument list, then reads back the PNG it wrote and samples a few pixels
// or compares whole pictures. Write puts the drives text in a file, Out names the picture, and Run
// returns the exit status with what was printed. Two colours tell the samples apart, blue where
// nothing covers the background and grey on a panel's face.
constexpr Pixel kBlue = 0x0000FF, kFace = 0xC0C0C0;

// Scroll box row y (window client row 17 + y) at a column inside the drive panels.
Pixel BoxPixel(const Surface& s, int y) { return s.at(17 + 120, 17 + y); }

TEST_F(WindowCommand, DrawsTheClientAreaOfTheDesignSize) {
  const std::string drives = Write("drives", "C 1048576 3145728\n");
  const Result r = Run({"window", drives, Out("w.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");
  const std::optional<Surface> png = ReadPng(Out("w.png"));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width(), 292);
  EXPECT_EQ(png->height(), 331);
  // Box row 60 is picture row 77 and box row 100 is picture row 117, both at column 137.
  EXPECT_EQ(BoxPixel(*png, 60), kFace) << "C's panel under the header";
  EXPECT_EQ(BoxPixel(*png, 100), kBlue) << "nothing below C";
  EXPECT_EQ(png->at(100, 312), kBlue) << "the band above the bottom strip";
}

TEST_F(WindowCommand, EachFurtherBlockIsOneMorePass) {
  // D answers only in the second pass, and is shown by it under C.
  const std::string drives = Write("drives", "C 1048576 3145728\n---\nC 1048576 3145728\nD 1 2\n");
  ASSERT_EQ(Run({"window", drives, Out("w.png")}).status, 0);
  const std::optional<Surface> png = ReadPng(Out("w.png"));
  ASSERT_TRUE(png);
  // The same spot is blue in the test above, where the file has one block, so grey here shows that
  // the second block was read and drawn.
  EXPECT_EQ(BoxPixel(*png, 100), kFace);
}

TEST_F(WindowCommand, HeightFollowsTheResizeRule) {
  const std::string drives = Write("drives", "");
  // The picture has 27 rows fewer than the height asked for: 458 - 27 = 431, which is 100 more
  // than the default 331.
  ASSERT_EQ(Run({"window", drives, Out("tall.png"), "--height", "458"}).status, 0);
  const std::optional<Surface> png = ReadPng(Out("tall.png"));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->height(), 431);
  EXPECT_EQ(png->at(100, 411), kBlue) << "the 3-px band, 100 px lower";
  EXPECT_EQ(png->at(100, 395), kFace) << "the foot panel, 100 px lower";
}

TEST_F(WindowCommand, AScaleShowsEveryPixelAsABlock) {
  const std::string drives = Write("drives", "C 1048576 3145728\n");
  ASSERT_EQ(Run({"window", drives, Out("one.png"), "--height", "200"}).status, 0);
  const std::optional<Surface> one = ReadPng(Out("one.png"));
  ASSERT_TRUE(one);
  for (const char* n : {"1", "2", "3", "4"}) {
    SCOPED_TRACE(std::string("--scale ") + n);
    const std::string out = Out(std::string("scaled") + n + ".png");
    ASSERT_EQ(Run({"window", drives, out, "--height", "200", "--scale", n}).status, 0);
    const std::optional<Surface> scaled = ReadPng(out);
    ASSERT_TRUE(scaled);
    // The pixel lists carry no shape, so equal lists alone don't prove equal pictures; the two
    // size checks below settle that, up to 1168 x 692 at scale 4.
    EXPECT_TRUE(scaled->pixels() == ScaleSurface(*one, std::stoi(n)).pixels());
    EXPECT_EQ(scaled->width(), 292 * std::stoi(n));
    EXPECT_EQ(scaled->height(), 173 * std::stoi(n));
  }
}

TEST_F(WindowCommand, RefusesBadInputWithOneLineAndNoFile) {
  const std::string drives = Write("drives", "C 1 2\n");
  // A height of 27 would leave 27 - 27 = 0 rows, and scales 0 and 5 lie just outside the 1 to 4
  // drawn above. Write runs while the array is built, so the bad file exists before the first Run.
  const std::vector<std::string> cases[] = {
      {"window"},
      {"window", drives},
      {"window", Write("bad", "A 1 2\n"), Out("w.png")},
      {"window", (dir / "missing").string(), Out("w.png")},
      {"window", drives, Out("w.png"), "--height", "27"},
      {"window", drives, Out("w.png"), "--height", "tall"},
      {"window", drives, Out("w.png"), "--scale", "0"},
      {"window", drives, Out("w.png"), "--scale", "5"},
      {"window", drives, Out("w.png"), "--scale", "x"},
      {"window", drives, Out("w.png"), "--width", "300"},
      {"window", "--live", drives, Out("w.png")},
      {"window", drives, (dir / "no-such-folder" / "w.png").string()},
      {"icon", Out("i.png"), "--size", "0"},
  };
  for (const std::vector<std::string>& c : cases) {
    const Result r = Run(c);
    EXPECT_EQ(r.status, 2) << testing::PrintToString(c);
    EXPECT_EQ(r.out, "") << testing::PrintToString(c);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // The cases share one output folder, so a file left by one would fail the later ones too.
    EXPECT_TRUE(std::filesystem::is_empty(dir / "out")) << testing::PrintToString(c);
  }
}

TEST_F(WindowCommand, IconHasTheSizeAsked) {
  ASSERT_EQ(Run({"icon", Out("i.png"), "--size", "32"}).status, 0);
  const std::optional<Surface> png = ReadPng(Out("i.png"));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width(), 32);
  EXPECT_EQ(png->height(), 32);
}

}  // namespace
