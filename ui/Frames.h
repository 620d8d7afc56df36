#pragma once
#include "gfx/Rect.h"
#include "gfx/TCanvas.h"

// The classic 3-D frames. Each draws inside r and returns the rectangle left inside the frame.
// Where two colours meet at a corner, the bottom-right colour takes the top-right and
// bottom-left pixels, as GDI's edges do.
Rect Frame3D(TCanvas& canvas, Rect r, TColor topLeft, TColor bottomRight, int width);

enum class TEdge {
  RaisedOuter,   // 1 px: highlight, shadow (a raised panel bevel)
  LoweredOuter,  // 1 px: shadow, highlight (a lowered panel bevel, a static edge)
  Sunken,        // 2 px: the client edge of a 3-D box
  Raised,        // 2 px: a push button or scroll-bar button
  Pushed,        // 1 px shadow: a button held down
  Flat,          // 1 px black (the window frame): a box without 3-D look
};

int EdgeWidth(TEdge edge);
Rect DrawEdge(TCanvas& canvas, Rect r, TEdge edge);

// The bevel control's box: like Frame3D with width 1, except that the bottom-left pixel keeps
// the top-left colour.
void BevelRect(TCanvas& canvas, Rect r, TColor topLeft, TColor bottomRight);

// A button's raised face, or its pushed face when down; returns the area inside the edge.
Rect DrawButtonFace(TCanvas& canvas, const Rect& r, bool down);

enum class TArrow { Up, Down, Left, Right };

// The classic scroll-bar arrow: a solid triangle 7 px across and 4 deep, centred in r.
// A disabled arrow is engraved: a highlight copy one pixel down-right under a shadow copy.
void DrawArrow(TCanvas& canvas, const Rect& r, TArrow arrow, bool enabled = true);
