/*
 * Works out when a timer's ticks fall due and registers it with the Application, if there is one,
 * from construction to destruction; changing the interval, the enabled state or the handler
 * restarts the wait.
 */
#include "ui/TTimer.h"

#include <utility>

#include "ui/TApplication.h"

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
  if (Application) Application->AddTimer(this);
}

TTimer::~TTimer() {
  if (Application) Application->RemoveTimer(this);
}

void TTimer::Rearm() { FDue = (Application ? Application->Now() : Clock::now()) + std::chrono::milliseconds(FInterval); }

void TTimer::SetInterval(int ms) {
  FInterval = ms;
  Rearm();
}

void TTimer::SetEnabled(bool enabled) {
  FEnabled = enabled;
  Rearm();
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
  FOnTimer = std::move(handler);
  Rearm();
}

bool TTimer::FireIfDue(Clock::time_point now) {
  if (!Armed() || now < FDue) return false;
  // Set before the handler runs, so that a handler which changes the interval keeps the due time
  // it set. Counting from now means a late tick is not followed by a burst of missed ones.
  FDue = now + std::chrono::milliseconds(FInterval);
  FOnTimer(this);
  return true;
}
