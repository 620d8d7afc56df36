#pragma once
#include <chrono>

#include "ui/TComponent.h"

// Raises OnTimer on the user-interface thread every Interval milliseconds while enabled, through
// the application's message loop.
class TTimer : public TComponent {
 public:
  using Clock = std::chrono::steady_clock;

  explicit TTimer(TComponent* owner);
  ~TTimer() override;

  int Interval() const { return FInterval; }
  void SetInterval(int ms);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled);

  // Binding the handler arms the timer: the first tick falls due one interval later.
  void SetOnTimer(TNotifyEvent handler);

  // When the next tick falls due; only meaningful while armed.
  Clock::time_point Due() const { return FDue; }
  bool Armed() const { return FEnabled && FInterval > 0 && FOnTimer; }
  // Fires when due at `now`, and arms the next tick one interval after `now`.
  bool FireIfDue(Clock::time_point now);

 private:
  void Rearm();

  int FInterval = 1000;
  bool FEnabled = true;
  TNotifyEvent FOnTimer;
  Clock::time_point FDue{};
};
