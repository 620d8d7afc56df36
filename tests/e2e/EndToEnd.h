#pragma once
#include <string>

#include "gfx/Rect.h"
#include "tests/support/Patience.h"

// Where the programs under test are.
inline const std::string kBin = QUENLOW_BINARY_DIR;
// A point of the window's own surface above the bottom strip, in the program's pixels at the
// design height: a click here surveys.
inline constexpr Point kBand{100, 312};
