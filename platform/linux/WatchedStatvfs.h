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

// Asks statvfs about one mount on a thread of its own, so that a caller can start the queries of
// many mounts at once and wait for them together. A query that has not answered by the caller's
// deadline fails for that wait and goes on in the background; until it has returned, Start asks
// nothing new, so at most one query per mount is outstanding however long a dead server keeps it.
//
// The thread is detached and owns all it touches (its copy of the path and of the function, and
// the shared query record), so destroying this object never waits and never leaves the thread a
// dangling reference. A FUSE request that the server has taken cannot be interrupted, not even by
// the process's exit: with StatvfsInChild as the function, only a child process waits in it.
class WatchedStatvfs {
 public:
  using Clock = std::chrono::steady_clock;

  explicit WatchedStatvfs(StatvfsFunction statvfs) : FStatvfs(std::move(statvfs)) {}

  // Starts a query of `path`, unless the last one is still outstanding.
  void Start(const std::string& path);
  // The answer of the query that Start began, waiting for it until `deadline` at most; -1 figures
  // when Start began none or it has not answered by then.
  SpaceFigures Wait(Clock::time_point deadline);

 private:
  struct Query;

  StatvfsFunction FStatvfs;
  std::shared_ptr<Query> FQuery;  // the last query started, until its answer is taken
  bool FStarted = false;          // Start began FQuery and no Wait has taken it yet
};
