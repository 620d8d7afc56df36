// Feeds arbitrary text to the mountinfo parser, then hands two successive tables (the input split
// at its first NUL) to the letter assignment and checks what must always hold of the letters.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/linux/DriveLetters.h"
#include "platform/linux/MountInfo.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckLetters(const DriveLetters& letters, const std::vector<MountEntry>& table) {
  for (DriveNumber d = kFirstDrive; d <= kLastDrive; ++d) {
    const MountEntry* m = letters.At(d);
    if (!m) continue;
    Check((d == kFirstDrive) == (m->mountPoint == "/"));
    bool inTable = false;
    for (const MountEntry& e : table) inTable = inTable || (e.id == m->id && e.mountPoint == m->mountPoint);
    Check(inTable);
    for (DriveNumber other = d + 1; other <= kLastDrive; ++other)
      if (const MountEntry* o = letters.At(other)) Check(!SameSource(*m, *o));
    Check(letters.DriveOf(*m) == d);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string_view first = input.substr(0, split);
  const std::string_view second = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

  DriveLetters letters;
  for (std::string_view text : {first, second}) {
    const std::vector<MountEntry> table = ParseMountInfo(text);
    for (const MountEntry& m : table) {
      Check(!m.mountPoint.empty() && !m.fsType.empty());
      (void)IsDriveFilesystem(m);
      (void)StatfsMayBlock(m, table);
    }
    letters.Assign(table);
    CheckLetters(letters, table);
  }
  return 0;
}
