/*
 * Reduces a visual's colour masks to the shifts, widths and fill bits that Convert uses for each
 * pixel.
 */
#include "platform/x11/PixelFormat.h"

#include <algorithm>
#include <bit>

PixelFormat::PixelFormat(std::uint32_t redMask, std::uint32_t greenMask, std::uint32_t blueMask, int depth)
    : FRed(FieldOf(redMask)), FGreen(FieldOf(greenMask)), FBlue(FieldOf(blueMask)) {
  // Shifting a 32-bit one by 32 is undefined, so depth 32 takes the full mask directly.
  const std::uint32_t used = depth >= 32 ? 0xFFFFFFFFu : (1u << depth) - 1u;
  FFill = used & ~(redMask | greenMask | blueMask);
  FSurfaceLayout = redMask == 0xFF0000 && greenMask == 0xFF00 && blueMask == 0xFF && FFill == 0;
}

PixelFormat::Field PixelFormat::FieldOf(std::uint32_t mask) {
  // A zero mask has no lowest set bit; a width of 0 makes Channel yield 0. By contrast 0xF800
  // gives shift 11 and 5 bits.
  if (mask == 0) return {0, 0};
  // Up to 16 bits a channel; wider ones are unheard of.
  const int shift = std::countr_zero(mask);
  const int bits = std::min(std::popcount(mask), 16);
  return {shift, bits};
}
