#pragma once
#include <cstdint>
#include <vector>

#include "gfx/Rect.h"
#include "gfx/Surface.h"
#include "platform/x11/PixelFormat.h"
#include "platform/x11/X11Headers.h"

// The picture of one window on the client side, in the visual's pixel format: the surface is
// converted into it part by part and shown from it, through a shared-memory segment when the
// server offers MIT-SHM and attaching works, else through the connection. It always holds the
// whole of what was presented last, so an exposed part can be shown again without the program.
// Parts are given in the surface's pixels.
//
// At a scale every pixel is shown as a scale x scale block, and the first picture costs most: every
// page of a new image is fresh memory to the program and to the server, several microseconds each
// on a virtual machine. So where the server has RENDER, the first picture stays at the surface's
// size and the server enlarges it (nearest neighbour) from a pixmap into the window, touching no
// more new memory on either side than at scale 1. From the next present on, the image is built at
// the window's size: replicating pixels is a plain copy, several times cheaper than the server's
// scaled drawing, and the image is made once.
class X11Image {
 public:
  X11Image(Display* display, Visual* visual, int depth, bool tryShm, int scale, bool tryRender);
  ~X11Image();
  X11Image(const X11Image&) = delete;
  X11Image& operator=(const X11Image&) = delete;

  // Makes the image for a surface of this size ahead of the first Update.
  void Prepare(int width, int height);
  // Takes the part r of the surface; when the surface's size changed, all of it.
  void Update(const Surface& surface, const Rect& r);
  // Sends the part r to the drawable (clipped to the image) and flushes.
  void Put(Drawable drawable, GC gc, const Rect& r);

  bool shared() const { return FShared; }
  bool serverScales() const { return FSource != 0; }

 private:
  void Allocate(int width, int height);
  bool AllocateShared(int width, int height);
  void Release();
  void Convert(const Surface& surface, const Rect& r);
  void AllocateScaled(int width, int height);
  int ImageScale() const { return FSource ? 1 : FScale; }

  Display* FDisplay;
  Visual* FVisual;
  int FDepth;
  int FScale;
  bool FTryShm;
  PixelFormat FFormat;
  XImage* FImage = nullptr;
  std::vector<std::uint32_t> FData;  // the pixels when not shared, in words: rows are written as such
  XShmSegmentInfo FSegment{};
  bool FShared = false;
  bool FPutPending = false;  // the server may still be reading the shared segment
  const XRenderPictFormat* FRenderFormat = nullptr;  // the visual's, when the server can scale
  bool FFirstPicture = true;
  Pixmap FPixmap = 0;  // while the server scales: the image's copy on the server, at its size
  Picture FSource = 0;  // that pixmap, enlarged by the scale
  bool FScaledPut = false;  // the server has shown a picture from FSource
  int FWidth = 0;  // the surface's size, not the image's
  int FHeight = 0;
};
