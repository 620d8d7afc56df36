#pragma once
#include <string>
#include <vector>

#include "ui/DriveSource.h"

// Every letter C to Z, each a fixed drive mounted at /mnt/<letter>: the window at its fullest.
class AllDrives final : public DriveSource {
 public:
  std::vector<TDriveItem> Drives() override {
    std::vector<TDriveItem> items;
    for (char c = 'C'; c <= 'Z'; ++c) items.push_back({c, TDriveType::dtFixed, std::string{char(c + 32)} + ": /mnt/" + char(c + 32)});
    return items;
  }
  char CurrentDrive() override { return 'C'; }
  unsigned Generation() override { return 0; }
};
