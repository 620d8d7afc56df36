#pragma once
#include <sys/statvfs.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

using StatvfsFunction = std::function<int(const char* path, struct statvfs* out)>;

// What statvfs says of a filesystem: free is f_bavail x f_frsize (what the user may still write),
// total is f_blocks x f_frsize. -1 where it failed.
struct SpaceFigures {
  std::int64_t freeBytes = -1;
  std::int64_t totalBytes = -1;
};

// Asks statvfs on the calling thread.
SpaceFigures AskStatvfs(const StatvfsFunction& statvfs, const std::string& path);

// statvfs asked by a child process, the caller waiting on a pipe. A FUSE server that takes the
// request and never answers holds only the child, which nothing can interrupt; the caller's wait
// can be, so this process can still exit, leaving the child to end when the server lets go.
int StatvfsInChild(const char* path, struct statvfs* out);

// Asks statvfs about one mount on a thread of its own and waits a bounded time for it. A query
// that has not answered by then fails for this ask and goes on in the background; until it has
// returned, every ask fails at once without asking again, so at most one query per mount is
// outstanding however long a dead server keeps it.
//
// The thread is detached and owns all it touches (its copy of the path and of the function, and
// the shared query record), so destroying this object never waits and never leaves the thread a
// dangling reference. A FUSE request that the server has taken cannot be interrupted, not even by
// the process's exit: with StatvfsInChild as the function, only a child process waits in it.
class WatchedStatvfs {
 public:
  WatchedStatvfs(StatvfsFunction statvfs, std::chrono::milliseconds timeout)
      : FStatvfs(std::move(statvfs)), FTimeout(timeout) {}

  // With `wait` false the query still starts, but the answer is taken only if it is already there.
  SpaceFigures Ask(const std::string& path, bool wait = true);
  // Whether the last Ask left the query it started running unanswered.
  bool Overran() const { return FOverran; }

 private:
  struct Query;

  StatvfsFunction FStatvfs;
  std::chrono::milliseconds FTimeout;
  std::shared_ptr<Query> FOutstanding;  // a query that overran its wait and has not returned yet
  bool FOverran = false;
};
