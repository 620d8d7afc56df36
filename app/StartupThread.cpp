/*
 * Runs a piece of work on its own thread and turns whatever it throws, or a failure to create the
 * thread, into a message from Wait.
 */
#include "app/StartupThread.h"

#include <stdexcept>
#include <system_error>

StartupThread::StartupThread(std::function<void()> work) {
  try {
    FThread = std::thread([this, work = std::move(work)] {
      try {
        work();
      } catch (...) {
        FFailure = std::current_exception();
      }
    });
  } catch (...) {
    FFailure = std::current_exception();  // no thread to be had
  }
}

StartupThread::~StartupThread() { Wait(); }

std::string StartupThread::Wait() {
  // FFailure is read only after the join, since until then the thread may still write it.
  if (FThread.joinable()) FThread.join();
  if (!FFailure) return {};
  try {
    std::rethrow_exception(FFailure);
  } catch (const std::system_error& e) {
    return e.what();
  } catch (const std::bad_alloc&) {
    return "out of memory";
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an unknown error at start";
  }
}
