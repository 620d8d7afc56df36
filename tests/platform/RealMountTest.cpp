// Real filesystems: a loop-mounted ext4 image, tmpfs, and a FUSE filesystem whose statfs hangs.
// Each test runs in a mount namespace of its own, so these run beside other tests safely.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "MountHelpers.h"
#include "platform/DriveEngine.h"
#include "platform/linux/LinuxDrives.h"
#include "platform/linux/ProcMountTable.h"
#include "survey/SurveyPass.h"
#include "survey/SurveyRecorder.h"
#include "tests/support/RunCommand.h"

namespace {

using Lines = std::vector<std::string>;


// A macro and not a function, because GTEST_SKIP returns from the function it stands in, and that
// has to be the test itself.
#define REQUIRE_PRIVATE_MOUNTS()                                     \
  do {                                                               \
    const std::string why = EnterPrivateMountNamespace();            \
    if (!why.empty()) GTEST_SKIP() << why;                           \
  } while (false)

Lines Pass(DriveSpace& drives) {
  // A fresh recorder for each pass, so that a line found in the result cannot stem from an earlier
  // one.
  SurveyRecorder recorder;
  RunSurveyPass(drives, recorder);
  return recorder.Lines();
}

// Both stay -1 when df could not be run or its output not read, which a check for a size above 0
// catches.
struct DfFigures {
  std::int64_t size = -1;
  std::int64_t avail = -1;
};

DfFigures Df(const std::string& path) {
  DfFigures df;
  // The path stands between single quotes in a shell command, so it must not contain one. -B1
  // makes df print bytes, which can be compared without rounding.
  if (FILE* out = ::popen(("df -B1 --output=size,avail '" + path + "'").c_str(), "r")) {
    char header[256];
    long long size = 0;
    long long avail = 0;
    // The header line has to be taken off first; the figures are set both or not at all.
    if (std::fgets(header, sizeof header, out) && std::fscanf(out, "%lld %lld", &size, &avail) == 2) df = {size, avail};
    ::pclose(out);
  }
  return df;
}

TEST(RealMount, LoopMountedExt4TakesDWithTheFiguresDfGives) {
  REQUIRE_PRIVATE_MOUNTS();
  TempDir dir;
  const std::string image = dir.path() + "/disk.img";
  const std::string mountPoint = dir.Subdir("disk");
  std::ofstream(image).close();
  std::filesystem::resize_file(image, 64 << 20);
  if (!Shell("mkfs.ext4 -q -F '" + image + "'")) GTEST_SKIP() << "mkfs.ext4 did not make an image";

  // Made before the mount, so that the same engine has to notice a drive that appears between two
  // passes.
  DriveEngine drives(std::make_unique<LinuxDrives>());
  EXPECT_FALSE(Has(Pass(drives), "Drive4.Visible=true"));

  ASSERT_TRUE(Shell("mount -o loop '" + image + "' '" + mountPoint + "'")) << "loop devices unusable";
  const Lines lines = Pass(drives);
  // Compared to the byte below, which needs the new filesystem to stay unwritten between the pass
  // and df.
  const DfFigures df = Df(mountPoint);
  ASSERT_GT(df.size, 0);
  EXPECT_EQ(drives.DriveFreeBytes(4), df.avail);
  EXPECT_EQ(drives.DriveTotalBytes(4), df.size);
  EXPECT_TRUE(Has(lines, "Drive4.Visible=true"));
  EXPECT_TRUE(Has(lines, "Free4.Caption=" + std::to_string(Megabytes(df.avail)) + " MB"));
  EXPECT_TRUE(Has(lines, "Size4.Caption=" + std::to_string(Megabytes(df.size)) + " MB"));
  // Entry 0 is C, the drive of the root; the mount follows as entry 1.
  const std::vector<TDriveItem> items = drives.Drives();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].Letter, 'D');
  EXPECT_EQ(items[1].Type, TDriveType::dtFixed);
  EXPECT_EQ(items[1].Name, "d: " + mountPoint);

  ASSERT_EQ(::umount2(mountPoint.c_str(), 0), 0);
  // The unmount shows once a new pass has begun: drive 4 then has no figure (-1) and C alone is
  // listed.
  drives.StartPass();
  EXPECT_EQ(drives.DriveFreeBytes(4), -1);
  EXPECT_EQ(drives.Drives().size(), 1u);
}

// Counts the reads of the real mount table.
class CountingTable final : public MountTableSource {
 public:
  explicit CountingTable(int& reads) : FReads(reads) {}
  bool Changed() override { return FTable.Changed(); }
  std::string Read() override {
    ++FReads;
    return FTable.Read();
  }

 private:
  ProcMountTable FTable;
  // Refers to the test's own counter, since the table itself is moved into LinuxDrives where the
  // test can no longer ask it. The counter must outlive the drives.
  int& FReads;
};

TEST(RealMount, ReadsTheMountTableOnlyAfterAMountOrUnmount) {
  REQUIRE_PRIVATE_MOUNTS();
  TempDir dir;
  const std::string mountPoint = dir.Subdir("t");
  int reads = 0;
  LinuxDrivesOptions options;
  options.mountTable = std::make_unique<CountingTable>(reads);
  DriveEngine drives(std::make_unique<LinuxDrives>(std::move(options)));
  // Returns the running total of reads, not those of these n passes.
  const auto passes = [&](int n) {
    for (int i = 0; i < n; ++i) Pass(drives);
    return reads;
  };

  // Five passes cost one read, the mount brings a second and the unmount a third. The tmpfs is no
  // drive, yet any change to the table calls for a new read.
  EXPECT_EQ(passes(5), 1);
  ASSERT_EQ(::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m"), 0);
  EXPECT_EQ(passes(1), 2);
  EXPECT_EQ(passes(5), 2);
  ASSERT_EQ(::umount2(mountPoint.c_str(), 0), 0);
  EXPECT_EQ(passes(5), 3);
}

TEST(RealMount, AHangingFuseStatfsFailsThePassAndIsAskedOnceAtATime) {
  REQUIRE_PRIVATE_MOUNTS();
  TempDir dir;
  // Taken before the engine exists, to show at the end that asking the hung server cost this
  // process no thread.
  const int threads = ThreadCount();
  HangingFuse fuse(dir.Subdir("hang"));
  if (!fuse.Error().empty()) GTEST_SKIP() << fuse.Error();
  DriveEngine drives(std::make_unique<LinuxDrives>());
  ASSERT_EQ(drives.Drives().size(), 2u);
  EXPECT_EQ(drives.Drives()[1].Name, "d: " + dir.path() + "/hang");

  // Three passes run into the same unanswered statfs. C is shown each time, D is not, and the
  // server sees one request, because no second is sent while the first is out.
  for (int i = 0; i < 3; ++i) {
    const Lines lines = Pass(drives);
    EXPECT_TRUE(Has(lines, "Drive3.Visible=true"));
    EXPECT_FALSE(Has(lines, "Drive4.Visible=true"));
  }
  EXPECT_EQ(fuse.StatfsRequests(), 1);
  EXPECT_EQ(WorkerProcesses().size(), 1u);

  fuse.Release();
  Lines lines;
  // Passes are repeated until one gets the answer, and the condition stores its lines, so the
  // checks below look at the pass that succeeded. 2,048,000 bytes are 1.95 MB and 4,096,000 are
  // 3.9 MB, both cut to whole megabytes.
  EXPECT_TRUE(WaitFor([&] { return Has(lines = Pass(drives), "Drive4.Visible=true"); }));
  EXPECT_TRUE(Has(lines, "Free4.Caption=1 MB"));  // 500 x 4096 bytes available
  EXPECT_TRUE(Has(lines, "Size4.Caption=3 MB"));  // 1000 x 4096 bytes
  EXPECT_EQ(fuse.StatfsRequests(), 2);
  EXPECT_EQ(WorkerProcesses().size(), 1u) << "every pass reuses the worker";
  EXPECT_EQ(ThreadCount(), threads) << "and the window's thread waits for it";
}

TEST(RealMount, SlowFuseServersAreAskedTogether) {
  REQUIRE_PRIVATE_MOUNTS();
  TempDir dir;
  std::vector<std::unique_ptr<HangingFuse>> servers;
  for (int i = 0; i < 20; ++i) {
    servers.push_back(std::make_unique<HangingFuse>(dir.Subdir("slow" + std::to_string(i))));
    if (!servers.back()->Error().empty()) GTEST_SKIP() << servers.back()->Error();
  }
  // No server answers until all twenty have their request: one after another, only one would.
  DriveEngine drives(std::make_unique<LinuxDrives>(), std::chrono::seconds(60));
  drives.StartPass();
  // Each server has its request while none has answered yet, which can only happen when the
  // requests go out side by side.
  EXPECT_TRUE(WaitFor([&] {
    return std::all_of(servers.begin(), servers.end(), [](const auto& server) { return server->StatfsRequests() == 1; });
  }));
  for (const auto& server : servers) server->Release();
  int answered = 0;
  // Starts after C. Each comparison that holds adds 1, so the sum is the number of drives with the
  // server's figures.
  for (DriveNumber d = kFirstDrive + 1; d <= kLastDrive; ++d) answered += drives.DriveTotalBytes(d) == 1000 * 4096;
  EXPECT_EQ(answered, 20) << "every mount this test made";
  EXPECT_EQ(WorkerProcesses().size(), 20u);
}

TEST(RealMount, AWorkerLeftHangingEndsWhenTheServerDies) {
  REQUIRE_PRIVATE_MOUNTS();
  TempDir dir;
  {
    HangingFuse fuse(dir.Subdir("hang"));
    if (!fuse.Error().empty()) GTEST_SKIP() << fuse.Error();
    DriveEngine drives(std::make_unique<LinuxDrives>());
    drives.StartPass();
    // The pass gives up without a figure, but its worker is still waiting in the statfs.
    EXPECT_EQ(drives.DriveFreeBytes(4), -1);
    EXPECT_EQ(WorkerProcesses().size(), 1u);
  }  // the drives go first, without waiting; then the server dies and the query fails
  EXPECT_TRUE(WaitFor([&] { return WorkerProcesses().empty(); }));
}

// A thread held in a FUSE request would keep the whole process from exiting; the statfs waits in
// a worker process instead, so a program closed while a server hangs still ends, and so does a
// pipeline behind it: the worker holds none of its descriptors.
TEST(RealMount, AProcessEndsWhileAServerHoldsItsStatfs) {
  REQUIRE_PRIVATE_MOUNTS();
  TempDir dir;
  HangingFuse fuse(dir.Subdir("hang"));
  if (!fuse.Error().empty()) GTEST_SKIP() << fuse.Error();
  int output[2];
  ASSERT_EQ(::pipe(output), 0);
  const pid_t program = fork();
  if (program == 0) {
    ::dup2(output[1], 1);
    DriveEngine drives(std::make_unique<LinuxDrives>());
    drives.StartPass();
    // _exit runs no destructors: the child has a copy of fuse, whose destructor would kill the
    // server that the parent still needs.
    _exit(drives.DriveFreeBytes(4) == -1 ? 0 : 1);
  }
  ASSERT_GT(program, 0);
  ::close(output[1]);
  // A hangup wakes poll even though only POLLIN is asked for, and a read of 0 bytes then means
  // that no process holds the writing end. The parent had to close its own copy first, or the end
  // would never come.
  pollfd end{output[0], POLLIN, 0};
  char c;
  EXPECT_TRUE(::poll(&end, 1, 10000) == 1 && ::read(output[0], &c, 1) == 0) << "the program's output is still held";
  ::close(output[0]);
  // waitpid fills this in only once the child has ended, so -1 further down means that it is still
  // running.
  int status = -1;
  EXPECT_TRUE(WaitFor([&] { return waitpid(program, &status, WNOHANG) == program; }, std::chrono::seconds(5)))
      << "the process could not end while the server held its statfs";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(fuse.StatfsRequests(), 1);
  // Reached with -1 only when the child is stuck: the release lets its statfs return, so that the
  // blocking wait can collect it.
  if (status == -1) {
    fuse.Release();
    waitpid(program, nullptr, 0);
  }
}

}  // namespace
