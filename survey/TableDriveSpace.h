#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "survey/DriveSpace.h"

// What one drive answers: its free and its total byte count, -1 where that query fails, and which
// filesystem it is ("fs" and "x:" where left empty).
struct DriveFigures {
  DriveFigures() = default;
  DriveFigures(DriveNumber drive, std::int64_t freeBytes, std::int64_t totalBytes, std::string key = {},
               std::string name = {}, std::string volume = {})
      : drive(drive),
        freeBytes(freeBytes),
        totalBytes(totalBytes),
        key(std::move(key)),
        name(std::move(name)),
        volume(std::move(volume)) {}

  DriveNumber drive = kFirstDrive;
  std::int64_t freeBytes = -1;
  std::int64_t totalBytes = -1;
  std::string key;
  std::string name;
  std::string volume;
  std::string place;
  bool readOnly = false;
  bool optical = false;
  bool network = false;
};

// Answers from a table. A drive that the table does not list is not there: it fails both queries.
// Counts the passes started.
class TableDriveSpace final : public DriveSpace {
 public:
  TableDriveSpace() = default;
  explicit TableDriveSpace(const std::vector<DriveFigures>& drives) {
    for (const DriveFigures& d : drives) Set(d);
  }

  // Drives outside A..Z are ignored.
  void Set(DriveFigures figures) {
    if (figures.drive < 1 || figures.drive > kLastDrive) return;
    if (figures.key.empty()) figures.key = "fs";
    if (figures.name.empty()) figures.name.append(1, char(DriveLetter(figures.drive) - 'A' + 'a')).append(1, ':');
    FDrives[figures.drive] = std::move(figures);
  }
  void Remove(DriveNumber drive) {
    if (drive >= 1 && drive <= kLastDrive) FDrives[drive].reset();
  }
  int Passes() const { return FPasses; }

  void StartPass() override { ++FPasses; }
  std::int64_t DriveFreeBytes(DriveNumber drive) override { return Find(drive).freeBytes; }
  std::int64_t DriveTotalBytes(DriveNumber drive) override { return Find(drive).totalBytes; }
  DriveIdentity Identify(DriveNumber drive) override {
    const DriveFigures& d = Find(drive);
    return {d.key, d.volume, d.name, d.place, d.readOnly, d.optical, d.network};
  }

 private:
  const DriveFigures& Find(DriveNumber drive) const {
    static const DriveFigures kAbsent{};
    return drive >= 1 && drive <= kLastDrive && FDrives[drive] ? *FDrives[drive] : kAbsent;
  }

  std::array<std::optional<DriveFigures>, kLastDrive + 1> FDrives;
  int FPasses = 0;
};
