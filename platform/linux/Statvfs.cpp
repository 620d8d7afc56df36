#include "platform/linux/Statvfs.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <limits>

namespace {

// A filesystem may report any figures; a product beyond 64 bits shows as the largest count.
std::int64_t Bytes(unsigned long long blocks, unsigned long long blockSize) {
  std::int64_t bytes = 0;
  if (__builtin_mul_overflow(blocks, blockSize, &bytes)) return std::numeric_limits<std::int64_t>::max();
  return bytes;
}

}  // namespace

SpaceFigures AskStatvfs(const StatvfsFunction& statvfs, const std::string& path) {
  struct statvfs s {};
  if (statvfs(path.c_str(), &s) != 0) return {};
  const unsigned long long blockSize = s.f_frsize != 0 ? s.f_frsize : s.f_bsize;
  return {Bytes(s.f_bavail, blockSize), Bytes(s.f_blocks, blockSize)};
}

int StatvfsInChild(const char* path, struct statvfs* out) {
  struct Answer {
    int result;
    struct statvfs figures;
  };
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    // Only system calls from here: the parent may have had other threads holding locks. Every
    // other descriptor is closed, so no other child keeps this pipe from reaching its end.
    if (pipe[1] > 3) ::close_range(3, unsigned(pipe[1]) - 1, 0);
    ::close_range(unsigned(pipe[1]) + 1, UINT_MAX, 0);
    Answer answer{};
    answer.result = ::statvfs(path, &answer.figures);
    (void)!::write(pipe[1], &answer, sizeof answer);
    ::_exit(0);
  }
  ::close(pipe[1]);
  Answer answer{-1, {}};
  std::size_t got = 0;
  if (child > 0) {
    while (got < sizeof answer) {
      const ssize_t n = ::read(pipe[0], reinterpret_cast<char*>(&answer) + got, sizeof answer - got);
      if (n > 0)
        got += std::size_t(n);
      else if (n == 0 || errno != EINTR)
        break;
    }
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  ::close(pipe[0]);
  if (got != sizeof answer || answer.result != 0) return -1;
  *out = answer.figures;
  return 0;
}
