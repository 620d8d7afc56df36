#pragma once
#include <exception>
#include <functional>
#include <string>
#include <thread>

// A piece of the program's start run on a thread of its own. Whatever it throws is kept for
// Wait(), which the start-up calls on its own thread, so that a failure there ends the program as
// a failure of main's does, not in std::terminate.
class StartupThread {
 public:
  explicit StartupThread(std::function<void()> work);
  ~StartupThread();
  StartupThread(const StartupThread&) = delete;
  StartupThread& operator=(const StartupThread&) = delete;

  // Waits for the work to end; empty when it ended well, otherwise what went wrong.
  std::string Wait();

 private:
  std::exception_ptr FFailure;
  std::thread FThread;
};
