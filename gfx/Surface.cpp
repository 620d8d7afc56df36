#include "gfx/Surface.h"

#include <algorithm>
#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

void Surface::Resize(int width, int height, Pixel fill) {
  FWidth = std::max(0, width);
  FHeight = std::max(0, height);
  const std::size_t count = std::size_t(FWidth) * std::size_t(FHeight);
#ifdef __linux__
  // A window-sized surface is fresh memory, and faulting its pages in one by one costs several
  // times more than mapping them in one call (on a virtual machine, microseconds a page); this is
  // on the way to the first frame.
  if (count > FPixels.capacity()) {
    std::vector<Pixel>().swap(FPixels);
    FPixels.reserve(count);
    constexpr std::uintptr_t kPage = 4096;
    const auto begin = (reinterpret_cast<std::uintptr_t>(FPixels.data()) + kPage - 1) & ~(kPage - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(FPixels.data() + count) & ~(kPage - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
  }
#endif
  FPixels.assign(count, fill);
}
void Surface::Fill(const Rect& r, Pixel p) {
  const Rect c = r.intersected(bounds());
  for (int y = c.top; y < c.bottom; ++y) std::fill(row(y) + c.left, row(y) + c.right, p);
}
