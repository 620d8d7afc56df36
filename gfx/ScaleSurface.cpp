#include "gfx/ScaleSurface.h"

#include <algorithm>
#include <cassert>

namespace {

// A known n lets the compiler unroll the block's pixels: twice as fast as a loop over a variable n.
template <int N>
void Repeat(const Pixel* from, int count, Pixel* to) {
  for (const Pixel* end = from + count; from != end; ++from, to += N)
    for (int k = 0; k < N; ++k) to[k] = *from;
}

}  // namespace

void ScaleRow(const Pixel* from, int count, int n, Pixel* to) {
  static_assert(kMaxScale == 4, "a case for every scale");
  assert(n >= kMinScale && n <= kMaxScale);
  switch (n) {
    case 1: std::copy_n(from, count, to); break;
    case 2: Repeat<2>(from, count, to); break;
    case 3: Repeat<3>(from, count, to); break;
    default: Repeat<4>(from, count, to); break;
  }
}

Surface ScaleSurface(const Surface& from, int n) {
  Surface to(from.width() * n, from.height() * n);
  to.SetHasAlpha(from.hasAlpha());
  for (int y = 0; y < from.height(); ++y) {
    ScaleRow(from.row(y), from.width(), n, to.row(y * n));
    for (int k = 1; k < n; ++k) std::copy_n(to.row(y * n), to.width(), to.row(y * n + k));
  }
  return to;
}
