#pragma once
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

// The clock of a program under test, held still by the library HeldClock.cpp builds (its path is
// QUENLOW_HELD_CLOCK): the program's timer ticks only when the test moves the clock on.
class HeldClock {
 public:
  HeldClock() : FFile("/tmp/quenlow-clock-" + std::to_string(::getpid())) { Write(); }
  ~HeldClock() { std::remove(FFile.c_str()); }
  HeldClock(const HeldClock&) = delete;
  HeldClock& operator=(const HeldClock&) = delete;

  // What the program's environment needs to run on this clock.
  std::vector<std::pair<std::string, std::string>> Environment() const {
    const char* asan = std::getenv("ASAN_OPTIONS");
    // The sanitizer's runtime must otherwise come first of all libraries.
    return {{"LD_PRELOAD", QUENLOW_HELD_CLOCK},
            {"QUENLOW_HELD_CLOCK", FFile},
            {"ASAN_OPTIONS", std::string(asan ? asan : "") + ":verify_asan_link_order=0"}};
  }
  // Moves the clock on by `by`.
  void Advance(std::chrono::milliseconds by) {
    FAdvanced += by;
    Write();
  }

 private:
  // Whole, by a rename: the program never reads a file half written.
  void Write() const {
    std::ofstream(FFile + ".new") << FAdvanced.count();
    std::rename((FFile + ".new").c_str(), FFile.c_str());
  }

  std::string FFile;
  std::chrono::milliseconds FAdvanced{0};
};
