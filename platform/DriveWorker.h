#pragma once
#include <chrono>
#include <optional>
#include <string>

#include "platform/SpaceFigures.h"
#include "ui/DriveSource.h"

// How the drive view shows a drive: its kind and its entry text ("c: /home", "d: [DATA]").
struct DriveView {
  TDriveType type = TDriveType::dtFixed;
  std::string name;
  bool operator==(const DriveView&) const = default;
};

// What one query of a drive found. `view` is set by systems where only asking tells whether a
// drive is there and what it is (Windows); none there means no drive at the letter.
struct DriveAnswer {
  SpaceFigures figures;
  std::optional<DriveView> view;
  // Where only asking tells which filesystem answered (Windows: the volume's serial number), what
  // tells it from another at the same letter; empty elsewhere.
  std::string volume;
  bool readOnly = false;  // the filesystem is mounted read-only
};

// Asks one drive, one query at a time, away from the calling thread; it lives as long as the drive
// and every pass reuses it. Destroying it never waits: a query still out goes on, and the worker
// ends once it returns. A worker stuck in a query keeps nothing from exiting.
class DriveWorker {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~DriveWorker() = default;
  // Whether the query last started has not answered yet. An answer no one waited for is dropped.
  virtual bool Busy() = 0;
  // Starts one query; only when not Busy. False when the worker has ended and must be replaced.
  virtual bool Start() = 0;
  // The answer to the query started, waiting for it until `deadline` at most; nothing if it has not
  // come by then (it stays outstanding).
  virtual std::optional<DriveAnswer> Wait(Clock::time_point deadline) = 0;
};
