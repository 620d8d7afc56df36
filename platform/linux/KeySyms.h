#pragma once
#include <cstdint>

#include "ui/WindowBackend.h"

// The key a keysym names, for both X11 and xkbcommon, whose keysyms are the same numbers.
TKey KeyOfKeysym(std::uint32_t sym);
