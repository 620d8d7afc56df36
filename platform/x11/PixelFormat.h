#pragma once
#include <cstdint>

#include "gfx/Color.h"

// How a TrueColor visual lays out red, green and blue in a pixel value. Channels of any width
// are filled from the 8-bit ones; the bits of a deeper visual that no channel uses (the alpha
// of a depth-32 visual) are set, so that a compositor shows the window opaque.
class PixelFormat {
 public:
  PixelFormat() = default;
  PixelFormat(std::uint32_t redMask, std::uint32_t greenMask, std::uint32_t blueMask, int depth);

  // The surface's own layout: 0x00RRGGBB with nothing else set, so rows copy unchanged.
  bool IsSurfaceLayout() const { return FSurfaceLayout; }
  std::uint32_t Convert(Pixel p) const {
    return Channel(p >> 16, FRed) | Channel(p >> 8, FGreen) | Channel(p, FBlue) | FFill;
  }

 private:
  struct Field {
    int shift = 0;
    int bits = 8;
  };
  static Field FieldOf(std::uint32_t mask);
  static std::uint32_t Channel(std::uint32_t c, Field f) {
    c &= 0xFF;
    const std::uint32_t v = f.bits >= 8 ? (c << (f.bits - 8)) | (c >> (16 - f.bits)) : c >> (8 - f.bits);
    return v << f.shift;
  }

  Field FRed{16, 8};
  Field FGreen{8, 8};
  Field FBlue{0, 8};
  std::uint32_t FFill = 0;
  bool FSurfaceLayout = true;
};
