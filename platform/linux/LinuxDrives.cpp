#include "platform/linux/LinuxDrives.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cassert>
#include <climits>
#include <cstdlib>
#include <fstream>

#include "gfx/Windows1252.h"
#include "platform/linux/ProcMountTable.h"

namespace {

bool StartsWithDevice(std::string_view source, std::string_view name) {
  if (!source.starts_with("/dev/") || source.size() <= 5 + name.size()) return false;
  source.remove_prefix(5);
  if (!source.starts_with(name)) return false;
  source.remove_prefix(name.size());
  return source.find_first_not_of("0123456789") == std::string_view::npos;
}

bool IsRamDisk(std::string_view source) { return StartsWithDevice(source, "ram") || StartsWithDevice(source, "zram"); }

// Whether the disk under m says it is removable, as /sys/block/<disk>/removable does.
bool IsRemovable(const MountEntry& m, const std::string& sysfs) {
  unsigned devMajor = m.devMajor;
  unsigned devMinor = m.devMinor;
  if (devMajor == 0) {
    // An anonymous device number (btrfs, for one): the source node names the device. Only a /dev
    // node is looked at: another source may be a path on a dead server (a FUSE filesystem's
    // directory) or a name relative to the working directory, and this runs on the UI thread.
    if (!m.source.starts_with("/dev/")) return false;
    struct stat st {};
    if (::stat(m.source.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) return false;
    devMajor = major(st.st_rdev);
    devMinor = minor(st.st_rdev);
  }
  const std::string link = sysfs + "/dev/block/" + std::to_string(devMajor) + ":" + std::to_string(devMinor);
  char resolved[PATH_MAX];
  if (!::realpath(link.c_str(), resolved)) return false;
  std::string dir = resolved;
  // A partition lies in its disk's directory and has no flag of its own.
  if (::access((dir + "/partition").c_str(), F_OK) == 0) dir.erase(dir.rfind('/'));
  std::ifstream flag(dir + "/removable");
  char c = '0';
  return flag.get(c) && c == '1';
}

TDriveType TypeOf(const MountEntry& m, const std::string& sysfs) {
  if (IsOpticalFilesystem(m.fsType)) return TDriveType::dtCDROM;
  if (IsNetworkFilesystem(m.fsType)) return TDriveType::dtNetwork;
  if (IsRamDisk(m.source)) return TDriveType::dtRAM;
  if (IsRemovable(m, sysfs)) return TDriveType::dtRemovable;
  return TDriveType::dtFixed;
}

}  // namespace

LinuxDrives::LinuxDrives(LinuxDrivesOptions options)
    : FMountTable(options.mountTable ? std::move(options.mountTable) : std::make_unique<ProcMountTable>()),
      FStatvfs(options.statvfs ? options.statvfs
                               : StatvfsFunction([](const char* path, struct statvfs* out) { return ::statvfs(path, out); })),
      FWatchedStatvfs(options.statvfs ? std::move(options.statvfs) : StatvfsFunction(StatvfsInChild)),
      FTimeout(options.timeout),
      FSysfs(std::move(options.sysfs)) {
  FMountTable->Changed();  // what has changed so far is in the table read now
  Reload();
}

void LinuxDrives::Refresh() {
  if (FMountTable->Changed() || FReadFailed) Reload();
}

void LinuxDrives::Reload() {
  // A mount table always holds /: an empty one could not be read. The letters stay as they are,
  // and the next refresh reads again, since the change note that asked for this one is spent.
  std::vector<MountEntry> table = ParseMountInfo(FMountTable->Read());
  FReadFailed = table.empty();
  if (FReadFailed) return;
  FTable = std::move(table);
  const DriveLetters::Changes changes = FLetters.Assign(FTable);
  ++FGeneration;  // a mount point may have changed even where the letters did not
  for (DriveNumber d = kFirstDrive; d <= kLastDrive; ++d) {
    const MountEntry* m = FLetters.At(d);
    if (changes.test(std::size_t(d))) {
      // A query still outstanding on the old filesystem keeps running on its own.
      FDrives[d] = Drive{};
      if (m) FDrives[d].type = TypeOf(*m, FSysfs);
    }
    // Checked for every drive: a network mount made over the way to an old one counts too.
    if (m && !FDrives[d].watch && StatfsMayBlock(*m, FTable))
      FDrives[d].watch = std::make_unique<WatchedCall<SpaceFigures>>();
  }
}

void LinuxDrives::StartPass() {
  Refresh();
  FPassStarted = true;
  FDeadline = WatchedCall<SpaceFigures>::Clock::now() + FTimeout;
  for (DriveNumber d = kFirstDrive; d <= kLastDrive; ++d) {
    Drive& drive = FDrives[d];
    drive.asked = false;
    if (!drive.watch) continue;
    // A FUSE request that the server has taken cannot be interrupted, not even by this process's
    // exit: with StatvfsInChild, only a child process waits in it.
    const std::string& path = FLetters.At(d)->mountPoint;
    drive.watch->Start([statvfs = FWatchedStatvfs, path] { return AskStatvfs(statvfs, path); });
  }
}

const SpaceFigures& LinuxDrives::Figures(DriveNumber drive) {
  assert(FPassStarted && "StartPass begins every pass");
  Drive& d = FDrives[drive];
  if (!d.asked) {
    const MountEntry* m = FLetters.At(drive);
    d.figures = !m ? SpaceFigures{} : d.watch ? d.watch->Wait(FDeadline).value_or(SpaceFigures{}) : AskStatvfs(FStatvfs, m->mountPoint);
    d.asked = true;
  }
  return d.figures;
}

std::int64_t LinuxDrives::DriveFreeBytes(DriveNumber drive) {
  if (drive < kFirstDrive || drive > kLastDrive) return -1;
  return Figures(drive).freeBytes;
}

std::int64_t LinuxDrives::DriveTotalBytes(DriveNumber drive) {
  if (drive < kFirstDrive || drive > kLastDrive) return -1;
  return Figures(drive).totalBytes;
}

std::vector<TDriveItem> LinuxDrives::Drives() {
  Refresh();
  std::vector<TDriveItem> items;
  for (DriveNumber d = kFirstDrive; d <= kLastDrive; ++d) {
    if (const MountEntry* m = FLetters.At(d)) {
      const char letter = DriveLetter(d);
      const std::string name = std::string{char(letter - 'A' + 'a'), ':', ' '} + ToWindows1252(m->mountPoint);
      items.push_back({letter, FDrives[d].type, name});
    }
  }
  return items;
}

char LinuxDrives::CurrentDrive() {
  Refresh();
  char buffer[PATH_MAX];
  if (!::getcwd(buffer, sizeof buffer)) return 0;
  const std::string_view cwd = buffer;
  // The mount that holds the directory is the last one whose mount point is a prefix of it.
  const MountEntry* holder = nullptr;
  for (const MountEntry& m : FTable) {
    const std::string_view point = m.mountPoint;
    const bool holds = cwd.starts_with(point) && (point == "/" || cwd.size() == point.size() || cwd[point.size()] == '/');
    if (holds && (!holder || point.size() >= holder->mountPoint.size())) holder = &m;
  }
  const DriveNumber d = holder ? FLetters.DriveOf(*holder) : 0;
  return d ? DriveLetter(d) : 0;
}

std::unique_ptr<DriveList> OpenDriveList() { return std::make_unique<LinuxDrives>(); }
