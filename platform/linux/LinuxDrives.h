#pragma once
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/DriveList.h"
#include "platform/linux/DriveLetters.h"
#include "platform/linux/MountTableSource.h"
#include "platform/WatchedCall.h"
#include "platform/linux/Statvfs.h"

struct LinuxDrivesOptions {
  std::unique_ptr<MountTableSource> mountTable;  // null: /proc/self/mountinfo
  StatvfsFunction statvfs;                        // empty: the system's (in a child for mounts that may hang)
  std::chrono::milliseconds timeout{300};         // how long a pass waits for the statvfs calls that may block
  std::string sysfs = "/sys";                     // where removable disks are looked up
};

// The mounted filesystems as drives C to Z, lettered by DriveLetters. A pass polls the mount table
// once, at its start, and re-reads it only when the kernel reports a change; then each lettered
// drive costs one statvfs, which the free query and the total query share.
//
// Local filesystems that answer statfs from memory (StatfsMayBlock) are asked on the calling
// thread when the pass reaches them: handing a call to another thread costs about a hundred times
// the call itself. All others are started together through their WatchedCall when the pass
// starts, and the pass waits for them until one deadline, the timeout after its start: however
// many servers are slow or dead, a pass spends the timeout on them at most once.
// Not thread-safe: the user-interface thread alone uses it.
class LinuxDrives final : public DriveList {
 public:
  explicit LinuxDrives(LinuxDrivesOptions options = {});

  void StartPass() override;
  std::int64_t DriveFreeBytes(DriveNumber drive) override;
  std::int64_t DriveTotalBytes(DriveNumber drive) override;

  std::vector<TDriveItem> Drives() override;
  unsigned Generation() override { return FGeneration; }
  char CurrentDrive() override;

 private:
  struct Drive {
    TDriveType type = TDriveType::dtFixed;
    std::unique_ptr<WatchedCall<SpaceFigures>> watch;  // null: statvfs answers from memory, asked inline
    bool asked = false;                     // `figures` holds this pass's answer
    SpaceFigures figures;
  };

  void Refresh();
  void Reload();
  const SpaceFigures& Figures(DriveNumber drive);

  std::unique_ptr<MountTableSource> FMountTable;
  StatvfsFunction FStatvfs;
  StatvfsFunction FWatchedStatvfs;  // for filesystems that may hang
  std::chrono::milliseconds FTimeout;
  std::string FSysfs;

  std::vector<MountEntry> FTable;
  bool FReadFailed = false;
  DriveLetters FLetters;
  unsigned FGeneration = 0;  // counts the mount-table reads
  std::array<Drive, kLastDrive + 1> FDrives;

  bool FPassStarted = false;
  WatchedCall<SpaceFigures>::Clock::time_point FDeadline;  // of this pass's wait for its watched queries
};
