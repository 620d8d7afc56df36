// Preloaded into a program under test (LD_PRELOAD), never into the program itself: the monotonic
// clock, which the program's timer reads, stands still from its first reading and moves only by
// the whole milliseconds the test writes into the file QUENLOW_HELD_CLOCK names. So the timer
// ticks when the test says, and no sooner; the wall clock and the kernel's own waits are untouched.
#include <dlfcn.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

using ClockGettime = int (*)(clockid_t, timespec*);

long long Advanced() {
  const char* path = std::getenv("QUENLOW_HELD_CLOCK");
  FILE* file = path ? std::fopen(path, "re") : nullptr;
  if (!file) return 0;
  long long ms = 0;
  if (std::fscanf(file, "%lld", &ms) != 1) ms = 0;
  std::fclose(file);
  return ms;
}

bool Monotonic(clockid_t id) {
  return id == CLOCK_MONOTONIC || id == CLOCK_MONOTONIC_RAW || id == CLOCK_MONOTONIC_COARSE || id == CLOCK_BOOTTIME;
}

}  // namespace

extern "C" int clock_gettime(clockid_t id, timespec* out) {
  static const auto real = reinterpret_cast<ClockGettime>(dlsym(RTLD_NEXT, "clock_gettime"));
  const int status = real(id, out);
  if (status != 0 || !Monotonic(id)) return status;
  static const timespec start = *out;
  const long long ms = Advanced();
  out->tv_sec = start.tv_sec + ms / 1000;
  out->tv_nsec = start.tv_nsec + (ms % 1000) * 1000000;
  if (out->tv_nsec >= 1000000000) {
    out->tv_nsec -= 1000000000;
    ++out->tv_sec;
  }
  return 0;
}
