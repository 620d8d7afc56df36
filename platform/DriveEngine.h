#pragma once
#include <array>
#include <chrono>
#include <memory>

#include "platform/DriveList.h"
#include "platform/DriveSystem.h"

// The pass engine of both platforms. A pass reads the system's drives once, at its start, and
// starts the query of every drive that may block on that drive's worker, all at once; the survey
// then asks drive by drive, each answer waited for until one deadline, the timeout after the start.
// A drive that has not answered by then is -1 for that pass; its query stays the one outstanding,
// and the drive is not asked again until it has returned. Drives that do not block are asked
// inline when the pass reaches them; one answer serves both figures of a drive.
// A worker whose drive has gone, or whose drive now is another, ends once it is idle; only then
// does the drive get a new one. Not thread-safe: the user-interface thread alone uses it.
class DriveEngine final : public DriveList {
 public:
  explicit DriveEngine(std::unique_ptr<DriveSystem> system,
                       std::chrono::milliseconds timeout = std::chrono::milliseconds(300));

  void StartPass() override;
  std::int64_t DriveFreeBytes(DriveNumber drive) override;
  std::int64_t DriveTotalBytes(DriveNumber drive) override;
  // The key is the layout's, the volume and, where the system names drives only by answering, the
  // name the last answer's.
  DriveIdentity Identify(DriveNumber drive) override;

  // The drives of the last reading, as the system or their last answers name them.
  std::vector<TDriveItem> Drives() override;
  unsigned Generation() override { return FGeneration; }
  char CurrentDrive() override { return FSystem->CurrentDrive(); }

 private:
  struct Slot {
    std::unique_ptr<DriveWorker> worker;
    std::string workerKey;  // of the drive the worker was made for
    bool busy = false;      // the worker's query from an earlier pass is still out
    bool started = false;   // this pass started a query on the worker
    bool asked = false;     // `figures` holds this pass's answer
    SpaceFigures figures;
    std::optional<DriveView> answered;  // the view the last answer gave
    std::string volume;                 // and its volume
    bool readOnly = false;              // and whether it said it is read-only
  };

  void Prepare(DriveNumber number);
  void StartQuery(DriveNumber number);
  const SpaceFigures& Figures(DriveNumber number);
  // As the drive view shows the drive now: none when there is no drive at the number.
  const std::optional<DriveView>& ViewOf(DriveNumber number) const;

  std::unique_ptr<DriveSystem> FSystem;
  std::chrono::milliseconds FTimeout;
  DriveSystem::Layout FLayout;
  std::array<Slot, kLastDrive + 1> FSlots;
  unsigned FGeneration = 0;  // moves whenever Drives() may give another list
  bool FPassStarted = false;
  DriveWorker::Clock::time_point FDeadline;
};
