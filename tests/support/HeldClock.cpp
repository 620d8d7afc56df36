// Preloaded into a program under test (LD_PRELOAD), never into the program itself: the monotonic
// clock, which the program's timer reads, stands still from its first reading and moves only by
// the whole milliseconds the test writes into the file QUENLOW_HELD_CLOCK names. So the timer
// ticks when the test says, and no sooner; the wall clock and the kernel's own waits are untouched.
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

namespace {

using ClockGettime = int (*)(clockid_t, timespec*);

// Read with system calls alone: a sanitizer's allocator reads the clock with its lock held, so
// anything here that allocates (stdio does) would wait on that lock for ever.
long long Advanced() {
  const char* path = std::getenv("QUENLOW_HELD_CLOCK");
  const int fd = path ? ::open(path, O_RDONLY | O_CLOEXEC) : -1;
  if (fd < 0) return 0;
  char text[32];
  const ssize_t got = ::read(fd, text, sizeof text);
  ::close(fd);
  long long ms = 0;
  for (ssize_t i = 0; i < got && text[i] >= '0' && text[i] <= '9'; ++i) ms = ms * 10 + (text[i] - '0');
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
