#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

// Runs a call that may block (a drive query) on a thread of its own, so that a caller can start
// the calls for many drives at once and wait for them together. A call that has not returned by
// the caller's deadline fails for that wait and goes on in the background; until it has returned,
// Start starts nothing new, so at most one call is outstanding however long a dead server holds it.
//
// The thread is detached and owns all it touches (the call and the shared record), so destroying
// this object never waits, and a call that never returns does not keep the process from exiting.
template <typename T>
class WatchedCall {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts `call`, unless the last call started is still outstanding.
  void Start(std::function<T()> call) {
    FStarted = false;
    if (FRecord) {
      std::lock_guard<std::mutex> hold(FRecord->lock);
      if (!FRecord->done) return;
    }
    FRecord = std::make_shared<Record>();
    try {
      std::thread([record = FRecord, call = std::move(call)] {
        T answer = call();
        std::lock_guard<std::mutex> hold(record->lock);
        record->answer = std::move(answer);
        record->done = true;
        record->returned.notify_one();
      }).detach();
    } catch (const std::system_error&) {
      FRecord.reset();  // no thread to be had: the call fails
      return;
    }
    FStarted = true;
  }

  // The answer of the call that Start began, waiting for it until `deadline` at most; nothing when
  // Start began none or it has not returned by then.
  std::optional<T> Wait(Clock::time_point deadline) {
    if (!std::exchange(FStarted, false)) return std::nullopt;
    std::unique_lock<std::mutex> hold(FRecord->lock);
    if (!FRecord->returned.wait_until(hold, deadline, [&] { return FRecord->done; })) return std::nullopt;
    return std::move(FRecord->answer);
  }

 private:
  struct Record {
    std::mutex lock;
    std::condition_variable returned;
    bool done = false;
    T answer{};
  };

  std::shared_ptr<Record> FRecord;  // of the last call started
  bool FStarted = false;            // Start began FRecord's call and no Wait has taken it yet
};
