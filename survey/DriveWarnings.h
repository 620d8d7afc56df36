#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "survey/DriveSpace.h"

// The used share a drive's gauge draws for the pass's figures, in whole percent: used megabytes
// over size megabytes, truncated, and 0 for a size of 0 MB, as TGauge::PercentDone works it out.
int GaugePercent(std::int64_t sizeMegabytes, std::int64_t freeMegabytes);

constexpr int kDefaultWarnAt = 95;
constexpr int kUrgentAt = 99;
constexpr int kWarningsOff = 0;

// A drive that is almost full, as the user is told outside the window.
struct DriveWarning {
  std::string key;    // "drive:D", one per letter: a newer warning with it replaces the last
  std::string title;  // "Drive D: is almost full"
  std::string text;   // "d: [DATA]\n512 MB free of 10240 MB (95 % used)"
  bool urgent = false;
};

// Where the warnings go.
class WarningTarget {
 public:
  virtual ~WarningTarget() = default;
  virtual void Warn(const DriveWarning& warning) = 0;
  // The warning with this key no longer stands.
  virtual void Withdraw(std::string_view key) = 0;
};

// Warns once when a drive fills past a level. Each drive is quiet, warned or urgent. A quiet
// drive at the level or above warns (urgently from kUrgentAt on, or from the level where that is
// higher), a warned one warns again urgently, and one that falls 5 points below the level is
// quiet again and its warning withdrawn: a drive that hovers around the level warns once. A drive
// is its filesystem: another one at the letter starts quiet, and a drive that goes withdraws its
// warning; one that does not answer in a pass keeps its state.
class DriveWarnings {
 public:
  // warnAt: 50 to 100, or kWarningsOff.
  explicit DriveWarnings(int warnAt = kDefaultWarnAt);

  // After a pass over `drives`, from that pass's answers: tells `target` what changed.
  void Apply(DriveSpace& drives, WarningTarget& target);

  static std::string KeyOf(DriveNumber drive);

 private:
  enum class State : unsigned char { Quiet, Warned, Urgent };
  struct Held {
    std::string key;
    std::string volume;
    State state = State::Quiet;
  };

  int FWarnAt;
  int FUrgentAt;
  std::array<Held, kLastDrive + 1> FDrives;
};
