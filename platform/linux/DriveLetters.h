#pragma once
#include <array>
#include <bitset>
#include <optional>
#include <vector>

#include "platform/linux/MountInfo.h"
#include "survey/DriveSpace.h"

// Gives drive letters to mounted filesystems. C is the filesystem mounted at /; the others take
// the lowest free letter from D, in mount-table order. A filesystem keeps its letter for as long
// as it stays mounted; past Z nothing more gets one.
class DriveLetters {
 public:
  using Changes = std::bitset<kLastDrive + 1>;

  // Takes a new mount table. Returns the drives whose letter now names another filesystem, or
  // none where it named one.
  Changes Assign(const std::vector<MountEntry>& table);

  // The mount that stands for drive `drive`: the first mount of its filesystem, whose mount point
  // is the one asked and shown. Null when the letter is free.
  const MountEntry* At(DriveNumber drive) const {
    return drive >= kFirstDrive && drive <= kLastDrive && FDrives[drive] ? &*FDrives[drive] : nullptr;
  }

  // The drive of the filesystem that `m` mounts (perhaps through a bind mount or a subvolume),
  // or 0 when it has none.
  DriveNumber DriveOf(const MountEntry& m) const;

 private:
  std::array<std::optional<MountEntry>, kLastDrive + 1> FDrives;
};
