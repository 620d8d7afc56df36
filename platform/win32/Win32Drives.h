#pragma once
#include <windows.h>

#include <functional>
#include <memory>

#include "platform/DriveSystem.h"

struct Win32DrivesOptions {
  // Finds a function of kernel32.dll by name; empty: GetProcAddress on GetModuleHandleA's handle.
  std::function<FARPROC(const char* name)> lookUp;
  // The kind of drive at a root ("C:\"), as GetDriveTypeA answers; empty: GetDriveTypeA.
  std::function<UINT(const char* root)> driveType;
};

// The letters C to Z for the drive engine. Any query of a drive can block on Windows (a server gone,
// a failing disk, a disc spinning up), and only asking finds a drive that came since the last pass
// (Wine's list of drives does not show one), so every letter, whatever is there, is asked by a
// worker thread of its own: the kind (GetDriveTypeA), the figures (GetDiskFreeSpaceExA, looked up in
// kernel32.dll once, or where the system has none GetDiskFreeSpaceA, its cluster figures multiplied
// out in 64 bits), and the name the drive view shows, which is asked again only when the kind
// changes or the drive starts to answer: the letter in lower case and a colon, then the volume
// label in brackets (fixed, removable, CD-ROM, RAM) or the remote name (network; the label where
// there is none), asked through the wide calls and kept as UTF-8. The volume's serial number comes
// with the label, from the same call, and tells one filesystem at a letter from the next.
class Win32Drives final : public DriveSystem {
 public:
  using DiskFreeSpaceEx = BOOL(WINAPI*)(LPCSTR root, PULARGE_INTEGER available, PULARGE_INTEGER total,
                                        PULARGE_INTEGER free);

  explicit Win32Drives(Win32DrivesOptions options = {});

  bool Update(Layout& layout) override;
  DriveAnswer Ask(DriveNumber number, const Drive& drive) override;
  std::unique_ptr<DriveWorker> MakeWorker(DriveNumber number, const Drive& drive) override;
  char CurrentDrive() override;

 private:
  DiskFreeSpaceEx FDiskFreeSpaceEx;  // null: the system has none
  std::function<UINT(const char*)> FDriveType;
};
