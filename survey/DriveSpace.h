#pragma once
#include <cassert>
#include <cstdint>
#include <string_view>

// Drive numbers: 1 is A, 2 is B, 3 is C ... 26 is Z (0 would be the current drive).
using DriveNumber = int;

constexpr DriveNumber kFirstDrive = 3;  // C
constexpr DriveNumber kLastDrive = 26;  // Z

constexpr char DriveLetter(DriveNumber d) {
  assert(d >= 1 && d <= kLastDrive && "drive numbers are 1 (A) to 26 (Z)");
  return char('A' + d - 1);
}

// Which filesystem is at a drive number, as of the pass under way, and how the drive view names it.
// The views hold until the next StartPass.
struct DriveIdentity {
  std::string_view key;     // the system's own for that filesystem; empty: no drive there now
  std::string_view volume;  // where only the volume tells one filesystem from another (Windows)
  std::string_view name;    // as the drive view shows it: "d: [DATA]"
  std::string_view place;   // where the user finds its files: the mount point (Linux), "E:" (Windows);
                            // it stays as long as the key does
  bool readOnly = false;    // mounted read-only: nothing can fill it or be freed on it
  bool optical = false;     // a disc or a disc image: full by nature
  bool network = false;     // a network share
};

// Where the survey asks about drives. A pass calls StartPass first, then asks the drives in turn.
// Both queries answer a byte count, or -1 when the system's query for that drive fails; asked
// again in the same pass, a drive gives the same answer.
class DriveSpace {
 public:
  virtual ~DriveSpace() = default;
  // Begins a pass: a source may start here every query that could block, so that the pass waits
  // for all of them together rather than one after another.
  virtual void StartPass() = 0;
  virtual std::int64_t DriveFreeBytes(DriveNumber drive) = 0;
  virtual std::int64_t DriveTotalBytes(DriveNumber drive) = 0;
  virtual DriveIdentity Identify(DriveNumber drive) = 0;
};
