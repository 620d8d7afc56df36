#include "survey/DriveWarnings.h"

#include <algorithm>
#include <cmath>

#include "survey/SurveyPass.h"

int GaugePercent(std::int64_t sizeMegabytes, std::int64_t freeMegabytes) {
  // The pass sets the gauge's MaxValue to the size and its Progress, clamped to 0..MaxValue, to the
  // used share; the same arithmetic, so that the warning and the gauge never disagree.
  if (sizeMegabytes <= 0) return 0;
  const std::int64_t used = std::clamp<std::int64_t>(sizeMegabytes - freeMegabytes, 0, sizeMegabytes);
  return int(std::trunc(100.0 * double(used) / double(sizeMegabytes)));
}

DriveWarnings::DriveWarnings(int warnAt) : FWarnAt(warnAt), FUrgentAt(std::max(warnAt, kUrgentAt)) {}

std::string DriveWarnings::KeyOf(DriveNumber drive) { return std::string("drive:") + DriveLetter(drive); }

void DriveWarnings::Apply(DriveSpace& drives, WarningTarget& target) {
  if (FWarnAt == kWarningsOff) return;
  for (DriveNumber d = kFirstDrive; d <= kLastDrive; ++d) {
    Held& held = FDrives[d];
    const DriveIdentity id = drives.Identify(d);
    if (id.key != held.key || id.volume != held.volume) {
      if (held.state != State::Quiet) target.Withdraw(KeyOf(d));
      held.key.assign(id.key);
      held.volume.assign(id.volume);
      held.state = State::Quiet;
    }
    if (id.key.empty()) continue;

    // A drive that does not answer, or whose gauge would not tell, keeps its state.
    const std::int64_t freeBytes = drives.DriveFreeBytes(d);
    const std::int64_t totalBytes = drives.DriveTotalBytes(d);
    if (freeBytes == -1 || totalBytes == -1) continue;
    const std::int64_t freeMegabytes = Megabytes(freeBytes);
    const std::int64_t sizeMegabytes = Megabytes(totalBytes);
    const int figure = GaugePercent(sizeMegabytes, freeMegabytes);

    State next = held.state;
    if (figure < FWarnAt - 5)
      next = State::Quiet;
    else if (figure >= FUrgentAt)
      next = State::Urgent;
    else if (figure >= FWarnAt && held.state == State::Quiet)
      next = State::Warned;
    if (next == held.state) continue;
    held.state = next;
    if (next == State::Quiet) {
      target.Withdraw(KeyOf(d));
      continue;
    }
    DriveWarning w;
    w.key = KeyOf(d);
    w.title = std::string("Drive ") + DriveLetter(d) + ": is almost full";
    w.text = std::string(id.name)
                 .append("\n")
                 .append(std::to_string(freeMegabytes))
                 .append(" MB free of ")
                 .append(std::to_string(sizeMegabytes))
                 .append(" MB (")
                 .append(std::to_string(figure))
                 .append(" % used)");
    w.urgent = next == State::Urgent;
    target.Warn(w);
  }
}
