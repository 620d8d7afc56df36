#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/DriveSystem.h"
#include "platform/linux/DriveLetters.h"
#include "platform/linux/MountTableSource.h"
#include "platform/linux/Statvfs.h"

struct LinuxDrivesOptions {
  std::unique_ptr<MountTableSource> mountTable;  // null: /proc/self/mountinfo
  StatvfsFunction statvfs;  // empty: the system's, in a worker process for mounts that may hang
  std::string sysfs = "/sys";  // where removable disks are looked up
  std::string byLabel = "/dev/disk/by-label";  // udev's links from filesystem labels to devices
};

// The mounted filesystems as drives C to Z, lettered by DriveLetters, for the drive engine. The
// mount table is polled once per pass, at its start, and re-read only when the kernel reports a
// change; each lettered drive costs one statvfs. A drive is named by its filesystem's label
// (udev's by-label links, read with the table), a network share by its source, else by its
// mount point.
//
// Local filesystems that answer statfs from memory (StatfsMayBlock) are asked on the calling
// thread: handing a call to a worker costs about a hundred times the call itself. All others are
// asked by a StatvfsChild (or, with a statvfs of the caller's, a ThreadWorker).
class LinuxDrives final : public DriveSystem {
 public:
  explicit LinuxDrives(LinuxDrivesOptions options = {});

  bool Update(Layout& layout) override;
  DriveAnswer Ask(DriveNumber number, const Drive& drive) override;
  std::unique_ptr<DriveWorker> MakeWorker(DriveNumber number, const Drive& drive) override;
  char CurrentDrive() override;

 private:
  bool Reload();
  std::string NameOf(const MountEntry& m) const;

  std::unique_ptr<MountTableSource> FMountTable;
  StatvfsFunction FStatvfs;  // the caller's, or empty
  std::string FSysfs;
  std::string FByLabel;
  std::map<std::string, std::string> FLabels;  // by device path, as the link resolves

  std::vector<MountEntry> FTable;
  bool FReadFailed = false;
  DriveLetters FLetters;
  bool FRead = false;  // a table has been read and not yet handed to Update
};
