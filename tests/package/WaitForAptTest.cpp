#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/RunCommand.h"

namespace {

namespace fs = std::filesystem;

const std::string kScript = QUENLOW_SOURCE_DIR "/scripts/wait-for-apt.sh";

// A process of its own holding an fcntl write lock on a file, as apt and dpkg hold theirs, until
// Release(): fcntl locks are per process, and the script must see another's.
class LockHolder {
 public:
  explicit LockHolder(const fs::path& file) {
    int ready[2], release[2];
    // Closed on exec, so that the script under test holds no end of them.
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0) return;
    FPid = ::fork();
    if (FPid == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      const int fd = ::open(file.c_str(), O_RDWR | O_CREAT, 0644);
      struct flock lock = {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      const char ok = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
      (void)!::write(ready[1], &ok, 1);
      char byte;
      (void)!::read(release[0], &byte, 1);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    FRelease = release[1];
    char ok = 'n';
    FHeld = ::read(ready[0], &ok, 1) == 1 && ok == 'y';
    ::close(ready[0]);
  }
  ~LockHolder() { Release(); }
  bool Held() const { return FHeld; }
  pid_t Pid() const { return FPid; }
  void Release() {
    if (FPid <= 0) return;
    ::close(FRelease);
    ::waitpid(FPid, nullptr, 0);
    FPid = -1;
  }

 private:
  pid_t FPid = -1;
  int FRelease = -1;
  bool FHeld = false;
};

class WaitForApt : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quenlow-apt-lock-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    lock = dir / "lock-frontend";
    std::ofstream(lock).put('\0');
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path dir, lock;
};

TEST_F(WaitForApt, GoesOnAtOnceWhenNoLockIsHeld) {
  const CommandResult free = RunCommand(kScript + " --timeout 1 '" + lock.string() + "' '" + (dir / "absent").string() + "'");
  EXPECT_EQ(free.status, 0) << free.output;
  EXPECT_EQ(free.output, "");
}

// The script says once what it waits for, and goes on as soon as the holder lets go.
TEST_F(WaitForApt, WaitsSayingSoAndGoesOnWhenTheLockIsReleased) {
  LockHolder holder(lock);
  ASSERT_TRUE(holder.Held());
  FILE* script = ::popen((kScript + " --timeout 600 '" + (dir / "absent").string() + "' '" + lock.string() + "' 2>&1").c_str(), "r");
  ASSERT_NE(script, nullptr);
  char line[512] = "";
  ASSERT_NE(::fgets(line, sizeof line, script), nullptr);
  const std::string said = line;
  EXPECT_TRUE(said.starts_with("Waiting up to 600 s for ")) << said;
  EXPECT_NE(said.find("(process " + std::to_string(holder.Pid()) + ") to release " + lock.string() + "\n"),
            std::string::npos)
      << said;
  holder.Release();
  std::string rest;
  while (::fgets(line, sizeof line, script)) rest += line;
  const int status = ::pclose(script);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << rest;
  EXPECT_EQ(rest, "");
}

// Past its limit it gives up with one line and a failure, rather than let apt fail later.
TEST_F(WaitForApt, GivesUpWithOneLineAfterItsLimit) {
  LockHolder holder(lock);
  ASSERT_TRUE(holder.Held());
  const CommandResult r = RunCommand("{ " + kScript + " --timeout 1 '" + lock.string() + "' >/dev/null; }");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "wait-for-apt.sh: " + lock.string() + " still held by process " + std::to_string(holder.Pid()) +
                          " after 1 s; try again when it is done\n");
}

TEST_F(WaitForApt, RefusesATimeoutThatIsNoNumber) {
  for (const char* bad : {"--timeout", "--timeout soon", "--timeout -5"}) {
    const CommandResult r = RunCommand(kScript + " " + bad + " '" + lock.string() + "'");
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_EQ(r.output, "wait-for-apt.sh: --timeout takes a number of seconds\n") << bad;
  }
}

}  // namespace
