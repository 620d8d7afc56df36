/*
 * Holds one descriptor on the mount table for the object's lifetime, polls it for changes and
 * rereads the text through it from the start.
 */
#include "platform/linux/ProcMountTable.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

ProcMountTable::ProcMountTable(const std::string& path) : FFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}

ProcMountTable::~ProcMountTable() {
  if (FFd >= 0) ::close(FFd);
}

bool ProcMountTable::Changed() {
  if (FFd < 0) return false;
  pollfd p{FFd, POLLPRI, 0};
  // The poll itself takes the change note: the next one reports only a later change.
  return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLPRI | POLLERR)) != 0;
}

std::string ProcMountTable::Read() {
  std::string text;
  if (FFd < 0 || ::lseek(FFd, 0, SEEK_SET) != 0) return text;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(FFd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, std::size_t(n));
    } else if (n == 0) {
      return text;
    } else if (errno != EINTR) {
      // A read that fails midway discards what was gathered, so a truncated table is not mistaken
      // for a whole one.
      return {};
    }
  }
}
