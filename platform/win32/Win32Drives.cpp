#include "platform/win32/Win32Drives.h"

#include <winnetwk.h>

#include <cctype>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "platform/DriveEngine.h"
#include "platform/ThreadWorker.h"
#include "platform/win32/Win32Utf8.h"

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

// What GetVolumeInformationW tells of the volume at a drive: its label and serial number (eight
// hex digits), both empty when it does not answer.
struct Volume {
  std::string label;
  std::string serial;
  bool readOnly = false;  // FILE_READ_ONLY_VOLUME
};

Volume AskVolume(DriveNumber drive) {
  const wchar_t root[] = {wchar_t(DriveLetter(drive)), L':', L'\\', L'\0'};
  wchar_t label[MAX_PATH + 1];
  DWORD serial = 0;
  DWORD flags = 0;
  if (!GetVolumeInformationW(root, label, MAX_PATH + 1, &serial, nullptr, &flags, nullptr, 0)) return {};
  char hex[9];
  std::snprintf(hex, sizeof(hex), "%08lX", static_cast<unsigned long>(serial));
  return {Utf8FromWide(label), hex, (flags & FILE_READ_ONLY_VOLUME) != 0};
}

// What the drive's entry shows after "x:". A removable drive's label is asked too: the query runs
// on the drive's own worker, so a drive that must spin up first keeps nothing else waiting.
std::string NameSuffix(DriveNumber drive, TDriveType type, const Volume& volume) {
  if (type == TDriveType::dtNetwork) {
    const wchar_t local[] = {wchar_t(DriveLetter(drive)), L':', L'\0'};
    std::wstring remote(MAX_PATH, L'\0');
    DWORD size = DWORD(remote.size());
    DWORD result = WNetGetConnectionW(local, remote.data(), &size);
    if (result == ERROR_MORE_DATA) {
      remote.resize(size);
      result = WNetGetConnectionW(local, remote.data(), &size);
    }
    if (result == NO_ERROR) return std::string(" ").append(Utf8FromWide(remote.c_str()));
  }
  return std::string(" [").append(volume.label).append("]");
}

FARPROC LookUpInKernel32(const char* name) { return GetProcAddress(GetModuleHandleA("kernel32.dll"), name); }

Win32Drives::DiskFreeSpaceEx FindDiskFreeSpaceEx(const std::function<FARPROC(const char*)>& lookUp) {
  // Through the generic function type: what GetProcAddress gives has no signature of its own.
  return reinterpret_cast<Win32Drives::DiskFreeSpaceEx>(reinterpret_cast<void (*)()>(lookUp("GetDiskFreeSpaceExA")));
}

std::optional<TDriveType> KindOf(UINT type) {
  switch (type) {
    case DRIVE_REMOVABLE: return TDriveType::dtRemovable;
    case DRIVE_FIXED: return TDriveType::dtFixed;
    case DRIVE_REMOTE: return TDriveType::dtNetwork;
    case DRIVE_CDROM: return TDriveType::dtCDROM;
    case DRIVE_RAMDISK: return TDriveType::dtRAM;
    default: return std::nullopt;  // no root there, or a kind the system cannot tell
  }
}

// One letter's queries, on its worker's thread. The name and the volume's serial number are asked
// again only when the kind changes or the drive starts to answer after failing: another drive may
// have taken the letter meanwhile.
class LetterQuery {
 public:
  LetterQuery(DriveNumber drive, Win32Drives::DiskFreeSpaceEx diskFreeSpaceEx, std::function<UINT(const char*)> driveType)
      : FDrive(drive), FDiskFreeSpaceEx(diskFreeSpaceEx), FDriveType(std::move(driveType)) {}

  DriveAnswer operator()() {
    // An empty removable drive then fails its query instead of asking for a disk in a system
    // dialog. The mode is the asking thread's own, so it holds whoever made the drive source.
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, nullptr);
    const Root root(FDrive);
    const std::optional<TDriveType> type = KindOf(FDriveType(root.path));
    DriveAnswer answer;
    if (!type) {
      FType.reset();
      return answer;
    }
    answer.figures = AskDiskFreeSpace(FDiskFreeSpaceEx, root.path);
    const bool answers = answer.figures.freeBytes != -1;
    if (type != FType || (answers && !FAnswering)) {
      const char letter = DriveLetter(FDrive);
      const Volume volume = AskVolume(FDrive);
      FName = std::string{char(letter - 'A' + 'a'), ':'} + NameSuffix(FDrive, *type, volume);
      FVolume = volume.serial;
      FReadOnly = volume.readOnly;
    }
    FType = type;
    FAnswering = answers;
    answer.view = DriveView{*type, FName};
    answer.volume = FVolume;
    answer.readOnly = FReadOnly;
    return answer;
  }

 private:
  DriveNumber FDrive;
  Win32Drives::DiskFreeSpaceEx FDiskFreeSpaceEx;
  std::function<UINT(const char*)> FDriveType;
  std::optional<TDriveType> FType;  // as last asked
  bool FAnswering = false;
  std::string FName;
  std::string FVolume;  // the serial number, asked with the name
  bool FReadOnly = false;
};

}  // namespace

Win32Drives::Win32Drives(Win32DrivesOptions options)
    : FDiskFreeSpaceEx(FindDiskFreeSpaceEx(options.lookUp ? options.lookUp : LookUpInKernel32)),
      FDriveType(options.driveType ? std::move(options.driveType) : GetDriveTypeA) {}

bool Win32Drives::Update(Layout& layout) {
  // The letters stay; what is at each one only its worker finds out.
  if (layout[kFirstDrive]) return false;
  for (DriveNumber d = kFirstDrive; d <= kLastDrive; ++d)
    layout[d] = Drive{std::string(1, DriveLetter(d)), true, {}, std::string{DriveLetter(d), ':'}, false};
  return true;
}

DriveAnswer Win32Drives::Ask(DriveNumber number, const Drive&) {
  return LetterQuery(number, FDiskFreeSpaceEx, FDriveType)();
}

std::unique_ptr<DriveWorker> Win32Drives::MakeWorker(DriveNumber number, const Drive&) {
  return ThreadWorker::Open(LetterQuery(number, FDiskFreeSpaceEx, FDriveType));
}

char Win32Drives::CurrentDrive() {
  std::string directory(GetCurrentDirectoryA(0, nullptr), '\0');
  const DWORD length = GetCurrentDirectoryA(DWORD(directory.size()), directory.data());
  if (length < 2 || length >= directory.size() || directory[1] != ':') return 0;  // none, or a UNC path
  const char letter = char(std::toupper(static_cast<unsigned char>(directory[0])));
  return letter >= 'A' && letter <= 'Z' ? letter : 0;
}

std::unique_ptr<DriveList> OpenDriveList() { return std::make_unique<DriveEngine>(std::make_unique<Win32Drives>()); }
