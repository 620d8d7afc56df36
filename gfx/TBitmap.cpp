#include "gfx/TBitmap.h"

void TBitmap::SetSize(int width, int height) {
  FSurface.Resize(width, height, ToPixel(clWhite));
  Canvas.Attach(&FSurface, {0, 0}, FSurface.bounds());
}
