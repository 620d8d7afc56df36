#pragma once
#include <windows.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/DriveList.h"
#include "platform/SpaceFigures.h"
#include "platform/WatchedCall.h"

struct Win32DrivesOptions {
  // Finds a function of kernel32.dll by name; empty: GetProcAddress on GetModuleHandleA's handle.
  std::function<FARPROC(const char* name)> lookUp;
  // The kind of drive at a root ("C:\"), as GetDriveTypeA answers; empty: GetDriveTypeA.
  std::function<UINT(const char* root)> driveType;
  std::chrono::milliseconds timeout{300};  // how long a pass, or a list, waits for the queries that may block
};

// The system's drives. GetDiskFreeSpaceExA, looked up in kernel32.dll once, asks a drive's root
// for its figures; where the system has none, GetDiskFreeSpaceA does, its cluster figures
// multiplied out in 64 bits. One query per drive and pass answers both the free and the total.
//
// A pass asks every letter, C to Z, since only asking finds a drive that came since the last pass
// (Wine's list of drives does not show one). Fixed and RAM drives, and letters where no drive is
// known, are asked on the calling thread. Network, removable and CD-ROM drives can block for long
// (a server gone, a disc spinning up): they are started together through their WatchedCall when
// the pass starts, and the pass waits for them until one deadline, the timeout after its start.
// A drive's kind comes from GetDriveTypeA when it is first seen and again whenever it starts to
// answer after failing: another drive may have taken its letter.
// Not thread-safe: the user-interface thread alone uses it.
class Win32Drives final : public DriveList {
 public:
  using DiskFreeSpaceEx = BOOL(WINAPI*)(LPCSTR root, PULARGE_INTEGER available, PULARGE_INTEGER total,
                                        PULARGE_INTEGER free);

  explicit Win32Drives(Win32DrivesOptions options = {});

  void StartPass() override;
  std::int64_t DriveFreeBytes(DriveNumber drive) override;
  std::int64_t DriveTotalBytes(DriveNumber drive) override;

  // One entry per drive known: the letter in lower case and a colon, then the volume label in
  // brackets (fixed, CD-ROM, RAM), the remote name (network; the label where there is none), or
  // nothing (removable). Labels and remote names that may block are asked together, under the
  // timeout; one that does not answer in time shows as an empty label.
  std::vector<TDriveItem> Drives() override;
  unsigned Generation() override { return FGeneration; }
  char CurrentDrive() override;

 private:
  struct Drive {
    std::optional<TDriveType> type;  // none: no drive known at this letter
    bool answering = false;          // its last query answered
    WatchedCall<SpaceFigures> space;
    WatchedCall<std::string> name;
    bool asked = false;  // `figures` holds this pass's answer
    SpaceFigures figures;
  };

  std::optional<TDriveType> TypeOf(DriveNumber drive) const;
  const SpaceFigures& Figures(DriveNumber drive);

  DiskFreeSpaceEx FDiskFreeSpaceEx;  // null: the system has none
  std::function<UINT(const char*)> FDriveType;
  std::chrono::milliseconds FTimeout;
  std::array<Drive, kLastDrive + 1> FDrives;  // by drive number, A (1) to Z (26)
  unsigned FGeneration = 1;                   // counts the drives that started to answer

  std::vector<TDriveItem> FItems;
  unsigned FItemsGeneration = 0;  // of the drives when FItems was made

  bool FPassStarted = false;
  WatchedCall<SpaceFigures>::Clock::time_point FDeadline;  // of this pass's wait for its watched queries
};
