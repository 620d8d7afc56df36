#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/DriveEngine.h"
#include "platform/win32/Win32Drives.h"
#include "survey/SurveyPass.h"
#include "survey/SurveyRecorder.h"
#include "tests/win32/UnderWine.h"

namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

constexpr std::int64_t kMegabyte = 1 << 20;

bool Has(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

Lines Pass(DriveList& drives) {
  SurveyRecorder recorder;
  RunSurveyPass(drives, recorder);
  return recorder.Lines();
}

// Checks `condition` every 10 ms until it holds or `limit` has passed.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// Holds the queries that reach it until the test opens it, or `limit` has passed, so that no test
// hangs for good.
struct Gate {
  std::mutex lock;
  std::condition_variable opened;
  bool open = false;

  void Open() {
    std::lock_guard<std::mutex> hold(lock);
    open = true;
    opened.notify_all();
  }
  void Hold(std::chrono::milliseconds limit = 10s) {
    std::unique_lock<std::mutex> hold(lock);
    opened.wait_for(hold, limit, [&] { return open; });
  }
};

// What a root answers in place of the system: nothing asks the system, figures below 0 fail.
using Rule = std::function<std::optional<SpaceFigures>(const std::string& root)>;

// The test's GetDiskFreeSpaceExA, which the look-up hands out. A plain function holds no state, so
// its state lives here, made once and never destroyed: a query a test left blocked may return
// after that test has ended, even while the program exits.
struct FakeSystem {
  std::mutex lock;
  Rule rule;
  std::map<std::string, int> calls;       // by root
  std::map<std::string, DWORD> threadOf;  // the thread that asked each root last
  std::map<std::string, DWORD> errorModeOf;  // that thread's error mode as it asked
  std::map<char, UINT> kinds;             // by letter, where the system's kind is not wanted
  std::set<DWORD> kindThreads;            // the threads that asked for a kind
};

FakeSystem& Fake() {
  static FakeSystem* fake = new FakeSystem;
  return *fake;
}

BOOL WINAPI FakeDiskFreeSpaceEx(LPCSTR root, PULARGE_INTEGER available, PULARGE_INTEGER total, PULARGE_INTEGER free) {
  Rule rule;
  {
    std::lock_guard<std::mutex> hold(Fake().lock);
    ++Fake().calls[root];
    Fake().threadOf[root] = GetCurrentThreadId();
    Fake().errorModeOf[root] = GetThreadErrorMode();
    rule = Fake().rule;
  }
  const std::optional<SpaceFigures> answer = rule ? rule(root) : std::nullopt;
  if (!answer) return GetDiskFreeSpaceExA(root, available, total, free);
  if (answer->freeBytes < 0) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  available->QuadPart = ULONGLONG(answer->freeBytes);
  total->QuadPart = ULONGLONG(answer->totalBytes);
  free->QuadPart = total->QuadPart;  // more than the caller may use, as with a quota
  return TRUE;
}
static_assert(std::is_same_v<decltype(&FakeDiskFreeSpaceEx), Win32Drives::DiskFreeSpaceEx>);

// Drives whose GetDiskFreeSpaceExA is the fake, and whose kinds are the system's but where `kinds`
// (by letter) says otherwise.
class Win32DrivesTest : public ::testing::Test {
 protected:
  using Kinds = std::map<char, UINT>;

  void SetUp() override {
    std::lock_guard<std::mutex> hold(Fake().lock);
    Fake().rule = nullptr;
    Fake().calls.clear();
    Fake().threadOf.clear();
    Fake().errorModeOf.clear();
    Fake().kinds.clear();
    Fake().kindThreads.clear();
  }
  static void SetRule(Rule rule) {
    std::lock_guard<std::mutex> hold(Fake().lock);
    Fake().rule = std::move(rule);
  }
  static void SetKinds(const Kinds& kinds) {
    std::lock_guard<std::mutex> hold(Fake().lock);
    for (const auto& [letter, kind] : kinds) Fake().kinds[letter] = kind;
  }
  static std::map<std::string, int> Calls() {
    std::lock_guard<std::mutex> hold(Fake().lock);
    return Fake().calls;
  }
  static DWORD ThreadOf(const std::string& root) {
    std::lock_guard<std::mutex> hold(Fake().lock);
    return Fake().threadOf[root];
  }
  static std::map<std::string, DWORD> ErrorModes() {
    std::lock_guard<std::mutex> hold(Fake().lock);
    return Fake().errorModeOf;
  }
  static std::set<DWORD> KindThreads() {
    std::lock_guard<std::mutex> hold(Fake().lock);
    return Fake().kindThreads;
  }
  // A wait no busy machine runs out, but where a test holds a query on purpose.
  static std::unique_ptr<DriveEngine> Open(std::chrono::milliseconds timeout = 60s) {
    Win32DrivesOptions options;
    options.lookUp = [](const char* name) {
      const auto fake = reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&FakeDiskFreeSpaceEx));
      return std::string_view(name) == "GetDiskFreeSpaceExA" ? fake : nullptr;
    };
    options.driveType = [](const char* root) {
      {
        std::lock_guard<std::mutex> hold(Fake().lock);
        Fake().kindThreads.insert(GetCurrentThreadId());
        const auto it = Fake().kinds.find(root[0]);
        if (it != Fake().kinds.end()) return it->second;
      }
      return GetDriveTypeA(root);
    };
    return std::make_unique<DriveEngine>(std::make_unique<Win32Drives>(std::move(options)), timeout);
  }
  static std::unique_ptr<DriveEngine> Open(const Kinds& kinds, std::chrono::milliseconds timeout = 60s) {
    SetKinds(kinds);
    return Open(timeout);
  }
};

// No query answers until all `count` have come, or after 10 s, so that no test hangs for good.
class Barrier {
 public:
  explicit Barrier(int count) : FCount(count) {}
  bool Pass() {
    std::unique_lock<std::mutex> hold(FLock);
    ++FArrived;
    FChanged.notify_all();
    return FChanged.wait_for(hold, 10s, [&] { return FArrived >= FCount; });
  }

 private:
  std::mutex FLock;
  std::condition_variable FChanged;
  int FCount;
  int FArrived = 0;
};

// statvfs("/") as `stat -f` gives it: blocks available to the user, blocks, and their size.
struct RootFigures {
  std::int64_t available = 0, blocks = 0, blockSize = 0;
};

// The Linux root's figures, read now by Linux's own `stat`: Wine starts a Linux program named by
// its path, though with no handle to wait on, so its answer comes through a file that appears
// whole once written.
std::optional<RootFigures> LinuxRootFigures() {
  using UnixName = char*(CDECL*)(LPCWSTR);
  const auto unixName = reinterpret_cast<UnixName>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  char folder[MAX_PATH], file[MAX_PATH];
  if (!unixName || !GetTempPathA(MAX_PATH, folder) || !GetTempFileNameA(folder, "qrt", 0, file)) return std::nullopt;
  DeleteFileA(file);
  const std::wstring wide(file, file + std::strlen(file));
  char* unix = unixName(wide.c_str());
  if (!unix) return std::nullopt;
  const std::string answer = unix;
  HeapFree(GetProcessHeap(), 0, unix);
  std::string command = "Z:\\bin\\sh -c \"stat -f -c '%a %b %S' / >'" + answer + ".part' && mv '" + answer +
                        ".part' '" + answer + "'\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  if (!CreateProcessA("Z:\\bin\\sh", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child))
    return std::nullopt;
  if (child.hThread) CloseHandle(child.hThread);
  if (child.hProcess) CloseHandle(child.hProcess);
  RootFigures figures;
  bool read = false;
  // A bound against a hang, not a measure of speed.
  for (int i = 0; i < 6000 && !read; ++i) {
    std::this_thread::sleep_for(10ms);
    std::ifstream in(file);
    read = bool(in >> figures.available >> figures.blocks >> figures.blockSize);
  }
  DeleteFileA(file);
  if (!read) return std::nullopt;
  return figures;
}

// Whether `value` lies between `a` and `b`, either way round.
bool Between(std::int64_t value, std::int64_t a, std::int64_t b) {
  return std::min(a, b) <= value && value <= std::max(a, b);
}

// Wine's Z: is the Linux root, which others write to while the test runs: the free space Wine
// answers lies between what Linux reads just before and just after. A file deleted in between can
// put it outside, which a further try does not meet again; a wrong figure is outside every time.
TEST(Win32Drives, DriveZIsTheLinuxRootAsStatvfsFiguresIt) {
  if (!UnderWine()) GTEST_SKIP() << "Z: is the Linux root only under Wine";
  DriveEngine drives(std::make_unique<Win32Drives>());
  for (int tries = 1;; ++tries) {
    const std::optional<RootFigures> before = LinuxRootFigures();
    ASSERT_TRUE(before) << "Linux's stat did not answer";
    drives.StartPass();
    const std::int64_t free = drives.DriveFreeBytes(26), total = drives.DriveTotalBytes(26);
    const std::optional<RootFigures> after = LinuxRootFigures();
    ASSERT_TRUE(after) << "Linux's stat did not answer";
    EXPECT_EQ(total, before->blocks * before->blockSize);
    if (Between(free, before->available * before->blockSize, after->available * after->blockSize)) break;
    if (tries == 5) {
      ADD_FAILURE() << "Z: had " << free << " bytes free, Linux's root " << before->available * before->blockSize
                    << " before and " << after->available * after->blockSize << " after";
      break;
    }
  }
}

TEST(Win32Drives, TheOlderQueryGivesTheSameFigures) {
  std::vector<std::string> looked;
  Win32DrivesOptions options;
  options.lookUp = [&](const char* name) {
    looked.push_back(name);
    return FARPROC(nullptr);
  };
  // Figures, not speed: a wait no busy machine runs out.
  DriveEngine older(std::make_unique<Win32Drives>(std::move(options)), 60s);
  DriveEngine extended(std::make_unique<Win32Drives>(), 60s);
  EXPECT_EQ(looked, std::vector<std::string>{"GetDiskFreeSpaceExA"});

  // C: and Z: lie on filesystems others write to: the extended query's free space lies between
  // the older query's before and after it, as above. Whole passes: a drive whose query a pass left
  // waiting is not asked again until it is back.
  for (const DriveNumber d : {3, 26}) {
    SCOPED_TRACE(DriveLetter(d));
    for (int tries = 1;; ++tries) {
      Pass(older);
      const std::int64_t before = older.DriveFreeBytes(d);
      Pass(extended);
      Pass(older);
      // Clusters multiplied out in 32 bits would lose all but the low 4 GB.
      EXPECT_GT(older.DriveTotalBytes(d), std::int64_t(1) << 32);
      EXPECT_EQ(older.DriveTotalBytes(d), extended.DriveTotalBytes(d));
      if (Between(extended.DriveFreeBytes(d), before, older.DriveFreeBytes(d))) break;
      if (tries == 5) {
        ADD_FAILURE() << "the extended query had " << extended.DriveFreeBytes(d) << " bytes free, the older one "
                      << before << " before and " << older.DriveFreeBytes(d) << " after";
        break;
      }
    }
  }
}

TEST(Win32Drives, ALetterWithNoDriveFails) {
  DriveNumber none = kFirstDrive;
  while (none <= kLastDrive && GetDriveTypeA((std::string(1, DriveLetter(none)) + ":\\").c_str()) != DRIVE_NO_ROOT_DIR)
    ++none;
  ASSERT_LE(none, kLastDrive) << "every letter has a drive";

  DriveEngine drives(std::make_unique<Win32Drives>());
  drives.StartPass();
  for (const DriveNumber d : {0, 1, 2, none, 27}) {
    EXPECT_EQ(drives.DriveFreeBytes(d), -1) << d;
    EXPECT_EQ(drives.DriveTotalBytes(d), -1) << d;
  }
}

// What tells one filesystem at a letter from the next: the serial number GetVolumeInformationW
// gives, as eight hex digits; nothing where no drive answers.
TEST(Win32Drives, AnAnswerNamesItsVolumeBySerialNumber) {
  DWORD serial = 0;
  ASSERT_TRUE(GetVolumeInformationW(L"C:\\", nullptr, 0, &serial, nullptr, nullptr, nullptr, 0));
  char hex[9];
  std::snprintf(hex, sizeof(hex), "%08lX", static_cast<unsigned long>(serial));
  DriveNumber none = kFirstDrive;
  while (none <= kLastDrive && GetDriveTypeA((std::string(1, DriveLetter(none)) + ":\\").c_str()) != DRIVE_NO_ROOT_DIR)
    ++none;
  ASSERT_LE(none, kLastDrive) << "every letter has a drive";

  Win32Drives drives;
  EXPECT_EQ(drives.Ask(3, DriveSystem::Drive{}).volume, hex);
  EXPECT_EQ(drives.Ask(none, DriveSystem::Drive{}).volume, "");
}

TEST(Win32Drives, ListsWinesDrives) {
  if (!UnderWine()) GTEST_SKIP() << "the drives of a Wine prefix";
  DriveEngine drives(std::make_unique<Win32Drives>());
  Pass(drives);
  const std::vector<TDriveItem> items = drives.Drives();
  const auto has = [&](char letter, const std::string& name) {
    return std::any_of(items.begin(), items.end(), [&](const TDriveItem& item) {
      return item.Letter == letter && item.Type == TDriveType::dtFixed && item.Name == name;
    });
  };
  // Wine gives its drives no label.
  EXPECT_TRUE(has('C', "c: []"));
  EXPECT_TRUE(has('Z', "z: []"));
  EXPECT_TRUE(
      std::is_sorted(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.Letter < b.Letter; }));
}

TEST(Win32Drives, CurrentDriveHoldsTheWorkingDirectory) {
  char saved[MAX_PATH];
  ASSERT_NE(GetCurrentDirectoryA(MAX_PATH, saved), 0u);
  DriveEngine drives(std::make_unique<Win32Drives>());
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\windows"));
  EXPECT_EQ(drives.CurrentDrive(), 'C');
  if (UnderWine()) {
    ASSERT_TRUE(SetCurrentDirectoryA("z:\\tmp"));
    EXPECT_EQ(drives.CurrentDrive(), 'Z');
  }
  ASSERT_TRUE(SetCurrentDirectoryA(saved));
}

TEST_F(Win32DrivesTest, APassAsksEachLetterOnceForBothFigures) {
  Kinds kinds;
  for (char letter = 'C'; letter <= 'Z'; ++letter) kinds[letter] = DRIVE_FIXED;
  SetKinds(kinds);
  const auto drives = Open(60s);
  Pass(*drives);
  Pass(*drives);
  std::map<std::string, int> expected;
  for (DriveNumber d = kFirstDrive; d <= kLastDrive; ++d) expected[std::string(1, DriveLetter(d)) + ":\\"] = 2;
  EXPECT_EQ(Calls(), expected);
}

TEST_F(Win32DrivesTest, NoLetterIsAskedOnTheCallersThread) {
  // Any query can block on Windows, whatever the kind: none runs on the window's thread.
  for (const UINT kind : {DRIVE_FIXED, DRIVE_RAMDISK, DRIVE_REMOTE, DRIVE_REMOVABLE, DRIVE_CDROM}) {
    SCOPED_TRACE(kind);
    const auto drives = Open({{'Z', kind}});
    EXPECT_TRUE(Has(Pass(*drives), "Drive26.Visible=true"));
    drives->Drives();
    EXPECT_NE(ThreadOf("Z:\\"), GetCurrentThreadId());
    EXPECT_NE(ThreadOf("C:\\"), GetCurrentThreadId());
    EXPECT_FALSE(KindThreads().empty());
    EXPECT_EQ(KindThreads().count(GetCurrentThreadId()), 0u);
  }
}

// An empty removable drive fails its query rather than asking for a disk in a system dialog,
// whether or not a window was made: no window is made here.
TEST_F(Win32DrivesTest, EveryLetterIsAskedWithTheSystemsDiskDialogsOff) {
  const auto drives = Open({{'D', DRIVE_REMOVABLE}, {'E', DRIVE_CDROM}, {'F', DRIVE_FIXED}});
  Pass(*drives);
  const std::map<std::string, DWORD> modes = ErrorModes();
  for (const char* root : {"D:\\", "E:\\", "F:\\"}) EXPECT_EQ(modes.count(root), 1u) << root << " was not asked";
  for (const auto& [root, mode] : modes) {
    EXPECT_EQ(mode & SEM_FAILCRITICALERRORS, DWORD(SEM_FAILCRITICALERRORS)) << root;
    EXPECT_EQ(mode & SEM_NOOPENFILEERRORBOX, DWORD(SEM_NOOPENFILEERRORBOX)) << root;
  }
}

TEST_F(Win32DrivesTest, AQueryThatBlocksFailsThePassAndIsNotAskedAgain) {
  const auto gate = std::make_shared<Gate>();
  SetRule([gate](const std::string& root) -> std::optional<SpaceFigures> {
    if (root == "Z:\\") gate->Hold();
    return std::nullopt;
  });
  const auto drives = Open({{'Z', DRIVE_REMOTE}}, 300ms);
  for (int i = 0; i < 3; ++i) {
    const Lines lines = Pass(*drives);
    EXPECT_TRUE(Has(lines, "Drive3.Visible=true")) << "C answers meanwhile";
    EXPECT_FALSE(Has(lines, "Drive26.Visible=true"));
  }
  EXPECT_EQ(Calls()["Z:\\"], 1);

  gate->Open();
  EXPECT_TRUE(WaitFor([&] { return Has(Pass(*drives), "Drive26.Visible=true"); }));
  EXPECT_EQ(Calls()["Z:\\"], 2);
}

TEST_F(Win32DrivesTest, EveryLetterIsAskedTogether) {
  // No letter answers until all 24 are out: one after another, the first would fail.
  Kinds kinds;
  for (char letter = 'C'; letter <= 'Z'; ++letter) kinds[letter] = DRIVE_REMOTE;
  SetKinds(kinds);
  const auto barrier = std::make_shared<Barrier>(24);
  SetRule([barrier](const std::string&) -> std::optional<SpaceFigures> {
    return barrier->Pass() ? SpaceFigures{2 * kMegabyte, 3 * kMegabyte} : SpaceFigures{};
  });
  const auto drives = Open(60s);
  EXPECT_TRUE(Has(Pass(*drives), "Label157.Caption=24 Drives"));
}

TEST_F(Win32DrivesTest, EachKindHasItsEntryText) {
  struct Case {
    UINT kind;
    TDriveType type;
    std::string name;
  };
  // Wine gives Z: neither a label nor a remote name: a network drive falls back on its label.
  const Case cases[] = {
      {DRIVE_FIXED, TDriveType::dtFixed, "z: []"},      {DRIVE_RAMDISK, TDriveType::dtRAM, "z: []"},
      {DRIVE_CDROM, TDriveType::dtCDROM, "z: []"},      {DRIVE_REMOTE, TDriveType::dtNetwork, "z: []"},
      {DRIVE_REMOVABLE, TDriveType::dtRemovable, "z: []"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const auto drives = Open({{'Z', c.kind}});
    Pass(*drives);
    const std::vector<TDriveItem> items = drives->Drives();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back().Letter, 'Z');
    EXPECT_EQ(items.back().Type, c.type);
    EXPECT_EQ(items.back().Name, c.name);
  }
  const auto drives = Open({{'Z', DRIVE_NO_ROOT_DIR}});
  Pass(*drives);
  const std::vector<TDriveItem> items = drives->Drives();
  EXPECT_TRUE(items.empty() || items.back().Letter != 'Z');
}

TEST_F(Win32DrivesTest, ADriveThatComesIsListedWithTheKindItHasThen) {
  SetRule([](const std::string& root) -> std::optional<SpaceFigures> {
    if (root == "Q:\\") return SpaceFigures{5 * kMegabyte, 7 * kMegabyte};
    return std::nullopt;
  });
  SetKinds({{'Q', DRIVE_NO_ROOT_DIR}});
  const auto drives = Open();
  const auto entry = [&](char letter) {
    const std::vector<TDriveItem> items = drives->Drives();
    const auto it = std::find_if(items.begin(), items.end(), [&](const auto& item) { return item.Letter == letter; });
    return it == items.end() ? std::string() : it->Name + (it->Type == TDriveType::dtCDROM ? " cd" : "");
  };

  Pass(*drives);
  const unsigned generation = drives->Generation();
  EXPECT_EQ(entry('Q'), "");
  EXPECT_FALSE(Has(Pass(*drives), "Drive17.Visible=true"));
  EXPECT_EQ(drives->Generation(), generation) << "nothing changed";

  // A card in a reader, or a letter mapped while the program runs.
  SetKinds({{'Q', DRIVE_REMOVABLE}});
  const Lines lines = Pass(*drives);
  EXPECT_TRUE(Has(lines, "Free17.Caption=5 MB"));
  EXPECT_TRUE(Has(lines, "Size17.Caption=7 MB"));
  EXPECT_NE(drives->Generation(), generation);
  EXPECT_EQ(entry('Q'), "q: []");

  // Another drive takes the letter.
  SetKinds({{'Q', DRIVE_CDROM}});
  const unsigned before = drives->Generation();
  Pass(*drives);
  EXPECT_NE(drives->Generation(), before);
  EXPECT_EQ(entry('Q'), "q: [] cd");
  SetKinds({{'Q', DRIVE_NO_ROOT_DIR}});
  Pass(*drives);
  EXPECT_EQ(entry('Q'), "");
}

constexpr char kChildVariable[] = "QUENLOW_TEST_BLOCKED_CHILD";

// Run as a child process by the test below: a pass while the query of Z: never returns.
TEST_F(Win32DrivesTest, BlockedChild) {
  if (!std::getenv(kChildVariable))
    GTEST_SKIP() << "runs as the child of AQueryThatNeverReturnsKeepsNoProgramFromExiting";
  SetRule([](const std::string& root) -> std::optional<SpaceFigures> {
    if (root == "Z:\\") Sleep(INFINITE);
    return std::nullopt;
  });
  const auto drives = Open({{'Z', DRIVE_REMOTE}}, 300ms);
  drives->StartPass();
  EXPECT_EQ(drives->DriveFreeBytes(26), -1);
  EXPECT_NE(drives->DriveFreeBytes(3), -1);
}

TEST(Win32Drives, AQueryThatNeverReturnsKeepsNoProgramFromExiting) {
  char self[MAX_PATH];
  ASSERT_NE(GetModuleFileNameA(nullptr, self, MAX_PATH), 0u);
  std::string command = std::string("\"") + self + "\" --gtest_filter=Win32DrivesTest.BlockedChild";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  SetEnvironmentVariableA(kChildVariable, "1");
  const BOOL started =
      CreateProcessA(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child);
  SetEnvironmentVariableA(kChildVariable, nullptr);
  ASSERT_TRUE(started);
  // A bound against a hang, not a measure of speed: a program that waited for the query would never end.
  const DWORD waited = WaitForSingleObject(child.hProcess, 60000);
  if (waited != WAIT_OBJECT_0) TerminateProcess(child.hProcess, 1);
  EXPECT_EQ(waited, WAIT_OBJECT_0) << "the child is still running";
  DWORD status = 1;
  GetExitCodeProcess(child.hProcess, &status);
  EXPECT_EQ(status, 0u) << "the child's checks failed";
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
}

}  // namespace
