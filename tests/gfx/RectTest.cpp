/*
 * Checks that a Rect holds its left and top edges but not its right and bottom ones, so that
 * neighbours can touch without sharing a pixel.
 */
#include "gfx/Rect.h"

#include <gtest/gtest.h>

TEST(Rect, IsHalfOpen) {
  const Rect r = Rect::FromSize(2, 3, 4, 5);
  EXPECT_EQ(r.right, r.left + 4);
  EXPECT_EQ(r.bottom, r.top + 5);
  EXPECT_EQ(r.width(), 4);
  EXPECT_EQ(r.height(), 5);

  struct Case {
    int x, y;
    bool inside;
  };
  // The rectangle ends at (6, 8), so (5, 7) is its last pixel.
  for (const Case c : {Case{2, 3, true}, {5, 7, true}, {6, 3, false}, {2, 8, false}, {1, 3, false},
                       {2, 2, false}}) {
    EXPECT_EQ(r.contains(c.x, c.y), c.inside) << c.x << "," << c.y;
  }
}

TEST(Rect, EmptyWhenNoAreaAndIntersectionsOfTouchingRectsAreEmpty) {
  EXPECT_TRUE(Rect::FromSize(0, 0, 0, 5).empty());
  EXPECT_TRUE((Rect{4, 0, 2, 5}).empty());
  EXPECT_TRUE(Rect::FromSize(0, 0, 4, 4).intersected(Rect::FromSize(4, 0, 4, 4)).empty());
  EXPECT_EQ(Rect::FromSize(0, 0, 4, 4).intersected(Rect::FromSize(3, 3, 4, 4)), (Rect{3, 3, 4, 4}));
  // An empty rectangle adds nothing; the union does not stretch to the origin.
  EXPECT_EQ((Rect{}).united(Rect{1, 1, 2, 2}), (Rect{1, 1, 2, 2}));
}
