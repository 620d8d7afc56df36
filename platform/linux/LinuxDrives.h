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
#include "platform/linux/WatchedStatvfs.h"

struct LinuxDrivesOptions {
  std::unique_ptr<MountTableSource> mountTable;  // null: /proc/self/mountinfo
  StatvfsFunction statvfs;                        // empty: the system's (in a child for mounts that may hang)
  std::chrono::milliseconds timeout{300};         // how long a pass waits for a statvfs that may block
  std::string sysfs = "/sys";                     // where removable disks are looked up
};

// The mounted filesystems as drives C to Z, lettered by DriveLetters. Each pass polls the mount
// table once and re-reads it only when the kernel reports a change; then each lettered drive costs
// one statvfs, which the free query and the total query that follows it share.
//
// Local filesystems that answer statfs from memory (StatfsMayBlock) are asked on the calling
// thread: handing a call to another thread costs about a hundred times the call itself. All others
// are asked through a WatchedStatvfs. The timeout is one wait for the whole pass: once a query has
// overrun it, the rest of the pass waits for no other (they still start), so however many servers
// are dead, a pass spends the timeout on them at most once.
// Not thread-safe: the user-interface thread alone uses it.
class LinuxDrives final : public DriveList {
 public:
  explicit LinuxDrives(LinuxDrivesOptions options = {});

  std::int64_t DriveFreeBytes(DriveNumber drive) override;
  std::int64_t DriveTotalBytes(DriveNumber drive) override;

  std::vector<TDriveItem> Drives() override;
  unsigned Generation() override { return FGeneration; }
  char CurrentDrive() override;

 private:
  struct Drive {
    TDriveType type = TDriveType::dtFixed;
    std::unique_ptr<WatchedStatvfs> watch;  // null: statvfs answers from memory, asked inline
  };

  void Refresh();
  void Reload();
  SpaceFigures Ask(DriveNumber drive);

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

  DriveNumber FLastFreeQuery = kLastDrive + 1;
  bool FOverran = false;  // a watched query of this pass has used up its wait
  DriveNumber FFiguresDrive = 0;  // the drive whose free query FFigures answered, if none since
  SpaceFigures FFigures;
};
