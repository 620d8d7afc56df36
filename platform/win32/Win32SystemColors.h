#pragma once
#include "gfx/Color.h"

// The system's current value of a screen element, as an RGB TColor.
TColor SystemSchemeColor(int element);

// Takes the system's current colour scheme into the program's (gfx/Color.h), so that the system
// colours the form gives its controls follow the user's scheme, a high-contrast one too.
void LoadSystemColors();
