/*
 * Fixes a relative timeout to a point in time, so asking again later gives what remains, not the
 * full timeout.
 */
#include "platform/WaitDeadline.h"

#include <algorithm>

WaitDeadline::WaitDeadline(int timeoutMs) {
  if (timeoutMs >= 0) FEnd = Clock::now() + std::chrono::milliseconds(timeoutMs);
}

int WaitDeadline::MillisecondsLeft() const {
  if (!FEnd) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*FEnd - Clock::now()).count();
  return left > 0 ? int(std::min<long long>(left, 1 << 30)) : 0;
}
