#include "platform/x11/X11Image.h"

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <bit>
#include <cstring>

#include "gfx/ScaleSurface.h"
#include "platform/x11/X11ErrorTrap.h"

namespace {

int HostByteOrder() { return std::endian::native == std::endian::little ? LSBFirst : MSBFirst; }

}  // namespace

X11Image::X11Image(Display* display, Visual* visual, int depth, bool tryShm, int scale, bool tryRender)
    : FDisplay(display),
      FVisual(visual),
      FDepth(depth),
      FScale(scale),
      // The server reads a shared segment as it is, so both sides must agree on byte order.
      FTryShm(tryShm && XShmQueryExtension(display) && ImageByteOrder(display) == HostByteOrder()),
      FFormat(std::uint32_t(visual->red_mask), std::uint32_t(visual->green_mask),
              std::uint32_t(visual->blue_mask), depth) {
  int event = 0, error = 0;
  if (scale > 1 && tryRender && XRenderQueryExtension(display, &event, &error))
    FRenderFormat = XRenderFindVisualFormat(display, visual);
}

X11Image::~X11Image() { Release(); }

void X11Image::Prepare(int width, int height) {
  if (!FImage || width != FWidth || height != FHeight) Allocate(width, height);
}

void X11Image::Update(const Surface& surface, const Rect& r) {
  if (!FImage || surface.width() != FWidth || surface.height() != FHeight || FScaledPut) {
    Allocate(surface.width(), surface.height());
    Convert(surface, surface.bounds());
    return;
  }
  Convert(surface, r.intersected(surface.bounds()));
}

void X11Image::Put(Drawable drawable, GC gc, const Rect& r) {
  const Rect part = r.intersected({0, 0, FWidth, FHeight});
  if (!FImage || part.empty()) return;
  // The part in the image's pixels, sent to the window or, when the server scales, to its pixmap.
  const int m = ImageScale();
  const Rect c{part.left * m, part.top * m, part.right * m, part.bottom * m};
  const Drawable to = FSource ? FPixmap : drawable;
  const auto w = unsigned(c.width()), h = unsigned(c.height());
  if (FShared) {
    XShmPutImage(FDisplay, to, gc, FImage, c.left, c.top, c.left, c.top, w, h, False);
    FPutPending = true;
  } else {
    XPutImage(FDisplay, to, gc, FImage, c.left, c.top, c.left, c.top, w, h);
  }
  if (FSource) {
    FScaledPut = true;
    // A picture of the window for this one request: it can never outlive the window.
    const Picture window = XRenderCreatePicture(FDisplay, drawable, FRenderFormat, 0, nullptr);
    const int n = FScale;
    const Rect s{part.left * n, part.top * n, part.right * n, part.bottom * n};
    XRenderComposite(FDisplay, PictOpSrc, FSource, None, window, s.left, s.top, 0, 0, s.left, s.top,
                     unsigned(s.width()), unsigned(s.height()));
    XRenderFreePicture(FDisplay, window);
  }
  XFlush(FDisplay);
}

void X11Image::Allocate(int width, int height) {
  Release();
  FWidth = width;
  FHeight = height;
  if (width <= 0 || height <= 0) return;
  if (FRenderFormat && FFirstPicture) AllocateScaled(width, height);
  FFirstPicture = false;
  width *= ImageScale();
  height *= ImageScale();
  if (FTryShm && AllocateShared(width, height)) return;
  FImage = XCreateImage(FDisplay, FVisual, unsigned(FDepth), ZPixmap, 0, nullptr, unsigned(width),
                        unsigned(height), 32, 0);
  if (!FImage) return;
  // Written as host words; Xlib swaps on the way to a server of the other byte order.
  FImage->byte_order = HostByteOrder();
  FData.assign((std::size_t(FImage->bytes_per_line) * std::size_t(height) + 3) / 4, 0);
  FImage->data = reinterpret_cast<char*>(FData.data());
}

bool X11Image::AllocateShared(int width, int height) {
  FImage = XShmCreateImage(FDisplay, FVisual, unsigned(FDepth), ZPixmap, nullptr, &FSegment, unsigned(width),
                           unsigned(height));
  if (!FImage) {
    FTryShm = false;
    return false;
  }
  const std::size_t bytes = std::size_t(FImage->bytes_per_line) * std::size_t(height);
  FSegment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  void* address = FSegment.shmid >= 0 ? shmat(FSegment.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
  bool attached = false;
  if (address != reinterpret_cast<void*>(-1)) {
    // One call maps every page, where touching them one by one would fault on each: a window at
    // a scale has several times the pages, and this is on the way to the first frame.
    madvise(address, bytes, MADV_POPULATE_WRITE);
    FSegment.shmaddr = FImage->data = static_cast<char*>(address);
    FSegment.readOnly = False;
    // A remote or sandboxed server cannot attach a local segment and answers with an error.
    X11ErrorTrap trap(FDisplay);
    attached = XShmAttach(FDisplay, &FSegment) && !trap.Failed();
  }
  // Marked for removal now, so it goes away with the last detach even if the program dies.
  if (FSegment.shmid >= 0) shmctl(FSegment.shmid, IPC_RMID, nullptr);
  if (attached) {
    FShared = true;
    return true;
  }
  if (address != reinterpret_cast<void*>(-1)) shmdt(address);
  FImage->data = nullptr;
  XDestroyImage(FImage);
  FImage = nullptr;
  FSegment = {};
  FTryShm = false;
  return false;
}

// The pixmap the image is sent to, and a picture of it that reads every pixel as a block of the
// scale: the transform maps the window's pixels to the pixmap's, and the nearest filter copies.
void X11Image::AllocateScaled(int width, int height) {
  FPixmap = XCreatePixmap(FDisplay, DefaultRootWindow(FDisplay), unsigned(width), unsigned(height), unsigned(FDepth));
  FSource = XRenderCreatePicture(FDisplay, FPixmap, FRenderFormat, 0, nullptr);
  const XFixed one = XDoubleToFixed(1), shrink = XDoubleToFixed(1.0 / FScale);
  XTransform transform{{{shrink, 0, 0}, {0, shrink, 0}, {0, 0, one}}};
  XRenderSetPictureTransform(FDisplay, FSource, &transform);
  XRenderSetPictureFilter(FDisplay, FSource, FilterNearest, nullptr, 0);
}

void X11Image::Release() {
  if (FSource) XRenderFreePicture(FDisplay, FSource);
  if (FPixmap) XFreePixmap(FDisplay, FPixmap);
  FSource = 0;
  FPixmap = 0;
  FScaledPut = false;
  if (!FImage) return;
  if (FShared) {
    XShmDetach(FDisplay, &FSegment);  // the server keeps its own mapping until it detaches
    shmdt(FSegment.shmaddr);
    FSegment = {};
    FShared = false;
    FPutPending = false;
  }
  FImage->data = nullptr;  // owned here, not by Xlib
  XDestroyImage(FImage);
  FImage = nullptr;
  FData.clear();
}

void X11Image::Convert(const Surface& surface, const Rect& r) {
  if (!FImage || r.empty()) return;
  if (FPutPending) {  // the server must have read the segment before it is written again
    XSync(FDisplay, False);
    FPutPending = false;
  }
  const int n = ImageScale();
  const int count = r.width();
  const std::size_t rowBytes = std::size_t(count) * std::size_t(n) * 4;
  const auto bytesPerLine = std::size_t(FImage->bytes_per_line);
  if (FImage->bits_per_pixel == 32) {
    std::vector<std::uint32_t> converted(FFormat.IsSurfaceLayout() ? 0 : std::size_t(count));
    for (int y = r.top; y < r.bottom; ++y) {
      const Pixel* from = surface.row(y) + r.left;
      if (!converted.empty()) {
        for (int i = 0; i < count; ++i) converted[std::size_t(i)] = FFormat.Convert(from[i]);
        from = converted.data();
      }
      // The first row of the block is written in place; the others are copies of it.
      char* first = FImage->data + std::size_t(y * n) * bytesPerLine + std::size_t(r.left * n) * 4;
      ScaleRow(from, count, n, reinterpret_cast<std::uint32_t*>(first));
      for (int k = 1; k < n; ++k) std::memcpy(first + std::size_t(k) * bytesPerLine, first, rowBytes);
    }
    return;
  }
  for (int y = r.top * n; y < r.bottom * n; ++y)  // packed 24-bit and other rare layouts
    for (int x = r.left * n; x < r.right * n; ++x)
      XPutPixel(FImage, x, y, FFormat.Convert(surface.at(x / n, y / n)));
}
