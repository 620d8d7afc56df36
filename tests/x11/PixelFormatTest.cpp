/*
 * Runs a table of X11 channel masks and depths through PixelFormat, checking the surface-layout
 * flag and the pixels converted from three 0xRRGGBB colours.
 */
#include <gtest/gtest.h>

#include "platform/x11/PixelFormat.h"

TEST(PixelFormat, ConvertsToEveryTrueColorLayout) {
  struct Case {
    const char* name;
    std::uint32_t red, green, blue;
    int depth;
    bool surfaceLayout;
    std::uint32_t of123456, ofWhite, ofBlack;
  };
  // Widening must fill the new low bits, so 0x56 becomes 0x159 rather than 0x158 and white reaches
  // 0x3FF; 565 drops low bits, 0x34 >> 2 giving 0x0D.
  const Case cases[] = {
      {"RGB depth 24", 0xFF0000, 0x00FF00, 0x0000FF, 24, true, 0x123456, 0xFFFFFF, 0},
      {"BGR depth 24", 0x0000FF, 0x00FF00, 0xFF0000, 24, false, 0x563412, 0xFFFFFF, 0},
      {"ARGB depth 32: alpha opaque", 0xFF0000, 0x00FF00, 0x0000FF, 32, false, 0xFF123456, 0xFFFFFFFF,
       0xFF000000},
      {"10 bits a channel, depth 30", 0x3FF00000, 0x000FFC00, 0x000003FF, 30, false,
       (0x048u << 20) | (0x0D0u << 10) | 0x159u, 0x3FFFFFFF, 0},
      {"RGB 565, depth 16", 0xF800, 0x07E0, 0x001F, 16, false, (0x02u << 11) | (0x0Du << 5) | 0x0Au, 0xFFFF,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PixelFormat f(c.red, c.green, c.blue, c.depth);
    // Masks alone don't decide this: the depth 32 row shares the first row's masks yet expects
    // false.
    EXPECT_EQ(f.IsSurfaceLayout(), c.surfaceLayout);
    EXPECT_EQ(f.Convert(0x123456), c.of123456);
    EXPECT_EQ(f.Convert(0xFFFFFF), c.ofWhite);
    EXPECT_EQ(f.Convert(0x000000), c.ofBlack);
  }
}
