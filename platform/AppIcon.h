#pragma once
#include "gfx/Surface.h"

// The program's icon at size x size pixels: a grey drive over a capacity bar on blue.
Surface DrawAppIcon(int size);
