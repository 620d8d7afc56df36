#include "platform/linux/LinuxDrives.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <utility>

#include "gfx/Utf8.h"
#include "platform/DriveEngine.h"
#include "platform/ThreadWorker.h"
#include "platform/linux/ProcMountTable.h"
#include "platform/linux/StatvfsChild.h"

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

// udev names a by-label link with each blank, backslash and byte it will not keep as \xNN.
std::string DecodeUdevName(std::string_view name) {
  const auto hex = [](char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
  };
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && hex(name[i + 2]) >= 0 &&
        hex(name[i + 3]) >= 0) {
      out += char(hex(name[i + 2]) * 16 + hex(name[i + 3]));
      i += 3;
    } else {
      out += name[i];
    }
  }
  return out;
}

std::optional<std::string> RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (!::realpath(path.c_str(), resolved)) return std::nullopt;
  return std::string(resolved);
}

// Each label by the device its link leads to. udev keeps one link per label: of two filesystems
// that share one, the other has none here.
std::map<std::string, std::string> ReadLabels(const std::string& dir) {
  std::map<std::string, std::string> labels;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return labels;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    if (const auto device = RealPath(dir + "/" + e->d_name)) labels.emplace(*device, DecodeUdevName(name));
  }
  ::closedir(d);
  return labels;
}

// Where the table has no entry for / (in a chroot), the filesystem that holds / is still C.
void AddRoot(std::vector<MountEntry>& table) {
  if (std::any_of(table.begin(), table.end(), [](const MountEntry& m) { return m.mountPoint == "/"; })) return;
  struct stat st {};
  const bool known = ::stat("/", &st) == 0;
  MountEntry root{0, 0, known ? major(st.st_dev) : 0, known ? minor(st.st_dev) : 0, "/", "/", "", "", false};
  table.insert(table.begin(), std::move(root));
}

}  // namespace

LinuxDrives::LinuxDrives(LinuxDrivesOptions options)
    : FMountTable(options.mountTable ? std::move(options.mountTable) : std::make_unique<ProcMountTable>()),
      FStatvfs(std::move(options.statvfs)),
      FSysfs(std::move(options.sysfs)),
      FByLabel(std::move(options.byLabel)) {
  FMountTable->Changed();  // what has changed so far is in the table read now
  FRead = Reload();
}

bool LinuxDrives::Reload() {
  // A mount table always holds something: an empty one could not be read. The letters stay as
  // they are, and the next pass reads again, since the change note that asked for this one is spent.
  std::vector<MountEntry> table = ParseMountInfo(FMountTable->Read());
  FReadFailed = table.empty();
  if (FReadFailed) return false;
  AddRoot(table);
  FTable = std::move(table);
  FLabels = ReadLabels(FByLabel);
  FLetters.Assign(FTable);
  return true;
}

bool LinuxDrives::Update(Layout& layout) {
  if (!std::exchange(FRead, false)) {
    if (!FMountTable->Changed() && !FReadFailed) return false;
    if (!Reload()) return false;
  }
  for (DriveNumber d = kFirstDrive; d <= kLastDrive; ++d) {
    const MountEntry* m = FLetters.At(d);
    if (!m) {
      layout[d].reset();
      continue;
    }
    // The same filesystem at the same place keeps its worker, and its kind is not looked up again.
    std::string key = m->mountPoint;
    for (const std::string& part : {m->fsType, m->source, std::to_string(m->devMajor), std::to_string(m->devMinor)})
      key.append(1, '\0').append(part);
    const char letter = DriveLetter(d);
    Drive drive;
    drive.view = DriveView{layout[d] && layout[d]->key == key ? layout[d]->view->type : TypeOf(*m, FSysfs),
                           std::string{char(letter - 'A' + 'a'), ':', ' '} + NameOf(*m)};
    drive.key = std::move(key);
    drive.place = m->mountPoint;
    drive.readOnly = m->readOnly;
    // Checked for every drive: a network mount made over the way to an old one counts too.
    drive.mayBlock = StatfsMayBlock(*m, FTable);
    layout[d] = std::move(drive);
  }
  return true;
}

// Only a /dev node is resolved: another source may be a path on a dead server.
std::string LinuxDrives::NameOf(const MountEntry& m) const {
  if (IsNetworkFilesystem(m.fsType)) return ShownName(m.source);
  if (!FLabels.empty() && m.source.starts_with("/dev/")) {
    const auto it = FLabels.find(RealPath(m.source).value_or(m.source));
    if (it != FLabels.end()) return std::string(1, '[').append(ShownName(it->second)).append(1, ']');
  }
  return ShownName(m.mountPoint);
}

DriveAnswer LinuxDrives::Ask(DriveNumber number, const Drive&) {
  const MountEntry* m = FLetters.At(number);
  if (!m) return {};
  if (FStatvfs) return AnswerStatvfs(FStatvfs, m->mountPoint);
  return AnswerStatvfs([](const char* path, struct statvfs* out) { return ::statvfs(path, out); }, m->mountPoint);
}

std::unique_ptr<DriveWorker> LinuxDrives::MakeWorker(DriveNumber number, const Drive&) {
  const MountEntry* m = FLetters.At(number);
  if (!m) return nullptr;
  if (!FStatvfs) return StatvfsChild::Open(m->mountPoint);
  return ThreadWorker::Open([statvfs = FStatvfs, path = m->mountPoint] {
    return AnswerStatvfs(statvfs, path);
  });
}

char LinuxDrives::CurrentDrive() {
  char buffer[PATH_MAX];
  if (!::getcwd(buffer, sizeof buffer)) return 0;
  const std::string_view cwd = buffer;
  // The mount that holds the directory is the last one whose mount point is a prefix of it.
  const MountEntry* holder = nullptr;
  for (const MountEntry& m : FTable) {
    const std::string_view point = m.mountPoint;
    const bool holds =
        cwd.starts_with(point) && (point == "/" || cwd.size() == point.size() || cwd[point.size()] == '/');
    if (holds && (!holder || point.size() >= holder->mountPoint.size())) holder = &m;
  }
  const DriveNumber d = holder ? FLetters.DriveOf(*holder) : 0;
  return d ? DriveLetter(d) : 0;
}

std::unique_ptr<DriveList> OpenDriveList() { return std::make_unique<DriveEngine>(std::make_unique<LinuxDrives>()); }
