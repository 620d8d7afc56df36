#pragma once
#include <cstdint>

// The bytes of a megabyte, the unit the window shows.
inline constexpr std::int64_t MB = 1024 * 1024;
