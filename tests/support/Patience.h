#pragma once
#include <chrono>

// How long a wait for something that must come may take: only a failure waits this long.
inline constexpr std::chrono::seconds kPatience{30};
