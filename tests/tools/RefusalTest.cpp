// quenlow-render given hostile input or output paths: each is refused with one printable line and
// status 2, in bounded memory, with the files as they were.
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/RenderTool.h"

namespace {

namespace fs = std::filesystem;

enum class Kind { kAbsent, kRegular, kDirectory, kFifo, kCharDevice, kSymlink, kOther };

Kind KindOf(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return Kind::kAbsent;
  if (S_ISREG(st.st_mode)) return Kind::kRegular;
  if (S_ISDIR(st.st_mode)) return Kind::kDirectory;
  if (S_ISFIFO(st.st_mode)) return Kind::kFifo;
  if (S_ISCHR(st.st_mode)) return Kind::kCharDevice;
  if (S_ISLNK(st.st_mode)) return Kind::kSymlink;
  return Kind::kOther;
}

// One line per entry below `root` (links not followed), with all that a write or a replacement
// would change.
std::vector<std::string> Snapshot(const fs::path& root) {
  std::vector<std::string> entries;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
    struct stat st {};
    ::lstat(e.path().c_str(), &st);
    std::string line = e.path().string();
    for (const long long n : {(long long)st.st_mode, (long long)st.st_ino, (long long)st.st_size,
                              (long long)st.st_mtim.tv_sec, (long long)st.st_mtim.tv_nsec,
                              (long long)st.st_ctim.tv_nsec})
      line.append(" ").append(std::to_string(n));
    if (S_ISLNK(st.st_mode)) line.append(" -> ").append(fs::read_symlink(e.path()).string());
    entries.push_back(line);
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

bool IsOnePrintableLine(const std::string& text) {
  return !text.empty() && text.back() == '\n' && std::none_of(text.begin(), text.end() - 1, [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  });
}

// The largest resident size any finished child of this process reached.
long PeakChildKilobytes() {
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_maxrss;
}

class Refusals : public RenderToolTest {
 protected:
  void SetUp() override {
    RenderToolTest::SetUp();
    fs::create_directory(dir / "in");
  }

  std::string In(const std::string& name) const { return (dir / "in" / name).string(); }
  std::string In(const std::string& name, const std::string& text) const {
    std::ofstream(In(name), std::ios::binary) << text;
    return In(name);
  }

  // A character device like /dev/<name>, made in the test's folder where that is allowed, so that
  // a fault could never replace the system's own.
  std::string Device(const std::string& name, unsigned minor) const {
    return ::mknod(In(name).c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0 ? In(name) : "/dev/" + name;
  }
};

TEST_F(Refusals, HostileInputAndOutputPaths) {
  const std::string sparse = In("sparse");
  std::ofstream(sparse).close();
  fs::resize_file(sparse, std::uintmax_t(3) << 30);
  const std::string fifo = In("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = In("folder");
  fs::create_directory(folder);
  const std::string null = Device("null", 3), full = Device("full", 7);
  fs::create_symlink("fifo", In("to-fifo"));
  fs::create_symlink("loop", In("loop"));
  fs::create_symlink("no/such/i.png", In("dangling"));
  const std::string drives = In("drives", "C 1 2\n");

  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string mentions;  // in the error line, escaped as shown
    Kind after;            // what the last argument names afterwards
  };
  const Case cases[] = {
      {"endless zeros", {"survey", "/dev/zero"}, 2, "/dev/zero:1: line '\\0\\0\\0", Kind::kCharDevice},
      {"endless random bytes", {"survey", "/dev/urandom"}, 2, "/dev/urandom:", Kind::kCharDevice},
      {"a sparse 3 GB file", {"survey", sparse}, 2, sparse + ": larger than the 64 MiB", Kind::kRegular},
      {"an over-long comment", {"survey", In("long-line", "C 1 2\n# " + std::string(5000, 'x'))}, 2,
       ":2: line '# xxx", Kind::kRegular},
      {"an over-long field", {"survey", In("long-field", "C 1 " + std::string(3000, '9'))}, 2,
       ":1: '999999999999999999999999...' is not", Kind::kRegular},
      {"NUL and escapes in a field", {"survey", In("controls", std::string("C\0\x1b[31m\x7f\xc2\x9b 1 2\n", 15))}, 2,
       ":1: 'C\\0\\x1b[31m\\x7f\\xc2\\x9b' is not", Kind::kRegular},
      {"a newline and an escape in the file's name", {"survey", In("bad\nname\x1b[2J", "A 1 2\n")}, 2,
       "bad\\nname\\x1b[2J:1: 'A'", Kind::kRegular},
      {"window: endless zeros", {"window", "/dev/zero", Out("w.png")}, 2, "/dev/zero:1:", Kind::kAbsent},
      {"window: a bad line after good passes", {"window", In("midway", "C 1 2\n---\nC x 2\n"), Out("w.png")}, 2,
       ":3: 'x'", Kind::kAbsent},
      {"OUT a device like /dev/null", {"icon", null}, 2, null + ": not a regular file", Kind::kCharDevice},
      {"OUT a device like /dev/full", {"icon", full}, 2, full + ": not a regular file", Kind::kCharDevice},
      {"OUT a FIFO", {"window", drives, fifo}, 2, fifo + ": not a regular file", Kind::kFifo},
      {"OUT a folder", {"icon", folder}, 2, folder + ": not a regular file", Kind::kDirectory},
      {"OUT a link to a FIFO", {"icon", In("to-fifo")}, 2, "to-fifo: not a regular file", Kind::kSymlink},
      {"OUT a link to itself", {"icon", In("loop")}, 2, "loop: Too many levels of symbolic links", Kind::kSymlink},
      {"OUT a link into a missing folder", {"icon", In("dangling")}, 2, "dangling: No such file", Kind::kSymlink},
      {"OUT in a missing folder with a newline", {"icon", Out("no\nsuch/i.png")}, 2, "out/no\\nsuch/i.png: No such",
       Kind::kAbsent},
      {"OUT a name past 255 characters", {"icon", Out(std::string(256, 'x'))}, 2, "File name too long", Kind::kAbsent},
  };
  const std::vector<std::string> before = Snapshot(dir / "in"), outBefore = Snapshot(dir / "out");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(IsOnePrintableLine(r.err)) << r.err;
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(".quenlow-"), std::string::npos) << "names a temporary: " << r.err;
    EXPECT_EQ(KindOf(c.args.back()), c.after);
    EXPECT_EQ(Snapshot(dir / "in"), before);
    EXPECT_EQ(Snapshot(dir / "out"), outBefore);
    // An input read whole would take gigabytes.
    EXPECT_LT(PeakChildKilobytes(), 256 * 1024);
  }
}

TEST_F(Refusals, ErrorLinesQuoteAShortPrintablePiece) {
  std::string accents;
  for (int i = 0; i < 30; ++i) accents += "é";
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "'plain'"},
      {"ü ドライブ 😀", "'ü ドライブ 😀'"},
      {"a\nb\tc\rd", "'a\\nb\\tc\\rd'"},
      {"\x1b[2J\x7f", "'\\x1b[2J\\x7f'"},
      {"\xc2\x9b" "1m", "'\\xc2\\x9b1m'"},                                // U+009B, a control that starts a sequence
      {"\xff\xc0\xaf\xed\xa0\x80", "'\\xff\\xc0\\xaf\\xed\\xa0\\x80'"},  // a stray byte, overlong, a surrogate
      {"\xe2\x82", "'\\xe2\\x82'"},                                      // a sequence cut short
      {std::string(30, 'x'), std::string("'").append(24, 'x').append("...'")},
      {accents, std::string("'").append(accents, 0, 48).append("...'")},  // 24 characters, not bytes
  };
  for (const auto& [arg, quoted] : cases) {
    const Result r = Run({"palette", arg});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "quenlow-render palette: unexpected argument " + quoted + "\n");
  }
}

TEST_F(Refusals, AFullDiskSaysWhichFileAndWhy) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs to fill needs root";
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    GTEST_SKIP() << "no private mount namespace: " << std::strerror(errno);
  const std::string disk = In("disk");
  fs::create_directory(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);

  const std::string out = disk + "/w.png";
  const Result first = Run({"icon", out});  // a picture that must survive
  {
    std::ofstream fill(disk + "/fill", std::ios::binary);
    const std::string block(4096, 'x');
    while (fill.write(block.data(), std::streamsize(block.size()))) {
    }
  }
  const std::vector<std::string> before = Snapshot(disk);
  const Result r = Run({"window", In("drives", "C 1048576 3145728\n"), out});
  const std::vector<std::string> after = Snapshot(disk);
  ::umount2(disk.c_str(), MNT_DETACH);

  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "quenlow-render window: " + out + ": No space left on device\n");
  EXPECT_EQ(after, before) << "the old picture stays and no temporary is left";
}

}  // namespace
