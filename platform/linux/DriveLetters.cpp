#include "platform/linux/DriveLetters.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace {

constexpr DriveNumber kRootDrive = kFirstDrive;

// The same filesystem as before, not merely one on the same device number.
bool SameFilesystem(const MountEntry& a, const MountEntry& b) {
  return a.devMajor == b.devMajor && a.devMinor == b.devMinor && a.fsType == b.fsType && a.source == b.source;
}

// The filesystems that get letters, each by its first mount, the root first. A mount hidden by a
// later one on the same mount point does not count: statvfs there reaches the later one.
std::vector<const MountEntry*> Candidates(const std::vector<MountEntry>& table) {
  std::unordered_map<std::string_view, std::size_t> top;
  for (std::size_t i = 0; i < table.size(); ++i) top[table[i].mountPoint] = i;
  std::vector<const MountEntry*> visible;
  for (std::size_t i = 0; i < table.size(); ++i)
    if (top[table[i].mountPoint] == i) visible.push_back(&table[i]);
  std::vector<const MountEntry*> out;
  // The root is C whatever its type: an overlay or tmpfs root is still the system's drive.
  const auto root = std::find_if(visible.begin(), visible.end(), [](const MountEntry* m) { return m->mountPoint == "/"; });
  if (root != visible.end()) out.push_back(*root);
  for (const MountEntry* m : visible) {
    if (m->mountPoint == "/" || !IsDriveFilesystem(*m)) continue;
    if (std::none_of(out.begin(), out.end(), [&](const MountEntry* seen) { return SameSource(*seen, *m); }))
      out.push_back(m);
  }
  return out;
}

}  // namespace

DriveLetters::Changes DriveLetters::Assign(const std::vector<MountEntry>& table) {
  const std::vector<const MountEntry*> candidates = Candidates(table);
  std::array<std::optional<MountEntry>, kLastDrive + 1> next;
  std::vector<bool> placed(candidates.size(), false);

  if (!candidates.empty() && candidates[0]->mountPoint == "/") {
    next[kRootDrive] = *candidates[0];
    placed[0] = true;
  }
  for (DriveNumber d = kRootDrive + 1; d <= kLastDrive; ++d) {
    if (!FDrives[d]) continue;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      if (!placed[i] && SameFilesystem(*FDrives[d], *candidates[i])) {
        next[d] = *candidates[i];
        placed[i] = true;
        break;
      }
    }
  }
  DriveNumber free = kRootDrive + 1;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (placed[i]) continue;
    while (free <= kLastDrive && next[free]) ++free;
    if (free > kLastDrive) break;
    next[free] = *candidates[i];
  }

  Changes changes;
  for (DriveNumber d = kFirstDrive; d <= kLastDrive; ++d) {
    const bool same = FDrives[d] ? next[d] && SameFilesystem(*FDrives[d], *next[d]) : !next[d];
    if (!same) changes.set(std::size_t(d));
  }
  FDrives = std::move(next);
  return changes;
}

DriveNumber DriveLetters::DriveOf(const MountEntry& m) const {
  for (DriveNumber d = kFirstDrive; d <= kLastDrive; ++d)
    if (FDrives[d] && SameSource(*FDrives[d], m)) return d;
  return 0;
}
