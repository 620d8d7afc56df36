#pragma once
#include <chrono>
#include <optional>

// The end of a wait for the system's events, which both window backends count the same way.
class WaitDeadline {
 public:
  using Clock = std::chrono::steady_clock;

  // timeoutMs from now; negative: the wait has no end.
  explicit WaitDeadline(int timeoutMs);

  // Whole milliseconds left, rounded up so that a wait does not wake just before its end; 0 once
  // it has passed; -1 for a wait without end. At most 2^30.
  int MillisecondsLeft() const;

 private:
  std::optional<Clock::time_point> FEnd;
};
