/*
 * Linux test support: it isolates the test process's mounts, counts its threads and finds worker
 * processes, and serves a FUSE filesystem whose statfs replies can be delayed. EnterPrivateRoot
 * builds on EnterPrivateMountNamespace, and each does its work once per process, keeping its
 * outcome as a string that is empty on success. HangingFuse forks a child that runs Serve, joined
 * to the test by two pipes: one carries the release to the child, the other brings back one byte
 * for each statfs request. TempDir detaches whatever is still mounted below its directory before
 * deleting it.
 */
#include "MountHelpers.h"

#include <fcntl.h>
#include <linux/fuse.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/linux/MountInfo.h"

namespace {

std::vector<MountEntry> CurrentMounts() {
  std::ifstream in("/proc/self/mountinfo");
  std::stringstream text;
  text << in.rdbuf();
  return ParseMountInfo(text.str());
}

// Strictly below: "/tmp/a" is under "/tmp", but "/tmp" itself and "/tmpfoo" are not. dir must not
// end in a slash, so "/" does not match "/home".
bool IsUnder(const std::string& path, const std::string& dir) {
  return path.size() > dir.size() && path.starts_with(dir) && path[dir.size()] == '/';
}

// --- the FUSE server, in the child: system calls only, no allocation ---

char gRequest[1 << 17];

// Takes a positive errno and sends it negated, as the protocol wants. The body may be at most 256
// bytes, and header and body must go in one write, since the device takes each write as a whole
// reply.
void Reply(int fuse, std::uint64_t unique, int error, const void* body, std::size_t size) {
  char out[sizeof(fuse_out_header) + 256];
  fuse_out_header header{std::uint32_t(sizeof header + size), -error, unique};
  std::memcpy(out, &header, sizeof header);
  if (size) std::memcpy(out + sizeof header, body, size);
  (void)!::write(fuse, out, header.len);
}

void ReplyStatfs(int fuse, std::uint64_t unique) {
  fuse_statfs_out out{};
  out.st.blocks = 1000;
  out.st.bfree = 600;
  out.st.bavail = 500;
  out.st.files = 100;
  out.st.ffree = 50;
  out.st.bsize = 4096;
  out.st.frsize = 4096;
  out.st.namelen = 255;
  Reply(fuse, unique, 0, &out, sizeof out);
}

// Monotonic, so setting the system clock cannot move a due time: 5 s and 250000000 ns give 5250.
std::int64_t NowMs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// holdMs < 0: statfs requests are held until the test releases them; otherwise each is answered
// holdMs after it came. The first `atOnce` are answered as they come.
[[noreturn]] void Serve(int fuse, int control, int events, std::int64_t holdMs, int atOnce) {
  struct Held {
    std::uint64_t unique;
    std::int64_t due;  // -1: until released
  };
  // On the stack, because another thread may have held the allocator's lock when the process was
  // forked.
  Held held[256];
  std::size_t heldCount = 0;
  bool released = false;
  for (;;) {
    // Sleeps until the earliest due reply: with 300 and 120 ms left it is 120. Entries waiting for
    // the release don't count, and with no others poll waits without limit.
    int timeout = -1;
    for (std::size_t i = 0; i < heldCount; ++i)
      if (held[i].due >= 0) {
        // An overdue entry must give 0, as poll takes a negative timeout for endless.
        const int left = int(std::max<std::int64_t>(0, held[i].due - NowMs()));
        timeout = timeout < 0 ? left : std::min(timeout, left);
      }
    pollfd p[2] = {{fuse, POLLIN, 0}, {control, POLLIN, 0}};
    if (::poll(p, 2, timeout) < 0) {
      if (errno == EINTR) continue;
      ::_exit(1);
    }
    if (p[1].revents) {
      char c;
      if (::read(control, &c, 1) <= 0) ::_exit(0);  // the test is gone
      released = true;
      // 0 is long past on the monotonic clock, so the loop below answers all of them in this same
      // pass.
      for (std::size_t i = 0; i < heldCount; ++i) held[i].due = 0;
    }
    // Answers what is due, keeping the rest in order.
    std::size_t kept = 0;
    // Compacts in place: kept never passes i, so no entry is overwritten before it has been looked
    // at.
    for (std::size_t i = 0; i < heldCount; ++i) {
      if (held[i].due >= 0 && held[i].due <= NowMs())
        ReplyStatfs(fuse, held[i].unique);
      else
        held[kept++] = held[i];
    }
    heldCount = kept;
    if (p[0].revents & (POLLERR | POLLHUP)) ::_exit(0);
    // Woken by the timeout or the release alone, there is no request, and the read would block.
    if (!(p[0].revents & POLLIN)) continue;
    const ssize_t n = ::read(fuse, gRequest, sizeof gRequest);
    if (n < ssize_t(sizeof(fuse_in_header))) {
      // ENOENT means the request was given up before it could be read, so the server goes on.
      if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == ENOENT)) continue;
      ::_exit(0);  // ENODEV: unmounted
    }
    fuse_in_header in;
    std::memcpy(&in, gRequest, sizeof in);
    switch (in.opcode) {
      case FUSE_INIT: {
        fuse_init_in init;
        std::memcpy(&init, gRequest + sizeof in, sizeof init);
        fuse_init_out out{};
        out.major = FUSE_KERNEL_VERSION;
        out.minor = FUSE_KERNEL_MINOR_VERSION;
        out.max_readahead = init.max_readahead;
        out.max_write = 4096;
        out.time_gran = 1;
        Reply(fuse, in.unique, 0, &out, sizeof out);
        break;
      }
      // The byte goes out before the request is answered or held, so the test can count requests
      // that are still hanging.
      case FUSE_STATFS:
        (void)!::write(events, "s", 1);
        if (released || atOnce > 0) {
          --atOnce;
          ReplyStatfs(fuse, in.unique);
        } else if (heldCount < std::size(held)) {
          held[heldCount++] = {in.unique, holdMs < 0 ? -1 : NowMs() + holdMs};
        }
        break;
      case FUSE_GETATTR: {
        fuse_attr_out out{};
        out.attr_valid = 1;
        out.attr.ino = FUSE_ROOT_ID;
        out.attr.mode = S_IFDIR | 0755;
        out.attr.nlink = 2;
        out.attr.blksize = 4096;
        Reply(fuse, in.unique, 0, &out, sizeof out);
        break;
      }
      // These get no reply. Ignoring an interrupt also leaves an interrupted statfs held.
      case FUSE_FORGET:
      case FUSE_BATCH_FORGET:
      case FUSE_INTERRUPT:
        break;
      case FUSE_DESTROY:
        Reply(fuse, in.unique, 0, nullptr, 0);
        ::_exit(0);
      default:
        Reply(fuse, in.unique, ENOSYS, nullptr, 0);
    }
  }
}

}  // namespace

TempDir::TempDir() {
  char name[] = "/tmp/quenlow-test-XXXXXX";
  if (::mkdtemp(name)) FPath = name;
}

// Mounts must go before remove_all, which would otherwise descend into them and delete their
// contents.
TempDir::~TempDir() {
  if (FPath.empty()) return;
  std::vector<std::string> below;
  for (const MountEntry& m : CurrentMounts())
    if (IsUnder(m.mountPoint, FPath)) below.push_back(m.mountPoint);
  // A nested mount point has a longer path than the one it lies in, so the longest go first.
  std::sort(below.begin(), below.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
  for (const std::string& point : below) ::umount2(point.c_str(), MNT_DETACH);
  std::error_code ec;
  std::filesystem::remove_all(FPath, ec);
}

std::string TempDir::Subdir(const std::string& name) const {
  const std::string path = FPath + "/" + name;
  ::mkdir(path.c_str(), 0755);
  return path;
}

// Call it before starting threads: unshare moves only the calling thread, and threads created
// later inherit its namespace.
std::string EnterPrivateMountNamespace() {
  static const std::string why = [] () -> std::string {
    if (::geteuid() != 0) return "needs root to mount filesystems";
    if (::unshare(CLONE_NEWNS) != 0) return std::string("cannot make a mount namespace: ") + std::strerror(errno);
    // The new namespace's mounts may still be shared with the old one's. Without this the unmounts
    // below would spread to the host.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return std::string("cannot make mounts private: ") + std::strerror(errno);
    std::vector<MountEntry> mounts = CurrentMounts();
    // Backwards, so that later mounts, which may lie on earlier ones, go first.
    for (auto m = mounts.rbegin(); m != mounts.rend(); ++m)
      if (m->mountPoint != "/" && IsDriveFilesystem(*m) && m->mountPoint != "/tmp" && !IsUnder("/tmp", m->mountPoint))
        ::umount2(m->mountPoint.c_str(), MNT_DETACH);
    return {};
  }();
  return why;
}

std::vector<int> WorkerProcesses() {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path ours = fs::read_symlink("/proc/self/ns/mnt", error);
  std::vector<int> pids;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos || std::stoi(name) == ::getpid()) continue;
    // A process may end during the scan. A failed read gives an empty path, which would equal ours
    // if that had failed too, hence the test of error as well.
    if (fs::read_symlink(entry.path() / "ns/mnt", error) != ours || error) continue;
    const std::string in = fs::read_symlink(entry.path() / "fd/0", error);
    if (!error && in.starts_with("socket:")) pids.push_back(std::stoi(name));
  }
  return pids;
}

namespace {
std::string MakePrivateRoot();
}

std::string EnterPrivateRoot() {
  static const std::string why = [] { return MakePrivateRoot(); }();
  return why;
}

namespace {
// An overlay option's path: its separators escaped.
std::string OverlayPath(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == '\\' || c == ':' || c == ',') out += '\\';
    out += c;
  }
  return out;
}

std::string MakePrivateRoot() {
  if (std::string why = EnterPrivateMountNamespace(); !why.empty()) return why;
  // Reads errno, so it must be called before anything else can change it.
  const auto failed = [](const std::string& what) { return "cannot " + what + ": " + std::strerror(errno); };
  // Kept open because after the change of root "/tmp" names another filesystem, while the
  // directory to remove is in this one.
  const int tmp = ::open("/tmp", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (tmp < 0) return failed("open /tmp");
  char base[] = "/tmp/quenlow-root-XXXXXX";
  if (!::mkdtemp(base)) return failed("make a directory");
  const std::string dir = base;
  if (::mount("quenlow-c", dir.c_str(), "tmpfs", 0, "size=16m,mode=755") != 0) return failed("mount a tmpfs");
  for (const char* sub : {"/upper", "/work", "/root", "/empty"}) ::mkdir((dir + sub).c_str(), 0755);
  const std::string root = dir + "/root";
  // Writes land in the tmpfs, not on the disk. The lower layer is the root filesystem alone,
  // without the mounts on it, so /proc, /dev, /sys and /tmp are mounted separately.
  const std::string layers = "lowerdir=/,upperdir=" + dir + "/upper,workdir=" + dir + "/work";
  if (::mount("quenlow-c", root.c_str(), "overlay", 0, layers.c_str()) != 0) return failed("mount an overlay of /");
  if (::mount("proc", (root + "/proc").c_str(), "proc", 0, nullptr) != 0) return failed("mount /proc");
  for (const char* tree : {"/dev", "/sys"})
    if (::mount(tree, (root + tree).c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) return failed(std::string("bind ") + tree);
  if (::mount("quenlow-tmp", (root + "/tmp").c_str(), "tmpfs", 0, "mode=1777") != 0) return failed("mount /tmp");

  // The programs under test are beside this one. Where the root lacks them (a checkout under /tmp,
  // or on a filesystem of its own), the topmost folder it lacks on their way is laid over it,
  // read-only. An overlay, not a bind mount: a pseudo filesystem, where a bind mount of the disk the
  // checkout is on would be one more drive, as the root overlay is not that disk.
  namespace fs = std::filesystem;
  std::error_code ec;
#ifdef QUENLOW_BINARY_DIR
  // Not /proc/self/exe: that names this program as the mount namespace it started in found it,
  // which in a chroot is the path outside it.
  const fs::path build = QUENLOW_BINARY_DIR;
#else
  const fs::path build = fs::read_symlink("/proc/self/exe", ec).parent_path();
#endif
  fs::path missing;
  // Climbs from the build folder, each missing parent replacing the last: for /tmp/src/build with
  // a fresh /tmp it ends at /tmp/src.
  for (fs::path p = build; !ec && p != p.root_path(); p = p.parent_path())
    if (!fs::exists(root + p.string(), ec)) missing = p;
  if (!missing.empty()) {
    const std::string point = root + missing.string();
    // Must come before the root is made read-only.
    fs::create_directories(point, ec);
    // An overlay without an upper layer needs two lower ones, so an empty folder is the second.
    const std::string lower = "lowerdir=" + OverlayPath(missing.string()) + ":" + OverlayPath(dir + "/empty");
    if (ec || ::mount("quenlow-build", point.c_str(), "overlay", MS_RDONLY, lower.c_str()) != 0)
      return failed("lay " + missing.string() + " over the new root");
  }
  // With MS_BIND only this one mount becomes read-only; the new /tmp stays writable.
  if (::mount(nullptr, root.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
    return failed("make the new root read-only");

  // The old root goes, and with it every mount on the directory made in /tmp, which is then removed;
  // a chroot would keep it a mount point for as long as this process lives.
  if (::chdir(root.c_str()) != 0) return failed("enter the new root");
  // Stacks the old root on the new one at the same place, so unmounting "." takes the old one off.
  if (::syscall(SYS_pivot_root, ".", ".") == 0 && ::umount2(".", MNT_DETACH) == 0) {
    ::unlinkat(tmp, dir.substr(std::strlen("/tmp/")).c_str(), AT_REMOVEDIR);
  } else if (::chroot(".") != 0) {
    return failed("enter the new root");
  }
  ::close(tmp);
  if (::chdir("/") != 0) return failed("enter the new root");
  return {};
}
}  // namespace

int ThreadCount() {
  int count = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec))
    ++count;
  return count;
}

// Ended threads may linger briefly in the task list. If the count does not fall to 1 in time, the
// count at that moment is returned.
int BaselineThreadCount() {
  WaitFor([] { return ThreadCount() == 1; });
  return ThreadCount();
}

// The condition is tested at least once, even with a zero limit. A condition that blocks is not
// cut short.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The mount may precede the server, as the kernel queues requests until they are read. No holdFor
// means held until Release.
HangingFuse::HangingFuse(const std::string& mountPoint, std::optional<std::chrono::milliseconds> holdFor,
                         int answeredAtOnce)
    : FMountPoint(mountPoint) {
  const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (fuse < 0) {
    FError = std::string("cannot open /dev/fuse: ") + std::strerror(errno);
    return;
  }
  const std::string options = "fd=" + std::to_string(fuse) + ",rootmode=40000,user_id=0,group_id=0";
  if (::mount("quenlowtest", mountPoint.c_str(), "fuse.quenlowtest", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    FError = std::string("cannot mount a FUSE filesystem: ") + std::strerror(errno);
    ::close(fuse);
    return;
  }
  int control[2];
  int events[2];
  // Close-on-exec keeps programs the test starts from inheriting the control pipe's write end,
  // which would hide the test's end from the server.
  if (::pipe2(control, O_CLOEXEC) != 0 || ::pipe2(events, O_CLOEXEC) != 0) std::abort();
  FServer = ::fork();
  if (FServer < 0) {
    FError = std::string("cannot fork the FUSE server: ") + std::strerror(errno);
    ::umount2(mountPoint.c_str(), MNT_DETACH);
  }
  // The child drops its copy of the control write end, or it would never see end of file. Serve
  // does not return, so the child never leaves this constructor.
  if (FServer == 0) {
    ::close(control[1]);
    ::close(events[0]);
    Serve(fuse, control[0], events[1], holdFor ? holdFor->count() : -1, answeredAtOnce);
  }
  // Only the server holds the device now, so that its death aborts the connection.
  ::close(fuse);
  ::close(control[0]);
  ::close(events[1]);
  FControl = control[1];
  // Nonblocking, so that StatfsRequests stops once the pipe is drained.
  FEvents = events[0];
  ::fcntl(FEvents, F_SETFL, O_NONBLOCK);
}

// The server dies first: that aborts the connection, so callers stuck in statfs get an error
// before the unmount.
HangingFuse::~HangingFuse() {
  if (FServer > 0) {
    ::kill(FServer, SIGKILL);
    ::waitpid(FServer, nullptr, 0);
  }
  if (FServer > 0) ::umount2(FMountPoint.c_str(), MNT_DETACH);
  if (FControl >= 0) ::close(FControl);
  if (FEvents >= 0) ::close(FEvents);
}

void HangingFuse::Release() { (void)!::write(FControl, "r", 1); }

// A running total: 150 waiting bytes are read as 64, 64 and 22 and added to the earlier count.
int HangingFuse::StatfsRequests() {
  char buffer[64];
  ssize_t n;
  while ((n = ::read(FEvents, buffer, sizeof buffer)) > 0) FRequests += int(n);
  return FRequests;
}
