#pragma once
#include <cstdint>

// What the system says of a drive's space: free is what the user may still write, total the
// whole drive. -1 where the query failed.
struct SpaceFigures {
  std::int64_t freeBytes = -1;
  std::int64_t totalBytes = -1;
};
