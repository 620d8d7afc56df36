/*
 * Runs the Linux drives inside a real DriveEngine, over a mount table in memory, statvfs answers
 * chosen by the test, and temporary directories used as sysfs and as udev's label links. A test
 * writes the table, opens the engine and calls StartPass, which polls the table, reads it again if
 * it changed and gives out the letters; the list, figures and identities are then read from that
 * pass. Counters for polls, reads and statvfs calls show how often each source was asked. Gates
 * and barriers hold statvfs back to imitate servers that do not answer, and the last tests use
 * real worker processes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <poll.h>
#include <sys/sysmacros.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "MountHelpers.h"
#include "platform/DriveEngine.h"
#include "platform/linux/LinuxDrives.h"
#include "platform/linux/StatvfsChild.h"
#include "survey/SurveyPass.h"
#include "survey/SurveyRecorder.h"

namespace {

using Lines = std::vector<std::string>;

// A mount table the test rewrites; Changed() reports each rewrite once, as POLLPRI does.
class FakeMountTable final : public MountTableSource {
 public:
  // Held by a shared pointer, because the table itself moves into the engine while the test goes
  // on rewriting its text and reading its counters.
  struct State {
    std::string text;
    bool changed = false;
    int reads = 0;
    int polls = 0;
  };
  explicit FakeMountTable(std::shared_ptr<State> state) : FState(std::move(state)) {}
  bool Changed() override {
    ++FState->polls;
    return std::exchange(FState->changed, false);
  }
  // Does not touch the change note. An empty text is how a test makes a read fail.
  std::string Read() override {
    ++FState->reads;
    return FState->text;
  }

 private:
  std::shared_ptr<State> FState;
};

// Builds one line in the format of /proc/self/mountinfo. Mount(21, "8:2", "/", "ext4",
// "/dev/sda2") gives "21 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw". The mount point goes
// in unescaped, so one with a blank has to be passed with \040 in it.
std::string Mount(int id, const std::string& device, const std::string& point, const std::string& fsType,
                  const std::string& source, const std::string& root = "/") {
  return std::to_string(id) + " 1 " + device + " " + root + " " + point + " rw,relatime shared:1 - " + fsType + " " +
         source + " rw\n";
}

const std::string kRoot = Mount(21, "8:2", "/", "ext4", "/dev/sda2");

// The order matters, since tests fill it by position: {10, 20, 30, 4096} is 10 blocks available,
// 20 free, 30 in all, of 4096 bytes each.
struct Statvfs {
  unsigned long bavail, bfree, blocks, frsize;
};

// Answers statvfs from a table by path; other paths fail. Counts the calls per path.
// Asked by the drives' worker threads at once, hence the lock, and perhaps after the test has ended
// (a test need not wait for the queries a pass started), hence the shared state. The test reads and
// writes the maps only between passes, when every query it waits for has answered.
struct StatvfsTable {
  struct State {
    std::map<std::string, Statvfs> figures;
    std::map<std::string, int> calls;
    std::set<std::string> readOnly;  // answer with ST_RDONLY
    std::mutex lock;
  };
  std::shared_ptr<State> state = std::make_shared<State>();
  // These references let a test write f.statvfs.figures while the maps themselves live in the
  // shared State.
  std::map<std::string, Statvfs>& figures = state->figures;
  std::map<std::string, int>& calls = state->calls;
  std::set<std::string>& readOnly = state->readOnly;

  StatvfsFunction Function() {
    // Captures the State, not `this`, so that a query still running after the fixture is gone
    // finds its maps and its lock.
    return [state = state](const char* path, struct statvfs* out) {
      std::lock_guard<std::mutex> hold(state->lock);
      // Counted before the lookup, so a call that fails is counted as well.
      ++state->calls[path];
      const auto it = state->figures.find(path);
      if (it == state->figures.end()) return -1;
      *out = {};
      out->f_bavail = it->second.bavail;
      out->f_bfree = it->second.bfree;
      out->f_blocks = it->second.blocks;
      out->f_frsize = it->second.frsize;
      // Differs on purpose from f_frsize, the unit in which the block counts are given. Figures
      // worked out from f_bsize would come out far too small.
      out->f_bsize = 1;
      if (state->readOnly.count(path)) out->f_flag = ST_RDONLY;
      return 0;
    };
  }
};

struct Fixture {
  std::shared_ptr<FakeMountTable::State> table = std::make_shared<FakeMountTable::State>();
  StatvfsTable statvfs;

  // The default paths do not exist, so neither the sysfs nor the disk labels of the machine
  // running the tests can change a result.
  std::unique_ptr<DriveEngine> Open(const std::string& text, const std::string& sysfs = "/nonexistent",
                                    const std::string& byLabel = "/nonexistent") {
    // Set before the engine is built, and without a change note: the first reading must not depend
    // on one.
    table->text = text;
    LinuxDrivesOptions options;
    options.mountTable = std::make_unique<FakeMountTable>(table);
    options.statvfs = statvfs.Function();
    options.sysfs = sysfs;
    options.byLabel = byLabel;
    return std::make_unique<DriveEngine>(std::make_unique<LinuxDrives>(std::move(options)));
  }
  // Takes effect at the next StartPass. Until then the engine goes on with the reading it has.
  void Remount(const std::string& text) {
    table->text = text;
    table->changed = true;
  }
};

std::string TypeName(TDriveType t) {
  switch (t) {
    case TDriveType::dtFixed: return "fixed";
    case TDriveType::dtRemovable: return "removable";
    case TDriveType::dtNetwork: return "network";
    case TDriveType::dtCDROM: return "cdrom";
    case TDriveType::dtRAM: return "ram";
  }
  return "?";
}

// The drives as a pass reads them.
Lines Listing(DriveList& drives) {
  // Starts a pass first, so a Remount made just before shows in the listing. The figures are not
  // asked for.
  drives.StartPass();
  Lines out;
  for (const TDriveItem& item : drives.Drives()) out.push_back(std::string(1, item.Letter) + " " + TypeName(item.Type) + " " + item.Name);
  return out;
}

TEST(LinuxDrives, LettersADesktopMountTable) {
  Fixture f;
  const auto drives = f.Open(
      "22 21 0:20 / /proc rw,nosuid - proc proc rw\n"  // before the root: C is still the root
      + kRoot +
      "23 21 0:21 / /sys rw - sysfs sysfs rw\n"
      "24 21 0:5 / /dev rw - devtmpfs udev rw,mode=755\n"
      "26 21 0:23 / /run rw - tmpfs tmpfs rw,mode=755\n"
      "27 23 0:24 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
      "30 21 7:1 / /snap/core22/1380 ro shared:30 - squashfs /dev/loop1 ro\n"
      "31 21 7:2 / /snap/firefox/4173 ro shared:31 - squashfs /dev/loop2 ro\n"
      "32 21 8:1 / /boot/efi rw shared:32 - vfat /dev/sda1 rw,fmask=0077\n"
      "33 21 0:32 /@home /home rw shared:33 - btrfs /dev/sdb1 rw,subvolid=257,subvol=/@home\n"
      "34 21 0:32 /@data /srv/data rw shared:34 - btrfs /dev/sdb1 rw,subvolid=258,subvol=/@data\n"
      "35 21 8:2 /var/lib/x /mnt/bind rw shared:1 - ext4 /dev/sda2 rw\n"
      "36 21 0:40 / /var/lib/docker/overlay2/abc/merged rw - overlay overlay rw,lowerdir=/a,upperdir=/b\n"
      "37 21 0:41 / /mnt/nas rw shared:40 - nfs4 nas.local:/export/media rw,vers=4.2\n"
      "38 21 8:33 / /media/user/My\\040Disk rw,nosuid shared:41 - exfat /dev/sdc1 rw\n"
      "39 21 0:43 / /mnt/share rw shared:42 - cifs //server/share rw\n"
      "40 26 0:44 / /run/user/1000/gvfs rw shared:43 - fuse.gvfsd-fuse gvfsd-fuse rw,user_id=1000\n"
      "41 21 0:45 / /home/user/remote rw shared:44 - fuse.sshfs user@host:/srv rw,user_id=1000\n"
      "42 21 11:0 / /media/cdrom ro shared:45 - iso9660 /dev/sr0 ro\n"
      "43 21 0:46 / /data/tank rw - zfs tank/data rw\n"
      "44 21 0:47 / /data/tank/photos rw - zfs tank/photos rw\n"  // a dataset of the same pool
      "45 21 8:49 / /mnt/old rw - ext4 /dev/sdd1 rw\n"
      "46 21 8:65 / /mnt/old rw - xfs /dev/sde1 rw\n");  // mounted over /mnt/old: the first is hidden
  // System mounts such as proc, tmpfs, snaps and the docker overlay get no letter, nor does gvfs.
  // Neither does a second mount of a filesystem already lettered: /mnt/bind has the root's 8:2,
  // /srv/data has the 0:32 of /home, and tank/photos shares its pool with /data/tank in spite of
  // another device number. Shares are named by their source, local drives by their mount point.
  EXPECT_EQ(Listing(*drives), (Lines{
                                  "C fixed c: /",
                                  "D fixed d: /boot/efi",
                                  "E fixed e: /home",
                                  "F network f: nas.local:/export/media",
                                  "G fixed g: /media/user/My Disk",
                                  "H network h: //server/share",
                                  "I network i: user@host:/srv",
                                  "J cdrom j: /media/cdrom",
                                  "K fixed k: /data/tank",
                                  "L fixed l: /mnt/old",
                              }));
}

// Labels come from udev's by-label links, matched by the device a link leads to (here device
// nodes every system has stand for the disks). A btrfs filesystem's anonymous device number
// does not hide its label; of two filesystems with one label, the link leads to one.
TEST(LinuxDrives, ADriveIsNamedByItsLabel) {
  TempDir dir;
  const std::string byLabel = dir.Subdir("by-label");
  const std::pair<const char*, const char*> links[] = {
      {"\xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe", "/dev/zero"},  // Фото, kept as udev keeps UTF-8
      {"My\\x20Disk\\x5cX\\xff", "/dev/full"},                  // a blank, a backslash, a byte not UTF-8
      {"Caf\xc3\xa9", "/dev/null"},
      {"Orphan", "/dev/random"},                                  // a device no mount uses
      {"Twin", "/dev/urandom"},
  };
  for (const auto& [name, device] : links) std::filesystem::create_symlink(device, byLabel + "/" + name);
  Fixture f;
  // On Linux 1:5, 1:7 and 1:9 are the numbers of /dev/zero, /dev/full and /dev/urandom, so these
  // mounts agree with their links. /home has the anonymous 0:33, and its label can be found
  // through its source /dev/null. No link leads to /dev/tty, so the second twin keeps its mount
  // point as its name.
  const std::string table = kRoot + Mount(30, "1:5", "/media/u/FOTO", "vfat", "/dev/zero") +
                            Mount(31, "1:7", "/media/u/disk", "exfat", "/dev/full") +
                            Mount(32, "0:33", "/home", "btrfs", "/dev/null") +
                            Mount(33, "1:9", "/mnt/twin-a", "ext4", "/dev/urandom") +
                            Mount(34, "1:10", "/mnt/twin-b", "ext4", "/dev/tty");
  const Lines named = {"C fixed c: /",          "D fixed d: [Фото]", "E fixed e: [My Disk\\X\uFFFD]",
                       "F fixed f: [Café]",     "G fixed g: [Twin]", "H fixed h: /mnt/twin-b"};
  // Each listing opens a new engine over the same table, so the second cannot profit from labels
  // the first one found.
  EXPECT_EQ(Listing(*f.Open(table, "/nonexistent", byLabel)), named);
  EXPECT_EQ(Listing(*f.Open(table, "/nonexistent", dir.path() + "/none")),
            (Lines{"C fixed c: /", "D fixed d: /media/u/FOTO", "E fixed e: /media/u/disk", "F fixed f: /home",
                   "G fixed g: /mnt/twin-a", "H fixed h: /mnt/twin-b"}))
      << "without udev's links, the mount points";
}

TEST(LinuxDrives, AFilesystemKeepsItsLetterWhileMounted) {
  const std::string a = Mount(30, "8:17", "/mnt/a", "ext4", "/dev/sdb1");
  const std::string b = Mount(31, "8:33", "/mnt/b", "ext4", "/dev/sdc1");
  const std::string bBound = Mount(32, "8:33", "/mnt/b2", "ext4", "/dev/sdc1", "/sub");
  const std::string n = Mount(33, "8:49", "/mnt/n", "xfs", "/dev/sdd1");
  const std::string overN = Mount(34, "0:50", "/mnt/n", "nfs", "srv:/x");
  const std::string newRoot = Mount(35, "8:65", "/", "ext4", "/dev/sde1");
  struct Step {
    std::string table;
    Lines names;
  };
  // The steps build on each other, since the letters given in one are remembered in the next. B is
  // known by its device 8:33: it keeps E when its mount point moves from /mnt/b to /mnt/b2. In the
  // last step the share is gone and D is free, while the second mount on / covers the first and
  // still gets C.
  const Step steps[] = {
      {kRoot + a + b, {"c: /", "d: /mnt/a", "e: /mnt/b"}},
      {kRoot + b, {"c: /", "e: /mnt/b"}},                        // A's letter is free, B keeps E
      {kRoot + b + n, {"c: /", "d: /mnt/n", "e: /mnt/b"}},       // a newcomer takes the lowest free letter
      {kRoot + b + n + a, {"c: /", "d: /mnt/n", "e: /mnt/b", "f: /mnt/a"}},
      {kRoot + n + bBound + a, {"c: /", "d: /mnt/n", "e: /mnt/b2", "f: /mnt/a"}},  // B still mounted elsewhere
      {kRoot + bBound + a + n + overN, {"c: /", "d: srv:/x", "e: /mnt/b2", "f: /mnt/a"}},  // N hidden, the share takes D
      {kRoot + bBound + a + newRoot, {"c: /", "e: /mnt/b2", "f: /mnt/a"}},
  };
  Fixture f;
  const auto drives = f.Open(steps[0].table);
  for (const Step& step : steps) {
    f.Remount(step.table);
    drives->StartPass();
    Lines names;
    for (const TDriveItem& item : drives->Drives()) names.push_back(item.Name);
    EXPECT_EQ(names, step.names) << step.table;
  }
  // The share over /mnt/n took D: a network drive now, where an xfs one was.
  f.Remount(kRoot + bBound + a + n + overN);
  drives->StartPass();
  // Index 1 is D: the list is in letter order, and C and D are both taken here.
  EXPECT_EQ(drives->Drives()[1].Type, TDriveType::dtNetwork);

  // The drive view asks for the list again only when the generation moved.
  const unsigned generation = drives->Generation();
  drives->StartPass();
  EXPECT_EQ(drives->Generation(), generation) << "nothing was mounted";
  f.Remount(kRoot + a);
  drives->StartPass();
  EXPECT_NE(drives->Generation(), generation);
}

TEST(LinuxDrives, AMountTableThatCannotBeReadMovesNoLetter) {
  const std::string a = Mount(30, "8:17", "/mnt/a", "ext4", "/dev/sdb1");
  const std::string b = Mount(31, "8:33", "/mnt/b", "ext4", "/dev/sdc1");
  Fixture f;
  const auto drives = f.Open(kRoot + a + b);
  // Leaves a gap at D on purpose. If letters were given afresh after the failed read, B would move
  // from E to D and the test would notice.
  f.Remount(kRoot + b);
  const Lines lettered = {"C fixed c: /", "E fixed e: /mnt/b"};
  EXPECT_EQ(Listing(*drives), lettered);

  f.Remount("");  // the read after this change fails
  EXPECT_EQ(Listing(*drives), lettered);
  // The text is set without the change note, so the new table can be seen only if the failed read
  // is still owed. A returns and takes D, the lowest free letter.
  f.table->text = kRoot + b + a;  // no new change note: the table is read again all the same
  const Lines again = {"C fixed c: /", "D fixed d: /mnt/a", "E fixed e: /mnt/b"};
  EXPECT_EQ(Listing(*drives), again);
  // After a good read the debt is paid: another pass without a change must not read again.
  const int reads = f.table->reads;
  EXPECT_EQ(Listing(*drives), again);
  EXPECT_EQ(f.table->reads, reads) << "read once it has been read";
}

TEST(LinuxDrives, NothingPastZ) {
  std::string table = kRoot;
  // Twenty-four mounts and the root make 25 filesystems for the 24 letters C to Z. /m/0 gets D and
  // /m/22 gets Z, which leaves /m/23 without one.
  for (int i = 0; i < 24; ++i) table += Mount(100 + i, "8:" + std::to_string(16 * (i + 1)), "/m/" + std::to_string(i), "ext4", "/dev/sd" + std::to_string(i));
  Fixture f;
  const auto drives = f.Open(table);
  Lines names = Listing(*drives);
  ASSERT_EQ(names.size(), 24u);
  EXPECT_EQ(names.back(), "Z fixed z: /m/22");

  // /m/23 waits for a letter; it gets the first one freed.
  const std::string m5 = Mount(105, "8:96", "/m/5", "ext4", "/dev/sd5");
  f.Remount(table.erase(table.find(m5), m5.size()));
  names = Listing(*drives);
  ASSERT_EQ(names.size(), 24u);
  // Index 6 counts from C, so it is I, the letter /m/5 had. The others do not move up.
  EXPECT_EQ(names[6], "I fixed i: /m/23");
}

TEST(LinuxDrives, TellsTheKindOfEachDrive) {
  TempDir sys;
  namespace fs = std::filesystem;
  // A whole disk, as sysfs shows it: a directory with a `removable` file holding 0 or 1.
  const auto disk = [&](const std::string& dir, const char* removable) {
    fs::create_directories(sys.path() + "/devices/" + dir);
    std::ofstream(sys.path() + "/devices/" + dir + "/removable") << removable << "\n";
  };
  // A partition is a directory inside its disk's. It has no `removable` file of its own, so the
  // answer has to come from the directory above.
  const auto partition = [&](const std::string& dir) {
    fs::create_directories(sys.path() + "/devices/" + dir);
    std::ofstream(sys.path() + "/devices/" + dir + "/partition") << "1\n";
  };
  // The way from a device number to its directory: dev/block/8:17 is a relative link into
  // devices/, as in the real sysfs.
  const auto link = [&](const std::string& device, const std::string& dir) {
    fs::create_directories(sys.path() + "/dev/block");
    fs::create_symlink("../../devices/" + dir, sys.path() + "/dev/block/" + device);
  };
  disk("pci/sda", "0");
  partition("pci/sda/sda1");
  link("8:1", "pci/sda/sda1");
  disk("usb/sdb", "1");
  partition("usb/sdb/sdb1");
  link("8:17", "usb/sdb/sdb1");
  disk("usb/sdc", "1");  // a stick with no partition table
  link("8:32", "usb/sdc");

  Fixture f;
  // No links exist for 11:0, 252:1 and 7:0, so the cdrom and ram kinds have to come from the mount
  // lines themselves. An iso9660 image on a loop device counts as a cdrom too.
  const auto drives = f.Open(Mount(21, "8:1", "/", "ext4", "/dev/sda1") +
                                 Mount(22, "8:17", "/media/stick", "vfat", "/dev/sdb1") +
                                 Mount(23, "8:32", "/media/whole", "exfat", "/dev/sdc") +
                                 Mount(24, "0:40", "/mnt/nfs", "nfs", "srv:/x") +
                                 Mount(25, "11:0", "/media/dvd", "udf", "/dev/sr0") +
                                 Mount(26, "252:1", "/var/log", "ext4", "/dev/zram1") +
                                 Mount(27, "7:0", "/mnt/iso", "iso9660", "/dev/loop0") +
                                 Mount(28, "0:41", "/mnt/ssh", "fuse.sshfs", "me@host:/"),
                             sys.path());
  EXPECT_EQ(Listing(*drives), (Lines{
                                  "C fixed c: /",
                                  "D removable d: /media/stick",
                                  "E removable e: /media/whole",
                                  "F network f: srv:/x",
                                  "G cdrom g: /media/dvd",
                                  "H ram h: /var/log",
                                  "I cdrom i: /mnt/iso",
                                  "J network j: me@host:/",
                              }));
}

// What the warnings ask of a drive beside its figures: where it is mounted, whether it is read-only
// (by the mount's options, the filesystem's, or statvfs's flag, which follows a remount), a disc by
// its filesystem type, or a network share.
TEST(LinuxDrives, TellsWhereEachDriveIsAndWhetherItCanFill) {
  Fixture f;
  // Like Mount, but with the mount's own options and the filesystem's options open to choice,
  // because either can make a drive read-only.
  const auto line = [](int id, const std::string& device, const std::string& point, const std::string& options,
                       const std::string& fsType, const std::string& super) {
    return std::to_string(id) + " 1 " + device + " / " + point + " " + options + " shared:1 - " + fsType +
           " /dev/x" + std::to_string(id) + " " + super + "\n";
  };
  // The row with errors=remount-ro guards against finding "ro" inside a longer option: it has to
  // stand as an option of its own. REMOUNTED is rw in both lists and read-only by the statvfs flag
  // alone.
  const struct {
    const char* point;
    const char* options;
    const char* fsType;
    const char* super;
    bool statvfsReadOnly;
    const char* told;  // "place readOnly optical network"
  } cases[] = {
      {"/", "rw,relatime", "ext4", "rw", false, "/ - - -"},
      {"/recovery", "ro,relatime", "ext4", "rw", false, "/recovery ro - -"},
      {"/media/u/CARD", "rw,nosuid", "vfat", "ro,fmask=0022", false, "/media/u/CARD ro - -"},
      {"/media/u/REMOUNTED", "rw", "ext4", "rw", true, "/media/u/REMOUNTED ro - -"},
      {"/media/u/rooted", "rw,errors=remount-ro", "ext4", "rw,errors=remount-ro", false, "/media/u/rooted - - -"},
      {"/media/u/DVD", "ro,nosuid", "udf", "ro", false, "/media/u/DVD ro optical -"},
      {"/mnt/iso", "rw", "iso9660", "rw", false, "/mnt/iso - optical -"},
      {"/mnt/nfs", "rw", "nfs4", "rw", false, "/mnt/nfs - - network"},
      {"/media/u/R&D <b>", "rw", "exfat", "rw", false, "/media/u/R&D <b> - - -"},
  };
  std::string table;
  int id = 21;
  for (const auto& c : cases) {
    std::string point = c.point;
    // Writes blanks as the mount table does. The loop ends because the replacement has no blank in
    // it.
    for (std::size_t at; (at = point.find(' ')) != std::string::npos;) point.replace(at, 1, "\\040");
    table += line(id, "8:" + std::to_string(id), point, c.options, c.fsType, c.super);
    ++id;
    // Keyed by the plain point, not the escaped one, as statvfs has to be called with the real
    // path.
    f.statvfs.figures[c.point] = {1, 1, 2, 4096};
    if (c.statvfsReadOnly) f.statvfs.readOnly.insert(c.point);
  }
  const auto drives = f.Open(table);
  // A full pass is needed before the identities are read, since the statvfs flag arrives with a
  // drive's answer.
  RunSurveyPass(*drives, *std::make_unique<SurveyRecorder>());
  DriveNumber d = kFirstDrive;
  for (const auto& c : cases) {
    // The rows are in table order and each has a device of its own, so the letters run in step
    // with them from the first drive on.
    const DriveIdentity id = drives->Identify(d++);
    EXPECT_EQ(std::string(id.place) + (id.readOnly ? " ro" : " -") + (id.optical ? " optical" : " -") +
                  (id.network ? " network" : " -"),
              c.told);
  }
}

TEST(LinuxDrives, LooksUpNoSourceOutsideDev) {
  // A FUSE filesystem may name its source by a directory, which can lie on a dead server: the kind
  // is not looked up through it, though here it is a node of a removable disk.
  TempDir dir;
  namespace fs = std::filesystem;
  fs::create_directories(dir.path() + "/devices/usb/sdc");
  std::ofstream(dir.path() + "/devices/usb/sdc/removable") << "1\n";
  fs::create_directories(dir.path() + "/dev/block");
  fs::create_symlink("../../devices/usb/sdc", dir.path() + "/dev/block/8:32");
  const std::string node = dir.path() + "/node";
  // Making a block device node takes privileges that a test run may not have, hence the skip.
  if (::mknod(node.c_str(), S_IFBLK | 0600, makedev(8, 32)) != 0) GTEST_SKIP() << "cannot make a device node";

  Fixture f;
  const auto drives = f.Open(kRoot + Mount(22, "0:50", "/mnt/plain", "fuse.gocryptfs", node), dir.path());
  // Fixed is the proof: a lookup of the node would have led through 8:32 to the `removable` file
  // that says 1.
  EXPECT_EQ(Listing(*drives), (Lines{"C fixed c: /", "D fixed d: /mnt/plain"}));
}

TEST(LinuxDrives, FiguresComeFromAvailableAndAllBlocks) {
  Fixture f;
  // Free is 10 x 4096 = 40960 and total 30 x 4096 = 122880. The 20 blocks include those kept back
  // for root, and they must not show up in the free figure.
  f.statvfs.figures["/"] = {10, 20, 30, 4096};
  // 2^40 blocks of 2^20 bytes are 2^60 bytes, which still fits. The next line comes to 2^70 and
  // 2^72, and both figures must stop at the largest int64 instead of wrapping round.
  f.statvfs.figures["/big"] = {std::uint64_t(1) << 40, 0, std::uint64_t(1) << 41, 1 << 20};
  f.statvfs.figures["/huge"] = {std::uint64_t(1) << 50, 0, std::uint64_t(1) << 52, 1 << 20};  // past 64 bits
  const auto drives = f.Open(kRoot + Mount(22, "8:17", "/big", "ext4", "/dev/sdb1") +
                             Mount(23, "8:33", "/huge", "xfs", "/dev/sdc1") + Mount(24, "8:49", "/gone", "ext4", "/dev/sdd1"));
  struct Case {
    DriveNumber drive;
    std::int64_t freeBytes;
    std::int64_t totalBytes;
  };
  // Drive numbers count from A = 1, so 3 is C and 4 is D.
  const Case cases[] = {
      {3, 10 * 4096, 30 * 4096},
      {4, std::int64_t(1) << 60, std::int64_t(1) << 61},
      {5, std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max()},
      {6, -1, -1},  // statvfs fails
      {7, -1, -1},  // no filesystem has G
  };
  drives->StartPass();
  for (const Case& c : cases) {
    EXPECT_EQ(drives->DriveFreeBytes(c.drive), c.freeBytes) << c.drive;
    EXPECT_EQ(drives->DriveTotalBytes(c.drive), c.totalBytes) << c.drive;
  }
  // One statvfs answers both queries of a pass, in either order; the next pass asks afresh.
  EXPECT_EQ(f.statvfs.calls["/"], 1);
  // The second pass asks for the total first, to show that either figure can be the one that
  // fetches the answer.
  drives->StartPass();
  EXPECT_EQ(drives->DriveTotalBytes(3), 30 * 4096);
  EXPECT_EQ(drives->DriveFreeBytes(3), 10 * 4096);
  EXPECT_EQ(f.statvfs.calls["/"], 2);
}

TEST(LinuxDrives, APassPollsOnceAndAsksEachDriveOnce) {
  Fixture f;
  f.statvfs.figures["/"] = {10, 20, 30, 1 << 20};
  f.statvfs.figures["/mnt/a"] = {1, 2, 3, 1 << 20};
  const auto drives = f.Open(kRoot + Mount(30, "8:17", "/mnt/a", "ext4", "/dev/sdb1"));
  const auto pass = [&] {
    // A new recorder for each pass, so the lines returned belong to that pass alone.
    SurveyRecorder recorder;
    RunSurveyPass(*drives, recorder);
    return recorder.Lines();
  };
  // The count starts here because opening the engine may have polled already. The reads below are
  // counted from the start, so their 1 includes the first reading.
  const int polls = f.table->polls;
  for (int i = 0; i < 3; ++i) pass();
  EXPECT_EQ(f.table->polls - polls, 3);
  EXPECT_EQ(f.table->reads, 1);
  // Comparing the whole map also proves that no other path was asked.
  EXPECT_EQ(f.statvfs.calls, (std::map<std::string, int>{{"/", 3}, {"/mnt/a", 3}}));

  // A change is seen by the very next pass, and read once.
  f.statvfs.figures["/mnt/b"] = {5, 5, 7, 1 << 20};
  // /mnt/a goes and /mnt/b comes in the same change, so D now belongs to /mnt/b and its figures of
  // 5 and 7 blocks of 1 MiB must appear under number 4.
  f.Remount(kRoot + Mount(31, "8:33", "/mnt/b", "ext4", "/dev/sdc1"));
  const Lines lines = pass();
  EXPECT_EQ(f.table->reads, 2);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Free4.Caption=5 MB"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Size4.Caption=7 MB"), lines.end());
  pass();
  EXPECT_EQ(f.table->reads, 2);
}

TEST(LinuxDrives, CurrentDriveHoldsTheWorkingDirectory) {
  TempDir dir;
  const std::string saved = std::filesystem::current_path();
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  struct Case {
    std::string table;
    char drive;
  };
  // The longest mount point above the directory decides. A tmpfs there has no letter, so the
  // answer is 0 and does not fall back to C. The second btrfs mount gives D, the letter its
  // filesystem got through /srv. The "-other" path shares the directory's first characters without
  // being above it, so C stays.
  const Case cases[] = {
      {kRoot, 'C'},
      {kRoot + Mount(30, "8:17", dir.path(), "ext4", "/dev/sdb1"), 'D'},
      {kRoot + Mount(30, "0:30", dir.path(), "tmpfs", "tmpfs"), 0},
      {kRoot + Mount(30, "0:31", "/srv", "btrfs", "/dev/sdb1", "/@srv") + Mount(31, "0:31", dir.path(), "btrfs", "/dev/sdb1", "/@tmp"), 'D'},
      {kRoot + Mount(30, "8:17", dir.path() + "-other", "ext4", "/dev/sdb1"), 'C'},
  };
  Fixture f;
  const auto drives = f.Open(kRoot);
  for (const Case& c : cases) {
    f.Remount(c.table);
    drives->StartPass();
    EXPECT_EQ(drives->CurrentDrive(), c.drive) << c.table;
  }
  // Back to where the process was, as the working directory is shared by all tests and this one's
  // folder goes away.
  ASSERT_EQ(::chdir(saved.c_str()), 0);
}

// A statvfs that blocks on one path until the test opens the gate.
struct Gate {
  std::mutex lock;
  std::condition_variable opened;
  bool open = false;
  // Atomic because the worker's thread counts while the test reads. It is raised before the wait,
  // so a call that is being held has already been counted.
  std::atomic<int> calls{0};

  void Open() {
    // The flag is set under the lock that the waiter holds while it checks, so the wake-up cannot
    // fall between its check and its sleep.
    std::lock_guard<std::mutex> hold(lock);
    open = true;
    opened.notify_all();
  }
  static StatvfsFunction BlockingOn(std::shared_ptr<Gate> gate, std::string blocked) {
    // Shares ownership of the gate, since a held call may still be waiting when the test function
    // has returned.
    return [gate, blocked](const char* path, struct statvfs* out) {
      if (path == blocked) {
        ++gate->calls;
        std::unique_lock<std::mutex> hold(gate->lock);
        // After 5 seconds the call goes on and answers as usual. That is well past the engine's
        // deadline, so a held query still fails its pass.
        gate->opened.wait_for(hold, std::chrono::seconds(5), [&] { return gate->open; });  // no test hangs for good
      }
      *out = {};
      out->f_bavail = 2;
      out->f_blocks = 3;
      out->f_frsize = 1 << 20;
      return 0;
    };
  }
};

// With no state given, D is an NFS mount at /mnt/nas, the path that blocks by default. A caller
// with its own state has to fill in the text first, and `blocked` must be the exact path that will
// be asked.
std::unique_ptr<DriveEngine> OpenWithGate(const std::shared_ptr<Gate>& gate, const std::string& blocked = "/mnt/nas",
                                          std::shared_ptr<FakeMountTable::State> state = nullptr) {
  LinuxDrivesOptions options;
  if (!state) {
    state = std::make_shared<FakeMountTable::State>();
    state->text = kRoot + Mount(30, "0:40", "/mnt/nas", "nfs4", "nas:/export");
  }
  options.mountTable = std::make_unique<FakeMountTable>(state);
  options.statvfs = Gate::BlockingOn(gate, blocked);
  return std::make_unique<DriveEngine>(std::make_unique<LinuxDrives>(std::move(options)));
}

TEST(LinuxDrives, AStatvfsThatHangsFailsThePassAndIsNotAskedAgain) {
  const auto gate = std::make_shared<Gate>();
  const int threads = BaselineThreadCount();
  auto drives = OpenWithGate(gate);
  const auto pass = [&] {
    SurveyRecorder recorder;
    RunSurveyPass(*drives, recorder);
    return recorder.Lines();
  };

  // Only the first pass sends a query to the share. The later ones find it still out and fail the
  // drive at once, which is why the gate counts one call after three passes.
  for (int i = 0; i < 3; ++i) {
    const Lines lines = pass();
    EXPECT_TRUE(Has(lines, "Drive3.Visible=true")) << "the root answers meanwhile";
    EXPECT_FALSE(Has(lines, "Drive4.Visible=true"));
  }
  EXPECT_EQ(gate->calls, 1);
  EXPECT_EQ(ThreadCount(), threads + 1) << "one worker, which every pass reuses";

  gate->Open();
  Lines lines;
  // Each round runs a full pass and keeps its lines, so the checks below look at the pass that
  // succeeded.
  EXPECT_TRUE(WaitFor([&] { return Has(lines = pass(), "Drive4.Visible=true"); }));
  EXPECT_TRUE(Has(lines, "Free4.Caption=2 MB"));
  EXPECT_TRUE(Has(lines, "Size4.Caption=3 MB"));
  // The held call and one new one: the drive was asked again only after the first query had
  // returned.
  EXPECT_EQ(gate->calls, 2);
  EXPECT_EQ(ThreadCount(), threads + 1);
  drives.reset();
  EXPECT_TRUE(WaitFor([&] { return ThreadCount() == threads; }));
}

TEST(LinuxDrives, SlowServersAreAskedTogether) {
  // No statvfs answers until all twenty are out: one after another, the first would fail.
  auto state = std::make_shared<FakeMountTable::State>();
  state->text = kRoot;
  for (int i = 0; i < 20; ++i)
    state->text += Mount(40 + i, "0:" + std::to_string(60 + i), "/mnt/s" + std::to_string(i), "nfs4", "far:/" + std::to_string(i));
  // As many as there are network mounts. The root is not among them.
  const auto barrier = std::make_shared<Barrier>(20);
  LinuxDrivesOptions options;
  options.mountTable = std::make_unique<FakeMountTable>(state);
  options.statvfs = [barrier](const char* path, struct statvfs* out) {
    // The root is let through because it is asked inline: held here, it would keep the pass from
    // getting on.
    if (std::string_view(path) != "/" && !barrier->Pass()) return -1;
    *out = {};
    out->f_bavail = 2;
    out->f_blocks = 3;
    out->f_frsize = 1 << 20;
    return 0;
  };
  // A long deadline, so a slow machine that takes a while to start twenty workers does not fail
  // the test.
  DriveEngine drives(std::make_unique<LinuxDrives>(std::move(options)), std::chrono::seconds(60));
  SurveyRecorder recorder;
  RunSurveyPass(drives, recorder);
  // The twenty shares and the root.
  EXPECT_TRUE(Has(recorder.Lines(), "Label157.Caption=21 Drives"));
  EXPECT_EQ(barrier->Calls(), 20);
}

TEST(LinuxDrives, AMountMadeOnTheWayToADriveGetsItWatched) {
  const auto gate = std::make_shared<Gate>();
  // Open from the start, so the first figure of /net/usb comes without any wait. No other thread
  // knows the gate yet, so no lock is needed.
  gate->open = true;
  auto state = std::make_shared<FakeMountTable::State>();
  const std::string usb = Mount(30, "8:17", "/net/usb", "ext4", "/dev/sdb1");
  state->text = kRoot + usb;
  const auto drives = OpenWithGate(gate, "/net/usb", state);
  const auto freeBytes = [&] {
    drives->StartPass();
    return drives->DriveFreeBytes(4);
  };
  EXPECT_EQ(freeBytes(), 2 << 20);

  {
    std::lock_guard<std::mutex> hold(gate->lock);
    // Closed again under the lock, now that calls can come from other threads.
    gate->open = false;
  }
  // /net/usb is still the same ext4 on 8:17, but the way to it now leads through an NFS mount. It
  // has to move from being asked inline to being asked by a worker.
  state->text = kRoot + usb + Mount(31, "0:40", "/net", "nfs4", "nas:/export");
  state->changed = true;
  // An inline call would have waited 5 seconds at the gate and then returned 2 MiB. The -1
  // therefore shows both the worker and the deadline at work.
  EXPECT_EQ(freeBytes(), -1) << "asked inline, it would have waited for the gate";
  gate->Open();
  EXPECT_TRUE(WaitFor([&] { return freeBytes() == 2 << 20; }));
}

TEST(LinuxDrives, APassReadsTheTableOnceAndItsDriveViewShowsThatReading) {
  Fixture f;
  f.statvfs.figures["/"] = {10, 20, 30, 1 << 20};
  f.statvfs.figures["/mnt/a"] = {1, 2, 3, 1 << 20};
  f.statvfs.figures["/mnt/b"] = {4, 5, 6, 1 << 20};
  const auto drives = f.Open(kRoot + Mount(30, "8:17", "/mnt/a", "ext4", "/dev/sdb1"));
  drives->StartPass();
  EXPECT_EQ(drives->DriveFreeBytes(4), 1 << 20);
  // Mounted in the middle of the pass, as the survey selects D in the drive view.
  f.Remount(kRoot + Mount(31, "8:33", "/mnt/b", "ext4", "/dev/sdc1"));
  EXPECT_EQ(Lines{drives->Drives().at(1).Name}, Lines{"d: /mnt/a"});
  // 3 MiB belongs to /mnt/a. The new mount's figure would be 6 MiB, so the pass stays with the
  // filesystem it began with.
  EXPECT_EQ(drives->DriveTotalBytes(4), 3 << 20);
  // The working directory is whatever the test was started in, so either answer will do. What
  // counts is that asking does not read the table again.
  EXPECT_EQ(drives->CurrentDrive() == 0 || drives->CurrentDrive() == 'C', true);
  EXPECT_EQ(f.table->reads, 1);
  EXPECT_EQ(Listing(*drives), (Lines{"C fixed c: /", "D fixed d: /mnt/b"})) << "the next pass reads it";
  EXPECT_EQ(f.table->reads, 2);
}

TEST(LinuxDrives, WithNoEntryForTheRootCIsTheFilesystemThatHoldsIt) {
  // As in a chroot: the table holds only mounts outside it, and perhaps one inside.
  Fixture f;
  f.statvfs.figures["/"] = {10, 20, 30, 1 << 20};
  const auto drives = f.Open(Mount(30, "8:17", "/srv/chroot/data", "ext4", "/dev/sdb1") +
                             Mount(31, "0:22", "/proc", "proc", "proc"));
  // C is there although no line names the root, and the one real mount gets D instead of moving
  // into C's place.
  EXPECT_EQ(Listing(*drives), (Lines{"C fixed c: /", "D fixed d: /srv/chroot/data"}));
  // The figures for C come from statvfs on "/", which needs no entry in the table.
  EXPECT_EQ(drives->DriveFreeBytes(3), 10 << 20);
  EXPECT_EQ(drives->DriveTotalBytes(3), 30 << 20);
}

// The worker processes of mounts that may block, over directories of this machine (an NFS mount by
// the table, a plain directory in fact): no root needed.
TEST(StatvfsChild, AnswersAsStatvfsDoesAndHoldsOnlyItsSocket) {
  TempDir dir;
  int pipe[2];
  // The read end reports its end only when all copies of the write end are closed. With the test's
  // own copy closed below, a worker that had kept its inherited one would make the poll run out
  // its 10 seconds.
  ASSERT_EQ(::pipe(pipe), 0);  // inherited by every child: the worker must not keep it
  std::unique_ptr<StatvfsChild> worker = StatvfsChild::Open(dir.path());
  ASSERT_TRUE(worker);
  ::close(pipe[1]);
  pollfd p{pipe[0], POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 10000), 1);
  char c;
  EXPECT_EQ(::read(pipe[0], &c, 1), 0) << "the pipe has reached its end";
  ::close(pipe[0]);

  const std::string fds = "/proc/" + std::to_string(worker->Pid()) + "/fd";
  Lines open;
  for (const auto& entry : std::filesystem::directory_iterator(fds)) open.push_back(entry.path().filename());
  // Descriptor 0 is the socket over which the worker and the program talk. Any other one would be
  // something inherited.
  EXPECT_EQ(open, Lines{"0"});
  EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(worker->Pid()) + "/cwd"), "/")
      << "a worker stuck on a dead server would pin the program's working directory";

  struct statvfs s {};
  ASSERT_EQ(::statvfs(dir.path().c_str(), &s), 0);
  for (int i = 0; i < 3; ++i) {
    // Must hold in each round: a worker whose answer has been taken is free for the next query.
    EXPECT_FALSE(worker->Busy());
    ASSERT_TRUE(worker->Start());
    const std::optional<DriveAnswer> answer = worker->Wait(DriveWorker::Clock::now() + std::chrono::seconds(10));
    ASSERT_TRUE(answer);
    // The totals are compared and not the free bytes, which other programs can change between the
    // two calls.
    EXPECT_EQ(answer->figures.totalBytes, FiguresOf(s).totalBytes);
  }

  // Its process ends with the worker.
  const int pid = worker->Pid();
  worker.reset();
  EXPECT_TRUE(WaitFor([&] {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidField, name, state;
    // Done when the stat file is gone or the state is Z, an ended process that its parent has not
    // yet collected.
    return !(stat >> pidField >> name >> state) || state == "Z";
  }));
}

TEST(StatvfsChild, AWorkerWhoseProcessWasKilledSaysSo) {
  TempDir dir;
  std::unique_ptr<StatvfsChild> worker = StatvfsChild::Open(dir.path());
  ASSERT_TRUE(worker);
  ASSERT_EQ(::kill(worker->Pid(), SIGKILL), 0);
  // A signal takes effect a little later, so the test waits for it. Signal 0 still finds an ended
  // process that has not been collected, hence the second sign: its descriptor 0 is gone.
  EXPECT_TRUE(WaitFor([&] { return ::kill(worker->Pid(), 0) != 0 || ::access(("/proc/" + std::to_string(worker->Pid()) + "/fd/0").c_str(), F_OK) != 0; }));
  EXPECT_FALSE(worker->Start()) << "the engine then makes a new worker";
}

TEST(StatvfsChild, TheRealDrivesAskMountsThatMayBlockThroughWorkers) {
  TempDir dir;
  auto state = std::make_shared<FakeMountTable::State>();
  state->text = kRoot + Mount(30, "0:40", dir.path(), "nfs4", "nas:/export");
  // No statvfs function is given, so the drives take their own way of asking, and the nfs4 in the
  // table is enough to have this plain directory asked through a worker.
  LinuxDrivesOptions options;
  options.mountTable = std::make_unique<FakeMountTable>(state);
  DriveEngine drives(std::make_unique<LinuxDrives>(std::move(options)), std::chrono::seconds(10));
  struct statvfs s {};
  ASSERT_EQ(::statvfs(dir.path().c_str(), &s), 0);
  // The second pass shows that the drive can be asked again after its first answer.
  for (int i = 0; i < 2; ++i) {
    drives.StartPass();
    EXPECT_EQ(drives.DriveTotalBytes(4), FiguresOf(s).totalBytes);
  }
}

}  // namespace
