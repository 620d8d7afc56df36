/*
 * Runs drive queries one at a time on a detached thread that meets its owner in a Shared record
 * guarded by one mutex. Start posts a request; the thread takes it, runs the query and stores the
 * answer for Wait to collect. Both sides hold the record by shared_ptr, so it outlives whichever
 * ends first.
 */
#include "platform/ThreadWorker.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

struct ThreadWorker::Shared {
  std::mutex lock;
  std::condition_variable asked;
  std::condition_variable answered;
  bool request = false;      // a query waits for the thread
  bool outstanding = false;  // started and not answered
  bool quit = false;
  std::optional<DriveAnswer> answer;
};

std::unique_ptr<DriveWorker> ThreadWorker::Open(std::function<DriveAnswer()> ask) {
  auto shared = std::make_shared<Shared>();
  try {
    std::thread([shared, ask = std::move(ask)] {
      std::unique_lock<std::mutex> hold(shared->lock);
      for (;;) {
        shared->asked.wait(hold, [&] { return shared->request || shared->quit; });
        // Tested before the request is taken, so a query posted but not yet begun is dropped when
        // the worker is destroyed.
        if (shared->quit) return;
        shared->request = false;
        // Released during the query, or Busy, Wait and the destructor would block for as long as
        // the drive does.
        hold.unlock();
        DriveAnswer answer = ask();
        hold.lock();
        shared->answer = std::move(answer);
        shared->outstanding = false;
        shared->answered.notify_all();
      }
    }).detach();
  } catch (const std::system_error&) {
    return nullptr;
  }
  return std::unique_ptr<DriveWorker>(new ThreadWorker(std::move(shared)));
}

ThreadWorker::~ThreadWorker() {
  std::lock_guard<std::mutex> hold(FShared->lock);
  FShared->quit = true;
  FShared->asked.notify_all();
}

bool ThreadWorker::Busy() {
  std::lock_guard<std::mutex> hold(FShared->lock);
  return FShared->outstanding;
}

bool ThreadWorker::Start() {
  std::lock_guard<std::mutex> hold(FShared->lock);
  // Drops an answer that came after its Wait gave up; otherwise a Wait that times out on the new
  // query would return the old answer.
  FShared->answer.reset();
  FShared->outstanding = true;
  FShared->request = true;
  FShared->asked.notify_all();
  return true;
}

std::optional<DriveAnswer> ThreadWorker::Wait(Clock::time_point deadline) {
  std::unique_lock<std::mutex> hold(FShared->lock);
  FShared->answered.wait_until(hold, deadline, [&] { return !FShared->outstanding; });
  return std::exchange(FShared->answer, std::nullopt);
}
