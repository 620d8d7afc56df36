/*
 * Runs the program's single thread of events: HandleMessage() paints, sleeps until an event or the
 * next timer, handles it, fires due timers and paints again, and Run() repeats that until
 * termination. Event and timer handlers run inside Guard(), so an exception ends in an error box,
 * not the loop.
 */
#include "ui/TApplication.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>

TApplication* Application = nullptr;

TApplication::TApplication(WindowBackend& backend) : TComponent(nullptr), FBackend(backend) {
  assert(!Application && "one application at a time");
  Application = this;
}

// Left to the base destructor, the owned forms would go after FTimers had been destroyed.
TApplication::~TApplication() {
  // Forms and their timers go first, while the global still names this object.
  DestroyComponents();
  Application = nullptr;
}

void TApplication::RemoveTimer(TTimer* timer) { std::erase(FTimers, timer); }

void TApplication::Guard(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    ShowException(e);
  } catch (...) {
    ShowException(std::runtime_error("Unknown error"));
  }
}

void TApplication::ShowException(const std::exception& e) {
  std::string message = e.what();
  if (!message.empty() && message.back() != '.') message += '.';
  FBackend.ShowError(Title, message);
}

void TApplication::ProcessTimers(Clock::time_point now) {
  // A handler may add or remove timers: walk a copy.
  const std::vector<TTimer*> timers = FTimers;
  // A timer removed by an earlier handler is skipped without being touched; one added now waits
  // for the next pass.
  for (TTimer* t : timers)
    if (std::find(FTimers.begin(), FTimers.end(), t) != FTimers.end())
      Guard([&] { t->FireIfDue(now); });
}

bool TApplication::HandleMessage(int maxWaitMs) {
  if (FTerminated) return false;
  if (FMainForm) FMainForm->PaintDirty();
  int wait = maxWaitMs;
  const Clock::time_point now = Now();
  for (TTimer* t : FTimers) {
    if (!t->Armed()) continue;
    // Rounded up: 0.4 ms left gives 1, as 0 would wake the loop before the timer is due.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(t->Due() - now).count();
    const int due = int(std::clamp<long long>(ms, 0, 1 << 30));
    // A negative wait has no limit, so the first timer replaces it rather than being compared with
    // it.
    wait = wait < 0 ? due : std::min(wait, due);
  }
  if (std::optional<WindowEvent> e = FBackend.WaitEvent(wait)) {
    if (FMainForm) Guard([&] { FMainForm->HandleEvent(*e); });
  }
  // A tick that falls due as the window closes is not taken: the program is ending.
  if (FTerminated) return false;
  ProcessTimers(Now());
  if (FMainForm && !FTerminated) {
    FMainForm->FlushAccChanges();
    FMainForm->PaintDirty();
  }
  return !FTerminated;
}

void TApplication::Run() {
  if (!FMainForm) return;
  FMainForm->Show();
  while (HandleMessage()) {
  }
}
