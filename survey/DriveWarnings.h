#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "survey/DriveSpace.h"

// The used share a drive's gauge draws for the pass's figures, in whole percent: used megabytes
// over size megabytes, truncated, and 0 for a size of 0 MB, as TGauge::PercentDone works it out.
int GaugePercent(std::int64_t sizeMegabytes, std::int64_t freeMegabytes);

constexpr int kDefaultWarnAt = 95;
constexpr int kUrgentAt = 99;
constexpr int kWarningsOff = 0;
// The amount of free space below which a drive past the level warns: 10 GB (binary, as the window's
// megabytes are), so that a large disk filled on purpose stays quiet. kAmountOff: the share alone.
constexpr std::int64_t kDefaultWarnBelow = std::int64_t(10) << 30;
constexpr std::int64_t kAmountOff = -1;

// When drives warn.
struct WarningRule {
  int warnAt = kDefaultWarnAt;                // 50 to 100, or kWarningsOff
  std::int64_t warnBelow = kDefaultWarnBelow;  // bytes, or kAmountOff
  std::vector<std::string> ignore;            // places (DriveIdentity::place) never warned of
};

// Whether `place` is one of `ignored`: a drive letter in either case, with or without a backslash
// after its colon; a path as written, a slash at its end aside.
bool IsIgnoredPlace(std::string_view place, const std::vector<std::string>& ignored);

// A drive that is almost full, as the user is told outside the window.
struct DriveWarning {
  std::string key;    // "drive:D", one per letter: a newer warning with it replaces the last
  std::string title;  // "Drive D: is almost full"
  std::string text;   // "d: [DATA]\n512 MB free of 10240 MB (95 % used)"
  bool urgent = false;
  std::string place;     // where its files are (DriveIdentity::place)
  bool network = false;  // a network share
};

// Where the warnings go.
class WarningTarget {
 public:
  virtual ~WarningTarget() = default;
  virtual void Warn(const DriveWarning& warning) = 0;
  // The warning with this key no longer stands.
  virtual void Withdraw(std::string_view key) = 0;
};

// Warns once when a drive fills past a level with little room left. Each drive is quiet, warned or
// urgent. A quiet drive at the level or above with less than warnBelow free warns; from kUrgentAt
// on (or the level where that is higher) with less than a tenth of warnBelow free it warns
// urgently, a warned one again. One that falls 5 points below the level, or has twice warnBelow
// free, is quiet again and its warning withdrawn: a drive that hovers around the level warns once.
// A drive mounted read-only, a disc, or one the user ignores never warns, and a warning standing
// for it is withdrawn. A drive is its filesystem: another one at the letter starts quiet, and a
// drive that goes withdraws its warning; one that does not answer in a pass keeps its state.
class DriveWarnings {
 public:
  explicit DriveWarnings(int warnAt = kDefaultWarnAt);
  explicit DriveWarnings(WarningRule rule);

  // After a pass over `drives`, from that pass's answers: tells `target` what changed.
  void Apply(DriveSpace& drives, WarningTarget& target);

  static std::string KeyOf(DriveNumber drive);

 private:
  enum class State : unsigned char { Quiet, Warned, Urgent };
  struct Held {
    std::string key;
    std::string volume;
    State state = State::Quiet;
    bool ignored = false;
  };

  int FWarnAt;
  int FUrgentAt;
  std::int64_t FWarnBelow;
  std::vector<std::string> FIgnore;
  std::array<Held, kLastDrive + 1> FDrives;
};
