#pragma once
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Whether `lines` holds `line`.
inline bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A fresh directory under /tmp. On destruction whatever is still mounted below it is detached
// first, so that removing it never walks into a mounted (or hung) filesystem.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return FPath; }
  // Makes the subdirectory `name` and returns its path.
  std::string Subdir(const std::string& name) const;

 private:
  std::string FPath;
};

// Moves this process into a mount namespace of its own with private propagation, once: what a
// test mounts there is seen by no other process and goes away with this one, and mounts that
// others make meanwhile are not seen here. Drive filesystems copied in from outside (other than
// / and what holds /tmp) are detached, so that the first mount a test makes takes letter D.
// Returns why it could not, or an empty text.
std::string EnterPrivateMountNamespace();

// Moves this process, in its private mount namespace, into a root that no one else writes to: a
// read-only overlay of / whose free space is that of a small tmpfs of its own, with /proc, /dev and
// /sys, and an empty tmpfs at /tmp (neither is a drive). The drives this process and its children
// see are then C, whose figures never move, and what the test mounts. Programs from the real / run
// unchanged, and so do the build's wherever it is (the checkout is laid over the root, read-only,
// when the root lacks it); the X server is reached through its abstract socket. Nothing of it stays
// in the real /tmp. Returns why it could not, or an empty text.
std::string EnterPrivateRoot();

int ThreadCount();
// The threads of this process once the workers of earlier tests, which end when their last query
// returns, have gone: the main thread alone, or whatever stays after 10 s.
int BaselineThreadCount();

// The drive workers of this process: processes in its mount namespace (private, see above) whose
// descriptor 0 is a socket.
std::vector<int> WorkerProcesses();

// Holds the queries that reach it until `count` are waiting together, or until the test opens it;
// after 10 s a query gives up and fails, so that no test hangs for good.
class Barrier {
 public:
  explicit Barrier(int count) : FCount(count) {}
  // Whether the query was let through.
  bool Pass() {
    std::unique_lock<std::mutex> hold(FLock);
    ++FCalls;
    const int round = FRound;
    if (++FArrived >= FCount) {
      FArrived = 0;
      ++FRound;
      FChanged.notify_all();
      return true;
    }
    if (FChanged.wait_for(hold, std::chrono::seconds(10), [&] { return FOpen || FRound != round; })) return true;
    --FArrived;
    return false;
  }
  void Open() {
    std::lock_guard<std::mutex> hold(FLock);
    FOpen = true;
    FChanged.notify_all();
  }
  int Calls() {
    std::lock_guard<std::mutex> hold(FLock);
    return FCalls;
  }

 private:
  std::mutex FLock;
  std::condition_variable FChanged;
  int FCount;
  int FArrived = 0;
  int FRound = 0;
  int FCalls = 0;
  bool FOpen = false;
};

// Checks `condition` every 10 ms until it holds or `limit` has passed.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(10));

// A FUSE filesystem (type fuse.quenlowtest) served by a child process that speaks the kernel
// protocol directly and holds every statfs request for `holdFor`, or unanswered until Release()
// when that is not given; the first `answeredAtOnce` are answered as they come (a server that died
// after answering a while). It answers with 1000 blocks of 4096 bytes, 500 of them available.
class HangingFuse {
 public:
  explicit HangingFuse(const std::string& mountPoint, std::optional<std::chrono::milliseconds> holdFor = std::nullopt,
                       int answeredAtOnce = 0);
  // Kills the server, which fails the requests still held, and unmounts.
  ~HangingFuse();
  HangingFuse(const HangingFuse&) = delete;
  HangingFuse& operator=(const HangingFuse&) = delete;

  // Why it is not mounted; empty when it is.
  const std::string& Error() const { return FError; }
  void Release();
  // How many statfs requests have reached the server so far.
  int StatfsRequests();

 private:
  std::string FMountPoint;
  std::string FError;
  pid_t FServer = -1;
  int FControl = -1;  // to the server: a byte releases
  int FEvents = -1;   // from the server: a byte per statfs request
  int FRequests = 0;
};
