#pragma once
#include <string>
#include <string_view>
#include <vector>

// One line of /proc/self/mountinfo, its text fields decoded.
struct MountEntry {
  int id = 0;
  int parentId = 0;
  unsigned devMajor = 0;  // the filesystem's device number
  unsigned devMinor = 0;
  std::string root;        // the directory of the filesystem mounted here (bind mounts, subvolumes)
  std::string mountPoint;
  std::string fsType;
  std::string source;
  bool readOnly = false;  // "ro" among the mount's or the filesystem's options
};

// The entries of a mountinfo text, in table order (a later mount lies on top of an earlier one).
// Lines that do not have the mountinfo form are skipped.
std::vector<MountEntry> ParseMountInfo(std::string_view text);

// Undoes the kernel's octal escapes (\040 space, \011 tab, \012 newline, \134 backslash). A
// backslash not followed by three octal digits stands for itself.
std::string DecodeMountField(std::string_view field);

// Whether the filesystem is a drive: one on a block device or a network share, not a pseudo or
// memory filesystem or an image that software is installed from.
bool IsDriveFilesystem(const MountEntry& m);

bool IsNetworkFilesystem(std::string_view fsType);
bool IsOpticalFilesystem(std::string_view fsType);

// Whether two mounts show the same filesystem: the same device number, the same block device,
// or datasets of the same ZFS pool.
bool SameSource(const MountEntry& a, const MountEntry& b);

// Whether statvfs on m may wait on a server, a daemon or a device, so that it must not be asked
// on the calling thread. Only local filesystems that keep their counters in memory are exempt,
// and only when the path to the mount point crosses nothing that may block.
bool StatfsMayBlock(const MountEntry& m, const std::vector<MountEntry>& table);
