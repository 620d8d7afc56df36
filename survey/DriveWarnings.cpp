#include "survey/DriveWarnings.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "survey/SurveyPass.h"

int GaugePercent(std::int64_t sizeMegabytes, std::int64_t freeMegabytes) {
  // The pass sets the gauge's MaxValue to the size and its Progress, clamped to 0..MaxValue, to the
  // used share; the same arithmetic, so that the warning and the gauge never disagree.
  if (sizeMegabytes <= 0) return 0;
  const std::int64_t used = std::clamp<std::int64_t>(sizeMegabytes - freeMegabytes, 0, sizeMegabytes);
  return int(std::trunc(100.0 * double(used) / double(sizeMegabytes)));
}

bool IsIgnoredPlace(std::string_view place, const std::vector<std::string>& ignored) {
  const auto bare = [](std::string_view p) {
    if (p.size() > 1 && (p.back() == '/' || (p.size() == 3 && p[1] == ':' && p.back() == '\\'))) p.remove_suffix(1);
    return p;
  };
  const auto letter = [](std::string_view p) {
    return p.size() == 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
  };
  place = bare(place);
  if (place.empty()) return false;
  for (const std::string& entry : ignored) {
    const std::string_view e = bare(entry);
    if (e == place) return true;
    if (letter(e) && letter(place) && (e[0] | 0x20) == (place[0] | 0x20)) return true;
  }
  return false;
}

DriveWarnings::DriveWarnings(int warnAt) : DriveWarnings(WarningRule{warnAt, kDefaultWarnBelow, {}}) {}

DriveWarnings::DriveWarnings(WarningRule rule)
    : FWarnAt(rule.warnAt),
      FUrgentAt(std::max(rule.warnAt, kUrgentAt)),
      FWarnBelow(rule.warnBelow),
      FIgnore(std::move(rule.ignore)) {}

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
      // The place goes with the filesystem's identity: looked up once, not every pass.
      held.ignored = !FIgnore.empty() && IsIgnoredPlace(id.place, FIgnore);
    }
    if (id.key.empty()) continue;

    // Nothing can be done about these: the user could neither fill nor free them, or said so.
    if (id.readOnly || id.optical || held.ignored) {
      if (held.state != State::Quiet) target.Withdraw(KeyOf(d));
      held.state = State::Quiet;
      continue;
    }

    // A drive that does not answer, or whose gauge would not tell, keeps its state.
    const std::int64_t freeBytes = drives.DriveFreeBytes(d);
    const std::int64_t totalBytes = drives.DriveTotalBytes(d);
    if (freeBytes == -1 || totalBytes == -1) continue;
    const std::int64_t freeMegabytes = Megabytes(freeBytes);
    const std::int64_t sizeMegabytes = Megabytes(totalBytes);
    const int figure = GaugePercent(sizeMegabytes, freeMegabytes);

    const bool amountOff = FWarnBelow == kAmountOff;
    State next = held.state;
    if (figure < FWarnAt - 5 || (!amountOff && freeBytes / 2 >= FWarnBelow))
      next = State::Quiet;
    else if (figure >= FUrgentAt && (amountOff || freeBytes < FWarnBelow / 10))
      next = State::Urgent;
    else if (figure >= FWarnAt && held.state == State::Quiet && (amountOff || freeBytes < FWarnBelow))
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
    w.place.assign(id.place);
    w.network = id.network;
    target.Warn(w);
  }
}
