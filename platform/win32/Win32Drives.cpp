#include "platform/win32/Win32Drives.h"

#include <winnetwk.h>

#include <cassert>
#include <cctype>
#include <limits>

namespace {

struct Root {
  explicit Root(DriveNumber drive) : path{DriveLetter(drive), ':', '\\', '\0'} {}
  char path[4];
};

// A drive may report any figures; a count beyond what the signed figures hold shows as the largest.
std::int64_t Bytes(ULONGLONG count) {
  return count > ULONGLONG(std::numeric_limits<std::int64_t>::max()) ? std::numeric_limits<std::int64_t>::max()
                                                                     : std::int64_t(count);
}

std::int64_t Bytes(ULONGLONG bytesPerCluster, ULONGLONG clusters) {
  ULONGLONG bytes = 0;
  if (__builtin_mul_overflow(bytesPerCluster, clusters, &bytes)) return std::numeric_limits<std::int64_t>::max();
  return Bytes(bytes);
}

SpaceFigures AskDiskFreeSpace(Win32Drives::DiskFreeSpaceEx diskFreeSpaceEx, const char* root) {
  if (diskFreeSpaceEx) {
    ULARGE_INTEGER available, total, free;
    if (!diskFreeSpaceEx(root, &available, &total, &free)) return {};
    return {Bytes(available.QuadPart), Bytes(total.QuadPart)};
  }
  DWORD sectorsPerCluster, bytesPerSector, freeClusters, totalClusters;
  if (!GetDiskFreeSpaceA(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters)) return {};
  const ULONGLONG cluster = ULONGLONG(sectorsPerCluster) * bytesPerSector;
  return {Bytes(cluster, freeClusters), Bytes(cluster, totalClusters)};
}

bool SpaceMayBlock(TDriveType type) {
  return type == TDriveType::dtNetwork || type == TDriveType::dtRemovable || type == TDriveType::dtCDROM;
}

bool NameMayBlock(TDriveType type) { return type == TDriveType::dtNetwork || type == TDriveType::dtCDROM; }

std::string BracketedLabel(const char* root) {
  char label[MAX_PATH + 1];
  if (!GetVolumeInformationA(root, label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0)) label[0] = '\0';
  return std::string(" [") + label + "]";
}

// What the drive's entry shows after "x:".
std::string NameSuffix(DriveNumber drive, TDriveType type) {
  const Root root(drive);
  if (type == TDriveType::dtRemovable) return "";
  if (type == TDriveType::dtNetwork) {
    const char local[] = {DriveLetter(drive), ':', '\0'};
    std::string remote(MAX_PATH, '\0');
    DWORD size = DWORD(remote.size());
    DWORD result = WNetGetConnectionA(local, remote.data(), &size);
    if (result == ERROR_MORE_DATA) {
      remote.resize(size);
      result = WNetGetConnectionA(local, remote.data(), &size);
    }
    if (result == NO_ERROR) return std::string(" ").append(remote.c_str());
  }
  return BracketedLabel(root.path);
}

FARPROC LookUpInKernel32(const char* name) { return GetProcAddress(GetModuleHandleA("kernel32.dll"), name); }

Win32Drives::DiskFreeSpaceEx FindDiskFreeSpaceEx(const std::function<FARPROC(const char*)>& lookUp) {
  // Through the generic function type: what GetProcAddress gives has no signature of its own.
  return reinterpret_cast<Win32Drives::DiskFreeSpaceEx>(reinterpret_cast<void (*)()>(lookUp("GetDiskFreeSpaceExA")));
}

}  // namespace

Win32Drives::Win32Drives(Win32DrivesOptions options)
    : FDiskFreeSpaceEx(FindDiskFreeSpaceEx(options.lookUp ? options.lookUp : LookUpInKernel32)),
      FDriveType(options.driveType ? std::move(options.driveType) : GetDriveTypeA),
      FTimeout(options.timeout) {
  const DWORD letters = GetLogicalDrives();
  for (DriveNumber d = 1; d <= kLastDrive; ++d) {
    if (!(letters & (DWORD(1) << (d - 1)))) continue;
    FDrives[d].type = TypeOf(d);
    FDrives[d].answering = FDrives[d].type.has_value();
  }
}

std::optional<TDriveType> Win32Drives::TypeOf(DriveNumber drive) const {
  switch (FDriveType(Root(drive).path)) {
    case DRIVE_REMOVABLE: return TDriveType::dtRemovable;
    case DRIVE_FIXED: return TDriveType::dtFixed;
    case DRIVE_REMOTE: return TDriveType::dtNetwork;
    case DRIVE_CDROM: return TDriveType::dtCDROM;
    case DRIVE_RAMDISK: return TDriveType::dtRAM;
    default: return std::nullopt;  // no root there, or a kind the system cannot tell
  }
}

void Win32Drives::StartPass() {
  FPassStarted = true;
  FDeadline = WatchedCall<SpaceFigures>::Clock::now() + FTimeout;
  for (DriveNumber d = kFirstDrive; d <= kLastDrive; ++d) {
    Drive& drive = FDrives[d];
    drive.asked = false;
    if (drive.type && SpaceMayBlock(*drive.type))
      drive.space.Start([diskFreeSpaceEx = FDiskFreeSpaceEx, root = Root(d)] {
        return AskDiskFreeSpace(diskFreeSpaceEx, root.path);
      });
  }
}

const SpaceFigures& Win32Drives::Figures(DriveNumber drive) {
  assert(FPassStarted && "StartPass begins every pass");
  Drive& d = FDrives[drive];
  if (!d.asked) {
    d.asked = true;
    d.figures = d.type && SpaceMayBlock(*d.type) ? d.space.Wait(FDeadline).value_or(SpaceFigures{})
                                                 : AskDiskFreeSpace(FDiskFreeSpaceEx, Root(drive).path);
    const bool answers = d.figures.freeBytes != -1;
    if (answers && !d.answering) {
      // Another drive may have taken the letter meanwhile; one that has just answered is there to be asked.
      d.type = TypeOf(drive);
      ++FGeneration;
    }
    d.answering = answers;
  }
  return d.figures;
}

std::int64_t Win32Drives::DriveFreeBytes(DriveNumber drive) {
  if (drive < kFirstDrive || drive > kLastDrive) return -1;
  return Figures(drive).freeBytes;
}

std::int64_t Win32Drives::DriveTotalBytes(DriveNumber drive) {
  if (drive < kFirstDrive || drive > kLastDrive) return -1;
  return Figures(drive).totalBytes;
}

std::vector<TDriveItem> Win32Drives::Drives() {
  if (FItemsGeneration == FGeneration) return FItems;
  const auto deadline = WatchedCall<std::string>::Clock::now() + FTimeout;
  for (DriveNumber d = 1; d <= kLastDrive; ++d) {
    const std::optional<TDriveType> type = FDrives[d].type;
    if (type && NameMayBlock(*type)) FDrives[d].name.Start([d, type = *type] { return NameSuffix(d, type); });
  }
  FItems.clear();
  for (DriveNumber d = 1; d <= kLastDrive; ++d) {
    const std::optional<TDriveType> type = FDrives[d].type;
    if (!type) continue;
    const std::string suffix =
        NameMayBlock(*type) ? FDrives[d].name.Wait(deadline).value_or(" []") : NameSuffix(d, *type);
    const char letter = DriveLetter(d);
    FItems.push_back({letter, *type, std::string{char(letter - 'A' + 'a'), ':'} + suffix});
  }
  FItemsGeneration = FGeneration;
  return FItems;
}

char Win32Drives::CurrentDrive() {
  std::string directory(GetCurrentDirectoryA(0, nullptr), '\0');
  const DWORD length = GetCurrentDirectoryA(DWORD(directory.size()), directory.data());
  if (length < 2 || length >= directory.size() || directory[1] != ':') return 0;  // none, or a UNC path
  const char letter = char(std::toupper(static_cast<unsigned char>(directory[0])));
  return letter >= 'A' && letter <= 'Z' ? letter : 0;
}

std::unique_ptr<DriveList> OpenDriveList() { return std::make_unique<Win32Drives>(); }
