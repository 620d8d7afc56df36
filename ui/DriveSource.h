#pragma once
#include <string>
#include <vector>

enum class TDriveType { dtFixed, dtRemovable, dtNetwork, dtCDROM, dtRAM };

struct TDriveItem {
  char Letter = 'C';  // upper case
  TDriveType Type = TDriveType::dtFixed;
  std::string Name;   // as the drive view shows it, e.g. "c: /"
};

// The drives the system has, for the drive view. Implemented by the platform layer.
class DriveSource {
 public:
  virtual ~DriveSource() = default;
  virtual std::vector<TDriveItem> Drives() = 0;
  // Changes whenever Drives() may give another list; the drive view asks for the list only then.
  virtual unsigned Generation() = 0;
  // The drive that holds the working directory (upper case), or 0 when none does.
  virtual char CurrentDrive() = 0;
};
