#include "platform/linux/StatvfsChild.h"

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/linux/Statvfs.h"

namespace {

struct Answer {
  long result;
  struct statfs figures;
};

// The worker process's life. Only async-signal-safe calls: the program may have had other threads
// holding locks when it forked, so statfs is the system call itself: glibc's statvfs reads the
// mount table besides. The socket becomes descriptor 0 and every other one is closed; the working
// directory is let go, so that a worker stuck on a dead server pins no filesystem but its own.
[[noreturn]] void Serve(int socket, const char* path, int maxFd) {
  if (::chdir("/") != 0) ::_exit(1);
  if (socket != 0 && ::dup2(socket, 0) != 0) ::_exit(1);
  if (::close_range(1, UINT_MAX, 0) != 0)  // ENOSYS before Linux 5.9
    for (int fd = 1; fd < maxFd; ++fd) ::close(fd);
  for (;;) {
    char request;
    ssize_t n;
    while ((n = ::recv(0, &request, 1, 0)) < 0 && errno == EINTR) {
    }
    if (n != 1) ::_exit(0);  // the program has closed its end
    Answer answer{};
    answer.result = ::syscall(SYS_statfs, path, &answer.figures);
    while ((n = ::send(0, &answer, sizeof answer, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
    }
    if (n != ssize_t(sizeof answer)) ::_exit(0);
  }
}

}  // namespace

std::unique_ptr<StatvfsChild> StatvfsChild::Open(const std::string& path) {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return nullptr;
  rlimit limit{};
  const int maxFd =
      ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < rlim_t(1 << 20) ? int(limit.rlim_cur) : 1 << 20;
  const pid_t child = ::fork();
  if (child == 0) {
    const pid_t worker = ::_Fork();
    if (worker != 0) {
      const bool told = worker > 0 && ::send(pair[1], &worker, sizeof worker, MSG_NOSIGNAL) == sizeof worker;
      ::_exit(told ? 0 : 1);
    }
    Serve(pair[1], path.c_str(), maxFd);
  }
  ::close(pair[1]);
  int status = 0;
  while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  pid_t worker = 0;
  if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      ::recv(pair[0], &worker, sizeof worker, MSG_DONTWAIT) != sizeof worker) {
    ::close(pair[0]);
    return nullptr;
  }
  return std::unique_ptr<StatvfsChild>(new StatvfsChild(pair[0], worker));
}

StatvfsChild::~StatvfsChild() { ::close(FSocket); }

std::optional<DriveAnswer> StatvfsChild::Take() {
  Answer answer{};
  const ssize_t n = ::recv(FSocket, &answer, sizeof answer, MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return std::nullopt;
  FOutstanding = false;
  if (n != ssize_t(sizeof answer)) {
    FEnded = true;  // the process has gone (killed, or it could not start)
    return DriveAnswer{};
  }
  if (answer.result != 0) return DriveAnswer{};
  struct statvfs figures {};
  figures.f_bsize = answer.figures.f_bsize;
  figures.f_frsize = answer.figures.f_frsize;
  figures.f_blocks = answer.figures.f_blocks;
  figures.f_bavail = answer.figures.f_bavail;
  return DriveAnswer{FiguresOf(figures), std::nullopt, {}, (answer.figures.f_flags & ST_RDONLY) != 0};
}

bool StatvfsChild::Busy() {
  if (!FOutstanding) return false;
  pollfd p{FSocket, POLLIN, 0};
  if (::poll(&p, 1, 0) > 0) Take();
  return FOutstanding;
}

bool StatvfsChild::Start() {
  if (FEnded) return false;
  const char request = 1;
  if (::send(FSocket, &request, 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1) {
    FEnded = true;
    return false;
  }
  FOutstanding = true;
  return true;
}

std::optional<DriveAnswer> StatvfsChild::Wait(Clock::time_point deadline) {
  while (FOutstanding) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd p{FSocket, POLLIN, 0};
    const int ready = ::poll(&p, 1, int(std::max<long long>(0, left.count())));
    if (ready > 0) {
      if (std::optional<DriveAnswer> answer = Take()) return answer;
    } else if (ready == 0 || errno != EINTR) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}
