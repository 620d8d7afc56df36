#include "platform/DriveEngine.h"

#include <cassert>

DriveEngine::DriveEngine(std::unique_ptr<DriveSystem> system, std::chrono::milliseconds timeout)
    : FSystem(std::move(system)), FTimeout(timeout) {
  FSystem->Update(FLayout);
  ++FGeneration;
}

void DriveEngine::StartPass() {
  FPassStarted = true;
  if (FSystem->Update(FLayout)) ++FGeneration;
  // Workers are made before the wait starts: making one can cost a process start, which would
  // otherwise come out of the wait of the drives asked after it.
  for (DriveNumber d = kFirstDrive; d <= kLastDrive; ++d) Prepare(d);
  FDeadline = DriveWorker::Clock::now() + FTimeout;
  for (DriveNumber d = kFirstDrive; d <= kLastDrive; ++d) StartQuery(d);
}

void DriveEngine::Prepare(DriveNumber number) {
  Slot& slot = FSlots[number];
  const std::optional<DriveSystem::Drive>& drive = FLayout[number];
  slot.asked = false;
  slot.started = false;
  slot.busy = false;
  const bool wanted = drive && drive->mayBlock;
  // Another drive, or none: the old worker goes once its query is back, and not before, so that one
  // drive never has two queries out.
  if (slot.worker && (slot.busy = slot.worker->Busy())) return;
  if (slot.worker && (!wanted || slot.workerKey != drive->key)) slot.worker.reset();
  if (wanted && !slot.worker) {
    slot.worker = FSystem->MakeWorker(number, *drive);
    slot.workerKey = drive->key;
  }
}

void DriveEngine::StartQuery(DriveNumber number) {
  Slot& slot = FSlots[number];
  if (!slot.worker || slot.busy) return;  // Prepare left only a worker of this drive
  if (!slot.worker->Start()) {
    // It has ended (its process killed): a new one takes the query.
    slot.worker = FSystem->MakeWorker(number, *FLayout[number]);
    if (slot.worker && !slot.worker->Start()) slot.worker.reset();
  }
  slot.started = slot.worker != nullptr;
}

const SpaceFigures& DriveEngine::Figures(DriveNumber number) {
  assert(FPassStarted && "StartPass begins every pass");
  Slot& slot = FSlots[number];
  if (slot.asked) return slot.figures;
  slot.asked = true;
  const std::optional<DriveSystem::Drive>& drive = FLayout[number];
  slot.figures = {};
  if (!drive) return slot.figures;
  std::optional<DriveAnswer> answer;
  if (!drive->mayBlock)
    answer = FSystem->Ask(number, *drive);
  else if (slot.started)
    answer = slot.worker->Wait(FDeadline);
  if (!answer) return slot.figures;
  slot.figures = answer->figures;
  if (answer->volume != slot.volume) slot.volume = std::move(answer->volume);
  slot.readOnly = answer->readOnly;
  if (!drive->view && answer->view != slot.answered) {
    slot.answered = std::move(answer->view);
    ++FGeneration;
  }
  return slot.figures;
}

std::int64_t DriveEngine::DriveFreeBytes(DriveNumber drive) {
  if (drive < kFirstDrive || drive > kLastDrive) return -1;
  return Figures(drive).freeBytes;
}

std::int64_t DriveEngine::DriveTotalBytes(DriveNumber drive) {
  if (drive < kFirstDrive || drive > kLastDrive) return -1;
  return Figures(drive).totalBytes;
}

DriveIdentity DriveEngine::Identify(DriveNumber drive) {
  if (drive < kFirstDrive || drive > kLastDrive) return {};
  const std::optional<DriveView>& view = ViewOf(drive);
  if (!view) return {};
  const DriveSystem::Drive& d = *FLayout[drive];
  return {d.key,
          FSlots[drive].volume,
          view->name,
          d.place,
          d.readOnly || FSlots[drive].readOnly,
          view->type == TDriveType::dtCDROM,
          view->type == TDriveType::dtNetwork};
}

const std::optional<DriveView>& DriveEngine::ViewOf(DriveNumber number) const {
  static const std::optional<DriveView> kNone;
  if (!FLayout[number]) return kNone;
  return FLayout[number]->view ? FLayout[number]->view : FSlots[number].answered;
}

std::vector<TDriveItem> DriveEngine::Drives() {
  std::vector<TDriveItem> items;
  for (DriveNumber d = kFirstDrive; d <= kLastDrive; ++d)
    if (const std::optional<DriveView>& view = ViewOf(d)) items.push_back({DriveLetter(d), view->type, view->name});
  return items;
}
