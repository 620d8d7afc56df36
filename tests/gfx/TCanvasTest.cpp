/*
 * Draws lines and fills on small white surfaces and compares all their pixels with the expected
 * shape. Drawing calls take local coordinates, which the origin given to Attach moves onto the
 * surface, while the clip given there is in surface coordinates. Later clips are local and can
 * only narrow the area; a ScopedClip gives back the clip it found when it ends.
 */
#include "gfx/TCanvas.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "tests/gfx/PixelCheck.h"

namespace {

constexpr Pixel kRed = 0xFF0000;
const Rect kWhole{0, 0, 10, 10};

// from and to are local, drawn is in surface coordinates. The order of drawn does not matter, as
// it is only searched.
struct LineCase {
  const char* name;
  Point from, to;
  std::vector<Point> drawn;
  Point origin{};
  Rect clip = kWhole;  // surface coordinates
};

TEST(TCanvas, LineCoversItsStartAndNotItsEnd) {
  const LineCase cases[] = {
      {"right", {2, 5}, {7, 5}, {{2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}}},
      {"left", {7, 5}, {2, 5}, {{7, 5}, {6, 5}, {5, 5}, {4, 5}, {3, 5}}},
      {"down", {5, 2}, {5, 7}, {{5, 2}, {5, 3}, {5, 4}, {5, 5}, {5, 6}}},
      {"up", {5, 7}, {5, 2}, {{5, 7}, {5, 6}, {5, 5}, {5, 4}, {5, 3}}},
      {"down-right", {2, 2}, {6, 6}, {{2, 2}, {3, 3}, {4, 4}, {5, 5}}},
      {"up-left", {6, 6}, {2, 2}, {{6, 6}, {5, 5}, {4, 4}, {3, 3}}},
      {"up-right", {2, 6}, {6, 2}, {{2, 6}, {3, 5}, {4, 4}, {5, 3}}},
      {"down-left", {6, 2}, {2, 6}, {{6, 2}, {5, 3}, {4, 4}, {3, 5}}},
      {"one pixel", {4, 4}, {5, 4}, {{4, 4}}},
      {"zero length", {4, 4}, {4, 4}, {}},
      {"moved origin", {0, 0}, {3, 0}, {{2, 1}, {3, 1}, {4, 1}}, {2, 1}},
      {"clipped", {0, 4}, {9, 4}, {{3, 4}, {4, 4}, {5, 4}}, {}, {3, 0, 6, 10}},
      {"clipped diagonal", {0, 0}, {9, 9}, {{3, 3}, {4, 4}, {5, 5}}, {}, {3, 0, 6, 10}},
      {"off the surface", {-5, 9}, {20, 9}, {{0, 9}, {1, 9}, {2, 9}, {3, 9}, {4, 9}, {5, 9}, {6, 9}, {7, 9}, {8, 9}, {9, 9}}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    Surface s(10, 10, kWhite);
    TCanvas canvas;
    canvas.Attach(&s, c.origin, c.clip);
    canvas.Pen.Color = clRed;
    canvas.MoveTo(c.from.x, c.from.y);
    canvas.LineTo(c.to.x, c.to.y);
    // The pen moves to the end even though that pixel is not painted, or is clipped away, so a
    // following line starts there without a gap or a pixel drawn twice.
    EXPECT_EQ(canvas.PenPos, c.to);
    const auto inside = [&](int x, int y) {
      return std::find(c.drawn.begin(), c.drawn.end(), Point{x, y}) != c.drawn.end();
    };
    EXPECT_TRUE(PixelsFollow(s, inside, kRed, kWhite));
  }
}

struct FillCase {
  const char* name;
  Rect r;  // local
  Rect drawn;  // surface coordinates
  Point origin{};
  Rect clip = kWhole;
  TBrushStyle brush = bsSolid;
};

TEST(TCanvas, FillRectCoversLeftTopAndStopsBeforeRightBottom) {
  // In "touching the clip" the origin moves the rectangle to {3, 2, 4, 4}, which stops where the
  // clip starts, so nothing is painted. An inverted rectangle is empty and is not turned round.
  const FillCase cases[] = {
      {"plain", {2, 3, 7, 8}, {2, 3, 7, 8}},
      {"one pixel", {4, 4, 5, 5}, {4, 4, 5, 5}},
      {"inverted", {7, 8, 2, 3}, {}},
      {"past the surface", {8, 8, 20, 20}, {8, 8, 10, 10}},
      {"moved origin", {0, 0, 2, 2}, {3, 2, 5, 4}, {3, 2}},
      {"clip inside", {-10, -10, 100, 100}, {4, 4, 8, 9}, {3, 2}, {4, 4, 8, 9}},
      {"touching the clip", {0, 0, 1, 2}, {}, {3, 2}, {4, 4, 8, 9}},
      {"clip beyond the surface", {-10, -10, 100, 100}, {6, 0, 10, 3}, {}, {6, -5, 20, 3}},
      {"clear brush", {2, 3, 7, 8}, {}, {}, kWhole, bsClear},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.name);
    Surface s(10, 10, kWhite);
    TCanvas canvas;
    canvas.Attach(&s, c.origin, c.clip);
    canvas.Brush.Color = clRed;
    canvas.Brush.Style = c.brush;
    canvas.FillRect(c.r);
    EXPECT_TRUE(PixelsFollow(s, [&](int x, int y) { return c.drawn.contains(x, y); }, kRed, kWhite));
  }
}

TEST(TCanvas, ClipOnlyShrinksAndIsReportedLocally) {
  Surface s(10, 10, kWhite);
  TCanvas canvas;
  canvas.Attach(&s, {2, 3}, {1, 1, 9, 9});
  // The surface clip {1, 1, 9, 9} less the origin (2, 3).
  EXPECT_EQ(canvas.ClipRect(), (Rect{-1, -2, 7, 6}));
  canvas.IntersectClip({0, 0, 100, 100});
  EXPECT_EQ(canvas.ClipRect(), (Rect{0, 0, 7, 6}));
  // Lies within the clip left by the call before; with the origin added it is {3, 4, 5, 5} on the
  // surface.
  canvas.IntersectClip({1, 1, 3, 2});
  canvas.Brush.Color = clRed;
  canvas.FillRect({-100, -100, 100, 100});
  EXPECT_TRUE(PixelsFollow(s, [](int x, int y) { return Rect{3, 4, 5, 5}.contains(x, y); }, kRed, kWhite));
}

TEST(ScopedClip, NarrowsWhileItLivesAndGivesBackTheClipItFound) {
  Surface s(10, 10, kWhite);
  TCanvas canvas;
  canvas.Attach(&s, {2, 3}, {1, 1, 9, 9});
  canvas.Brush.Color = clRed;
  const Rect outer = canvas.ClipRect();
  {
    const ScopedClip a(canvas, {0, 0, 5, 5});
    EXPECT_EQ(canvas.ClipRect(), (Rect{0, 0, 5, 5}));
    {
      const ScopedClip b(canvas, {3, -10, 100, 100});
      EXPECT_EQ(canvas.ClipRect(), (Rect{3, 0, 5, 5}));
      canvas.IntersectClip({0, 0, 4, 1});  // undone with b
      // The three clips leave {3, 0, 4, 1}, which is the single surface pixel (5, 3).
      canvas.FillRect({-100, -100, 100, 100});
    }
    EXPECT_EQ(canvas.ClipRect(), (Rect{0, 0, 5, 5}));
  }
  EXPECT_EQ(canvas.ClipRect(), outer);
  EXPECT_TRUE(PixelsFollow(s, [](int x, int y) { return Rect{5, 3, 6, 4}.contains(x, y); }, kRed, kWhite));
  // A second fill shows that the restored clip also governs drawing, not just what ClipRect
  // reports.
  canvas.FillRect({-100, -100, 100, 100});
  EXPECT_TRUE(PixelsFollow(s, [](int x, int y) { return Rect{1, 1, 9, 9}.contains(x, y); }, kRed, kWhite));
}

TEST(ScopedClip, OnlyShrinks) {
  struct Case {
    const char* name;
    Rect scope;  // local
    Rect clip;   // local, while the scope lives
  };
  // The canvas's clip is {2, 2, 6, 6} with the origin at (0, 0).
  const Case cases[] = {
      {"wider on every side", {-5, -5, 50, 50}, {2, 2, 6, 6}},
      {"across one edge", {4, 0, 9, 9}, {4, 2, 6, 6}},
      {"inside", {3, 3, 4, 5}, {3, 3, 4, 5}},
      {"beside", {6, 0, 9, 9}, {}},
      {"empty", {3, 3, 3, 3}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface s(10, 10, kWhite);
    TCanvas canvas;
    canvas.Attach(&s, {}, {2, 2, 6, 6});
    canvas.Brush.Color = clRed;
    {
      const ScopedClip clip(canvas, c.scope);
      EXPECT_EQ(canvas.ClipRect(), c.clip);
      canvas.FillRect({0, 0, 10, 10});
    }
    EXPECT_TRUE(PixelsFollow(s, [&](int x, int y) { return c.clip.contains(x, y); }, kRed, kWhite));
    EXPECT_EQ(canvas.ClipRect(), (Rect{2, 2, 6, 6}));
  }
}

// The DeathTest ending makes GoogleTest run this suite before the others.
TEST(ScopedClipDeathTest, AnOuterScopeEndingFirstIsCaught) {
  Surface s(10, 10, kWhite);
  TCanvas canvas(&s);
  const auto outerFirst = [&] {
    // Ordinary locals always end innermost first; optionals allow the wrong order to be forced.
    std::optional<ScopedClip> outer(std::in_place, canvas, Rect{0, 0, 8, 8});
    std::optional<ScopedClip> inner(std::in_place, canvas, Rect{0, 0, 4, 4});
    outer.reset();
    inner.reset();
  };
  // The message is expected in debug builds. With NDEBUG the statement simply runs, so it must
  // then get to its end.
  EXPECT_DEBUG_DEATH(outerFirst(), "clip scopes end innermost first");
}

// A canvas that was never attached still keeps its pen position, so LineTo moves it without
// drawing.
TEST(TCanvas, WithoutSurfaceDrawsNothingAndReadsZero) {
  TCanvas canvas;
  canvas.FillRect({0, 0, 5, 5});
  canvas.LineTo(5, 5);
  canvas.TextOut(0, 0, "text");
  EXPECT_EQ(canvas.GetPixel(0, 0), 0u);
  EXPECT_EQ(canvas.PenPos, (Point{5, 5}));
}

}  // namespace
