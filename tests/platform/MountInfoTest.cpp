/*
 * Checks the reading of the mount table on hand-written text, so nothing is mounted and the real
 * table is not touched. ParseMountInfo turns text into entries, and DecodeMountField undoes the
 * escapes of a single field. Two judgements rest on those entries: IsDriveFilesystem needs one
 * entry alone, while StatfsMayBlock also takes the whole table, because a local filesystem may be
 * reachable only through a remote one.
 */
#include <gtest/gtest.h>

#include "platform/linux/MountInfo.h"

namespace {

TEST(MountInfo, ReadsEveryFieldAndDecodesEscapes) {
  // The lines carry one, two, no and no optional fields before the lone dash, so the dash has to
  // be searched for and not expected at a fixed place. The last line also lacks its mount options
  // and its line end, and still counts.
  const auto entries = ParseMountInfo(
      "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw,errors=continue\n"
      "41 21 8:33 /a\\134b /media/user/My\\040Disk\\011x\\012y rw shared:7 master:2 - exfat /dev/sd\\040c1 rw\n"
      "50 21 0:47 / /mnt/empty rw - tmpfs  rw\n"  // an empty source is a field too
      "51 21 0:48 / /mnt/nosuper rw - nfs srv:/x");
  ASSERT_EQ(entries.size(), 4u);

  EXPECT_EQ(entries[0].id, 36);
  EXPECT_EQ(entries[0].parentId, 35);
  EXPECT_EQ(entries[0].devMajor, 98u);
  EXPECT_EQ(entries[0].devMinor, 0u);
  EXPECT_EQ(entries[0].root, "/mnt1");
  EXPECT_EQ(entries[0].mountPoint, "/mnt2");
  EXPECT_EQ(entries[0].fsType, "ext3");
  EXPECT_EQ(entries[0].source, "/dev/root");

  // Octal 134 is 92, the backslash; 040 is a blank, 011 a tab and 012 a line feed. The text must
  // be cut into lines and fields before decoding, or the decoded blank and line feed would cut
  // this mount point apart.
  EXPECT_EQ(entries[1].root, "/a\\b");
  EXPECT_EQ(entries[1].mountPoint, "/media/user/My Disk\tx\ny");
  EXPECT_EQ(entries[1].fsType, "exfat");
  EXPECT_EQ(entries[1].source, "/dev/sd c1");

  EXPECT_EQ(entries[2].fsType, "tmpfs");
  EXPECT_EQ(entries[2].source, "");
  EXPECT_EQ(entries[3].source, "srv:/x");
}

TEST(MountInfo, SkipsLinesOfAnotherForm) {
  // Each line breaks one rule. 99999999999 does not fit a 32-bit id and must be refused, not
  // wrapped; the doubled blank makes an empty field and so shifts the ones after it.
  const char* bad[] = {
      "",
      "garbage",
      "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 ext3 /dev/root rw",  // no separator
      "36 35 98:0 /mnt1 /mnt2 rw - ext3",                              // no source
      "36 35 98:0 / - ext3 /dev/root rw",                              // separator among the fixed fields
      "x 35 98:0 / /m rw - ext3 /dev/root rw",
      "36 35 98-0 / /m rw - ext3 /dev/root rw",
      "36 35 98: / /m rw - ext3 /dev/root rw",
      "36 35 :0 / /m rw - ext3 /dev/root rw",
      "36 35 98:0 /  rw - ext3 /dev/root rw",  // empty mount point
      "36  35 98:0 / /m rw - ext3 /dev/root rw",
      "-1x 35 98:0 / /m rw - ext3 /dev/root rw",
      "99999999999 35 98:0 / /m rw - ext3 /dev/root rw",
  };
  for (const char* line : bad) EXPECT_TRUE(ParseMountInfo(line).empty()) << line;
  // A bad line costs only itself: the good one between the garbage and the empty line is still
  // read.
  EXPECT_EQ(ParseMountInfo("garbage\n1 0 8:1 / / rw - ext4 /dev/sda1 rw\n\n").size(), 1u);
}

TEST(MountInfo, DecodesOnlyThreeDigitOctalEscapes) {
  // What stays as written: octal 400 is 256, more than a byte holds; 8 is no octal digit; 04 is
  // one digit short.
  const std::pair<const char*, const char*> cases[] = {
      {"a\\040b", "a b"},    {"\\011", "\t"},     {"\\012", "\n"},        {"\\134", "\\"},
      {"\\134040", "\\040"},  // a decoded backslash starts no escape
      {"\\400", "\\400"},     {"\\18", "\\18"},    {"\\04", "\\04"},       {"end\\", "end\\"},
      {"\\\\", "\\\\"},       {"\\101\\102", "AB"}, {"", ""},
  };
  for (const auto& [field, decoded] : cases) EXPECT_EQ(DecodeMountField(field), decoded) << field;
}

TEST(MountInfo, KeepsBlockAndNetworkFilesystemsOnly) {
  struct Case {
    const char* fsType;
    const char* source;
    bool drive;
  };
  const Case cases[] = {
      {"ext4", "/dev/sda2", true},         {"xfs", "/dev/mapper/vg-root", true}, {"btrfs", "/dev/nvme0n1p2", true},
      {"vfat", "/dev/sda1", true},         {"ntfs3", "/dev/sdb1", true},         {"fuseblk", "/dev/sdb1", true},
      {"iso9660", "/dev/sr0", true},       {"zfs", "rpool/ROOT/debian", true},   {"nfs4", "nas:/export", true},
      {"cifs", "//server/share", true},    {"fuse.sshfs", "me@host:/", true},    {"fuse.rclone", "gdrive:", true},
      {"hfsplus", "/dev/sdc2", true},      // unknown to the lists, but on a block device
      {"proc", "proc", false},             {"sysfs", "sysfs", false},            {"tmpfs", "tmpfs", false},
      {"devtmpfs", "udev", false},         {"cgroup2", "cgroup2", false},        {"overlay", "overlay", false},
      {"squashfs", "/dev/loop3", false},   // a snap, though on a block device
      {"erofs", "/dev/loop4", false},      {"autofs", "systemd-1", false},       {"ramfs", "none", false},
      {"fuse.gvfsd-fuse", "gvfsd-fuse", false}, {"fuse.portal", "portal", false}, {"fuse.snapfuse", "snapfuse", false},
      {"binfmt_misc", "binfmt_misc", false},    {"mystery", "none", false},
  };
  for (const Case& c : cases) {
    // Only the type and the source are filled in, so the verdict can depend on nothing else in the
    // entry.
    MountEntry m;
    m.fsType = c.fsType;
    m.source = c.source;
    EXPECT_EQ(IsDriveFilesystem(m), c.drive) << c.fsType << " " << c.source;
  }
}

TEST(MountInfo, AsksInlineOnlyWhereStatfsCannotWait) {
  const auto table = ParseMountInfo(
      "1 0 8:2 / / rw - ext4 /dev/sda2 rw\n"
      "2 1 0:40 / /net rw - nfs4 nas:/export rw\n"
      "3 2 8:17 / /net/usb rw - ext4 /dev/sdb1 rw\n"  // reached through the NFS mount
      "4 1 8:33 / /data rw - xfs /dev/sdc1 rw\n"
      "5 1 8:1 / /boot/efi rw - vfat /dev/sda1 rw\n"
      "6 1 0:41 / /remote rw - fuse.sshfs me@host:/ rw\n"
      "7 1 0:42 / /netfoo rw - ext4 /dev/sdd1 rw\n");  // /net is no ancestor of /netfoo
  // In the order of the table. The vfat mount is true although its disk is local: Linux may have
  // to count the free clusters of a FAT volume before statfs can answer.
  const bool mayBlock[] = {false, true, true, false, true, true, false};
  ASSERT_EQ(table.size(), std::size(mayBlock));
  for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(StatfsMayBlock(table[i], table), mayBlock[i]) << table[i].mountPoint;
}

}  // namespace
