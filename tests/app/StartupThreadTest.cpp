#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#include "app/StartupThread.h"

// What a piece of the start throws on its thread reaches the start-up as the text of its one line,
// instead of ending the program in std::terminate.
TEST(StartupThread, WhatTheWorkThrowsIsToldByWait) {
  const struct {
    const char* name;
    void (*work)();
    std::string told;
  } cases[] = {
      {"ends well", [] {}, ""},
      {"runtime error", [] { throw std::runtime_error("no faces"); }, "no faces"},
      {"system error",
       [] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "thread"); },
       std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "thread").what()},
      {"out of memory", [] { throw std::bad_alloc(); }, "out of memory"},
      {"not an exception", [] { throw 42; }, "an unknown error at start"},
  };
  for (const auto& c : cases) {
    StartupThread thread(c.work);
    EXPECT_EQ(thread.Wait(), c.told) << c.name;
    EXPECT_EQ(thread.Wait(), c.told) << c.name << ", asked again";
  }
}

TEST(StartupThread, TheWorkIsDoneByTheTimeWaitReturns) {
  int done = 0;
  {
    StartupThread thread([&done] { done = 1; });
    EXPECT_EQ(thread.Wait(), "");
    EXPECT_EQ(done, 1);
  }
  {
    // As when the window system refuses before the others are waited for: the work still ends
    // before what it writes to goes away.
    StartupThread unwaited([&done] { done = 2; });
  }
  EXPECT_EQ(done, 2);
}
