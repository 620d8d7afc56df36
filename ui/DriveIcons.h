#pragma once
#include "gfx/TCanvas.h"
#include "ui/DriveSource.h"

// The drive view's 16 x 16 icon for a kind of drive, top-left at (x, y). The pictures keep to
// rows 1 to 14, so a view that cuts the top and bottom rows still shows them whole.
void DrawDriveIcon(TCanvas& canvas, int x, int y, TDriveType type);
