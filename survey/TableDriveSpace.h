#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "survey/DriveSpace.h"

// What one drive answers: its free and its total byte count, -1 where that query fails.
struct DriveFigures {
  DriveNumber drive = kFirstDrive;
  std::int64_t freeBytes = -1;
  std::int64_t totalBytes = -1;
};

// Answers from a table. A drive that the table does not list fails both queries. Counts the
// passes started.
class TableDriveSpace final : public DriveSpace {
 public:
  TableDriveSpace() { FDrives.fill({}); }
  explicit TableDriveSpace(const std::vector<DriveFigures>& drives) : TableDriveSpace() {
    for (const DriveFigures& d : drives) Set(d);
  }

  // Drives outside A..Z are ignored.
  void Set(const DriveFigures& figures) {
    if (figures.drive >= 1 && figures.drive <= kLastDrive) FDrives[figures.drive] = figures;
  }
  int Passes() const { return FPasses; }

  void StartPass() override { ++FPasses; }
  std::int64_t DriveFreeBytes(DriveNumber drive) override { return Find(drive).freeBytes; }
  std::int64_t DriveTotalBytes(DriveNumber drive) override { return Find(drive).totalBytes; }

 private:
  const DriveFigures& Find(DriveNumber drive) const {
    static const DriveFigures kAbsent{};
    return drive >= 1 && drive <= kLastDrive ? FDrives[drive] : kAbsent;
  }

  std::array<DriveFigures, kLastDrive + 1> FDrives;
  int FPasses = 0;
};
