#pragma once
#include <memory>
#include <string>

#include "platform/DriveWorker.h"

// A drive worker that is a process of its own, made once for its mount: it waits on a socket for
// a request byte, asks statvfs of the mount point and sends the answer back. A FUSE request that
// the server has taken cannot be interrupted, not even by the exit of the process that made it;
// here only the worker waits in it, holding nothing of the program's but its end of the socket,
// so the program can still exit and no pipe it shares stays open. The process is the grandchild
// of the program, so no one has to reap it; it ends when the program closes its end, or once its
// stuck query returns.
class StatvfsChild final : public DriveWorker {
 public:
  // Null when no process can be had.
  static std::unique_ptr<StatvfsChild> Open(const std::string& path);
  ~StatvfsChild() override;
  StatvfsChild(const StatvfsChild&) = delete;
  StatvfsChild& operator=(const StatvfsChild&) = delete;

  bool Busy() override;
  bool Start() override;
  std::optional<DriveAnswer> Wait(Clock::time_point deadline) override;

  int Pid() const { return FPid; }  // of the worker process

 private:
  StatvfsChild(int socket, int pid) : FSocket(socket), FPid(pid) {}
  std::optional<DriveAnswer> Take();

  int FSocket;
  int FPid;
  bool FOutstanding = false;
  bool FEnded = false;  // the process has gone
};
