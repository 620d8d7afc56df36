#pragma once
#include "gfx/Surface.h"

// The program's icon at size x size pixels: a grey drive over a capacity gauge. It carries alpha:
// opaque where the picture has a pixel, fully transparent (0) everywhere else.
Surface DrawAppIcon(int size);
