#pragma once
#include <functional>
#include <memory>

#include "platform/DriveWorker.h"

// A drive worker on a thread of its own that waits for each query and asks `ask`. The thread is
// detached and owns all it touches, so destroying the worker never waits, and a call that never
// returns does not keep the process from exiting (on Windows, or with calls that can be
// interrupted); the thread ends once its call has returned.
class ThreadWorker final : public DriveWorker {
 public:
  // Null when no thread can be had.
  static std::unique_ptr<DriveWorker> Open(std::function<DriveAnswer()> ask);
  ~ThreadWorker() override;

  bool Busy() override;
  bool Start() override;
  std::optional<DriveAnswer> Wait(Clock::time_point deadline) override;

  struct Shared;  // between the worker and its thread

 private:
  explicit ThreadWorker(std::shared_ptr<Shared> shared) : FShared(std::move(shared)) {}
  std::shared_ptr<Shared> FShared;
};
