/*
 * Finds, measures and empties the trash folders of one mounted filesystem. OpenFolders chooses and
 * checks the folders, and listing, measuring and emptying all start from the open descriptors it
 * returns. Below a folder, a child directory is opened relative to its parent's descriptor without
 * following a link, and device numbers are compared to stay on the same filesystem. The paths
 * carried along below a folder serve for failure messages, not for access.
 */
#include "platform/linux/Trash.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Deeper than this a trash is not walked: each level holds a descriptor and a frame.
constexpr int kDeepest = 128;

// Owns a descriptor and closes it on destruction; -1 means none. A move leaves -1 behind, so the
// same descriptor is not closed twice.
class Fd {
 public:
  explicit Fd(int fd = -1) : FFd(fd) {}
  Fd(Fd&& other) noexcept : FFd(std::exchange(other.FFd, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    // The swap hands the old descriptor to `other`, whose destructor closes it.
    std::swap(FFd, other.FFd);
    return *this;
  }
  ~Fd() {
    if (FFd >= 0) ::close(FFd);
  }
  int get() const { return FFd; }
  explicit operator bool() const { return FFd >= 0; }

 private:
  int FFd;
};

// A directory under `at`, never through a symbolic link.
Fd OpenDirectory(int at, const char* name) {
  return Fd(::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// An accepted trash folder: the open descriptor to work from, the path to show, and the device
// that its contents must share.
struct Folder {
  Fd fd;
  std::string path;
  dev_t dev = 0;
};

// Returns the folders that pass the checks, possibly none. An unreadable mount point gives an
// empty list, as there is then no device to compare with.
std::vector<Folder> OpenFolders(const TrashPlaces& places) {
  std::vector<Folder> folders;
  const Fd top(::open(places.mountPoint.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat topStat {};
  if (!top || ::fstat(top.get(), &topStat) != 0) return folders;
  // For "/" the prefix is empty, so that user 1000 is shown "/.Trash-1000" and not
  // "//.Trash-1000".
  const std::string topdir = places.mountPoint == "/" ? "" : places.mountPoint;
  // Takes ownership of the descriptor; a folder that is turned down is closed on return. The
  // checks use fstat on the open descriptor, so they hold for the very directory that is used
  // later.
  const auto take = [&](Fd fd, std::string path, bool needOwner) {
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0 || st.st_dev != topStat.st_dev) return;
    if (needOwner && st.st_uid != places.uid) return;
    folders.push_back({std::move(fd), std::move(path), st.st_dev});
  };

  struct stat home {};
  // The data home may itself be reached through a link, since stat and open follow it; "Trash"
  // inside it may not be one. When the data home is on this filesystem the $topdir folders are not
  // looked at, even if "Trash" does not exist.
  if (!places.dataHome.empty() && ::stat(places.dataHome.c_str(), &home) == 0 && home.st_dev == topStat.st_dev) {
    const Fd dataHome(::open(places.dataHome.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dataHome) take(OpenDirectory(dataHome.get(), "Trash"), places.dataHome + "/Trash", false);
    return folders;
  }
  const std::string uid = std::to_string(places.uid);
  const Fd shared = OpenDirectory(top.get(), ".Trash");
  struct stat sharedStat {};
  // The sticky bit keeps users from renaming or deleting each other's entries in a shared
  // directory.
  if (shared && ::fstat(shared.get(), &sharedStat) == 0 && (sharedStat.st_mode & S_ISVTX) &&
      sharedStat.st_dev == topStat.st_dev)
    take(OpenDirectory(shared.get(), uid.c_str()), topdir + "/.Trash/" + uid, true);
  take(OpenDirectory(top.get(), (".Trash-" + uid).c_str()), topdir + "/.Trash-" + uid, true);
  return folders;
}

using Deadline = std::chrono::steady_clock::time_point;

// The names in the directory at `fd` ("." and ".." left out); read until `deadline` at most, when
// one is given, and `cut` then says whether the reading stopped short.
std::vector<std::string> Names(int fd, const Deadline* deadline = nullptr, bool* cut = nullptr) {
  std::vector<std::string> names;
  // closedir closes the descriptor it was given, so the stream gets a copy and the caller's stays
  // open. The two share one reading position: a second listing through the same descriptor would
  // go on where the first ended.
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return names;
  DIR* dir = ::fdopendir(copy);
  if (!dir) {
    ::close(copy);
    return names;
  }
  while (const dirent* e = ::readdir(dir)) {
    // The clock is read when the count of names is 255, 511 and so on, not for each entry. A
    // shorter directory is read to its end whatever the deadline.
    if (deadline && (names.size() & 255) == 255 && std::chrono::steady_clock::now() >= *deadline) {
      if (cut) *cut = true;
      break;
    }
    const std::string_view name = e->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

// Whether the directory at `fd` holds anything, read no further than its first entry.
bool HasEntries(int fd) {
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return false;
  DIR* dir = ::fdopendir(copy);
  if (!dir) {
    ::close(copy);
    return false;
  }
  bool found = false;
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name != "." && name != "..") {
      found = true;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

// st_blocks counts units of 512 bytes whatever the filesystem's block size: 8 blocks are 4096
// bytes. A sparse file thus counts for what it occupies, not for its length.
std::int64_t Room(const struct stat& st) { return std::int64_t(st.st_blocks) * 512; }

// Adds the room of everything below `fd` to `size`, but not that of the directory `fd` itself. The
// sum is a lower bound once `whole` is false.
void Measure(int fd, dev_t dev, int depth, Deadline deadline, TrashSize& size) {
  bool cut = false;
  const std::vector<std::string> names = Names(fd, &deadline, &cut);
  if (cut) size.whole = false;
  for (const std::string& name : names) {
    if (std::chrono::steady_clock::now() >= deadline) {
      size.whole = false;
      return;
    }
    struct stat st {};
    // An entry that vanished since the listing is passed over.
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    size.bytes += Room(st);
    if (!S_ISDIR(st.st_mode) || st.st_dev != dev) continue;
    if (depth >= kDeepest) {
      // Only this branch is given up; its siblings are still counted.
      size.whole = false;
      continue;
    }
    if (const Fd child = OpenDirectory(fd, name.c_str())) Measure(child.get(), dev, depth + 1, deadline, size);
  }
}

// Removes depth first: Contents lists a directory and passes each name to Entry, which empties a
// subdirectory through Contents before removing it. Results add up in the caller's TrashEmptied,
// which must outlive this object.
class Emptier {
 public:
  explicit Emptier(TrashEmptied& result) : FResult(result) {}

  // Removes what the directory at `fd` (shown as `path`) holds.
  void Contents(int fd, const std::string& path, dev_t dev, int depth) {
    // The names are all collected before the first removal, so that deleting does not disturb the
    // directory reading.
    for (const std::string& name : Names(fd)) Entry(fd, path + "/" + name, name.c_str(), dev, depth);
  }

  void Entry(int fd, const std::string& path, const char* name, dev_t dev, int depth) {
    struct stat st {};
    if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // An entry that is already gone is no failure, and its room is not counted as freed.
      if (errno != ENOENT) Failed(path, std::strerror(errno));
      return;
    }
    if (S_ISDIR(st.st_mode)) {
      if (st.st_dev != dev) return Failed(path, "another filesystem is mounted there");
      if (depth >= kDeepest) return Failed(path, "too deep");
      const Fd child = OpenDirectory(fd, name);
      struct stat opened {};
      // What was opened must be what was looked at: not a link put in its place meanwhile.
      if (!child || ::fstat(child.get(), &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino)
        return Failed(path, child ? "it changed while being removed" : std::strerror(errno));
      Contents(child.get(), path, dev, depth + 1);
      if (::unlinkat(fd, name, AT_REMOVEDIR) != 0) {
        // A directory left because something in it could not go was told already.
        if (errno != ENOTEMPTY && errno != EEXIST) Failed(path, std::strerror(errno));
        return;
      }
    } else if (::unlinkat(fd, name, 0) != 0) {
      if (errno != ENOENT) Failed(path, std::strerror(errno));
      return;
    }
    // Reached only after a successful removal; `st` dates from before it.
    FResult.bytes += Room(st);
  }

 private:
  void Failed(const std::string& path, const char* why) {
    // Each failure is counted, but the path and reason stay those of the first.
    if (FResult.failures++ == 0) {
      FResult.firstFailure = path;
      FResult.failureReason = why;
    }
  }
  TrashEmptied& FResult;
};

// Sets commas from the right: 1234567 becomes "1234,567" at position 4, then "1,234,567" at
// position 1. Three digits or fewer stay as they are.
std::string Grouped(std::int64_t n) {
  std::string digits = std::to_string(n);
  for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(std::size_t(at), 1, ',');
  return digits;
}

}  // namespace

std::string DataHome() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // A relative value is ignored, as if the variable were not set.
  if (data && data[0] == '/') return data;
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/share";
  return {};
}

std::vector<std::string> TrashFolders(const TrashPlaces& places) {
  std::vector<std::string> paths;
  for (Folder& f : OpenFolders(places)) paths.push_back(std::move(f.path));
  return paths;
}

TrashSize MeasureTrash(const TrashPlaces& places, std::chrono::steady_clock::time_point deadline) {
  TrashSize size;
  for (const Folder& f : OpenFolders(places)) {
    if (const Fd files = OpenDirectory(f.fd.get(), "files"); files && HasEntries(files.get())) size.holdsFiles = true;
    Measure(f.fd.get(), f.dev, 0, deadline, size);
    // The sum is already a lower bound, so the remaining folder is not walked.
    if (!size.whole) break;
  }
  return size;
}

TrashEmptied EmptyTrash(const TrashPlaces& places) {
  TrashEmptied result;
  Emptier emptier(result);
  for (const Folder& f : OpenFolders(places)) {
    for (const char* sub : {"files", "info"}) {
      const Fd fd = OpenDirectory(f.fd.get(), sub);
      struct stat st {};
      // The depth starts at 1 because files/ and info/ lie one level below the folder, where
      // Measure starts at 0.
      if (fd && ::fstat(fd.get(), &st) == 0 && st.st_dev == f.dev) emptier.Contents(fd.get(), f.path + "/" + sub, f.dev, 1);
    }
    struct stat st {};
    // A directory of this name is left alone; a link is removed as a link.
    if (::fstatat(f.fd.get(), "directorysizes", &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode))
      emptier.Entry(f.fd.get(), f.path + "/directorysizes", "directorysizes", f.dev, 1);
  }
  return result;
}

std::string TrashAmountText(const TrashSize& size) {
  // Whole megabytes, rounded down: 2,244,000,000 bytes give 2140, shown as "2,140 MB". An
  // unfinished walk with less than one megabyte reads "more than 0 MB".
  const std::int64_t megabytes = size.bytes / 1024 / 1024;
  if (megabytes == 0 && size.whole) return "less than 1 MB";
  return (size.whole ? "" : "more than ") + Grouped(megabytes) + " MB";
}
