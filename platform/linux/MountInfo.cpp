/*
 * Turns mountinfo text into MountEntry records and sorts filesystems into kinds by their type and
 * source. ParseMountInfo cuts the text into lines and ParseLine fills an entry from each,
 * splitting the fields before decoding them. The predicates keep no state and look type names up
 * in the tables below. They tell which mounts deserve a drive, which of them share one filesystem,
 * and whether asking one for its space may hang.
 */
#include "platform/linux/MountInfo.h"

#include <algorithm>
#include <charconv>

namespace {

// Never drives, whatever they are mounted from: kernel interfaces, memory filesystems, union
// layers, and the images that snaps, flatpaks and AppImages run from.
constexpr std::string_view kPseudo[] = {
    "proc", "sysfs", "cgroup", "cgroup2", "devpts", "devtmpfs", "tmpfs", "ramfs", "overlay", "aufs",
    "squashfs", "erofs", "cramfs", "autofs", "mqueue", "hugetlbfs", "debugfs", "tracefs", "securityfs",
    "pstore", "bpf", "configfs", "fusectl", "binfmt_misc", "efivarfs", "rpc_pipefs", "nfsd", "nsfs",
    "selinuxfs", "fuse.gvfsd-fuse", "fuse.portal", "fuse.xdg-document-portal", "fuse.lxcfs",
    "fuse.snapfuse", "fuse.squashfuse", "fuse.squashfuse_ll", "fuse.kio-fuse", "fuse.appimagelauncherfs",
};

// Drives whatever their source reads like, as is every other FUSE filesystem. Other types count
// when they are mounted from a /dev node.
constexpr std::string_view kDrive[] = {
    "ext2", "ext3", "ext4", "xfs", "btrfs", "f2fs", "zfs", "vfat", "msdos", "exfat", "ntfs", "ntfs3",
    "fuseblk", "iso9660", "udf", "hfs", "hfsplus", "jfs", "reiserfs", "bcachefs", "nilfs2", "fuse",
};

// Sources here are often names like server:/share, which the /dev test in IsDriveFilesystem would
// refuse, so the type alone decides.
constexpr std::string_view kNetwork[] = {
    "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph", "glusterfs", "davfs", "9p", "virtiofs",
    "fuse.sshfs", "fuse.rclone", "fuse.s3fs", "fuse.gcsfuse", "fuse.glusterfs", "fuse.ceph-fuse",
    "fuse.curlftpfs", "fuse.juicefs",
};

// These answer statfs from counters in memory, without waiting for the device.
constexpr std::string_view kMemoryCounted[] = {"ext2", "ext3", "ext4", "xfs", "btrfs", "f2fs"};

template <std::size_t N>
bool Contains(const std::string_view (&set)[N], std::string_view s) {
  return std::find(std::begin(set), std::end(set), s) != std::end(set);
}

// Calls on these are answered by a user-space daemon, which may be slow or stuck.
bool IsFuse(std::string_view fsType) {
  return fsType == "fuse" || fsType == "fuseblk" || fsType.starts_with("fuse.");
}

bool IsDevicePath(std::string_view source) { return source.starts_with("/dev/"); }

// A path walk through these may wait on a server or a daemon.
bool WalkMayBlock(std::string_view fsType) {
  return IsNetworkFilesystem(fsType) || IsFuse(fsType) || fsType == "autofs";
}

// The slash test keeps /mnt from passing as an ancestor of /mnt2. The root is a case apart because
// its own slash is already the last character compared. A directory is not its own ancestor.
bool IsProperAncestor(std::string_view dir, std::string_view path) {
  if (dir.size() >= path.size() || !path.starts_with(dir)) return false;
  return dir == "/" || path[dir.size()] == '/';
}

// tank/home/ann gives tank; a name without a slash is the pool itself, as substr then takes all of
// it.
std::string_view ZfsPool(std::string_view dataset) { return dataset.substr(0, dataset.find('/')); }

template <typename Int>
bool ParseNumber(std::string_view s, Int& out) {
  // The whole text must be digits of a number that fits: 12x stops early and is refused, as are an
  // empty field and an overflow.
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), out);
  return error == std::errc() && end == s.data() + s.size() && !s.empty();
}

// Compares whole options, so ro is not found in errors=remount-ro.
bool HasOption(std::string_view options, std::string_view option) {
  for (std::size_t start = 0; start <= options.size();) {
    const std::size_t comma = std::min(options.find(',', start), options.size());
    if (options.substr(start, comma - start) == option) return true;
    start = comma + 1;
  }
  return false;
}

bool ParseLine(std::string_view line, MountEntry& entry) {
  // Fields are separated by single blanks; an empty field (an empty source) stays a field.
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t blank = line.find(' ', start);
    // For the last field blank is npos, and substr cuts the length to what is left.
    fields.push_back(line.substr(start, blank - start));
    if (blank == std::string_view::npos) break;
    start = blank + 1;
  }
  // id parent major:minor root mount-point options [optional fields...] - type source [super options]
  const auto separator = std::find(fields.begin() + std::min<std::size_t>(6, fields.size()), fields.end(), "-");
  // The search began at the seventh field, so a separator found here also proves that fields 0 to
  // 5 exist. In "25 1 8:2 / / rw - ext4 /dev/sda2 rw" it is field 6, with four fields left
  // counting itself; type and source need at least three.
  if (fields.end() - separator < 3) return false;

  const std::string_view device = fields[2];
  const std::size_t colon = device.find(':');
  if (colon == std::string_view::npos) return false;
  if (!ParseNumber(fields[0], entry.id) || !ParseNumber(fields[1], entry.parentId) ||
      !ParseNumber(device.substr(0, colon), entry.devMajor) ||
      !ParseNumber(device.substr(colon + 1), entry.devMinor))
    return false;

  entry.root = DecodeMountField(fields[3]);
  entry.mountPoint = DecodeMountField(fields[4]);
  entry.fsType = DecodeMountField(separator[1]);
  entry.source = DecodeMountField(separator[2]);
  // A mount can be read-only by itself or because its whole filesystem is; the latter shows only
  // in the super options, which may be absent.
  entry.readOnly = HasOption(fields[5], "ro") || (fields.end() - separator > 3 && HasOption(separator[3], "ro"));
  return !entry.mountPoint.empty() && !entry.fsType.empty();
}

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

}  // namespace

std::string DecodeMountField(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    // \ooo above \377 would not fit a byte: not an escape.
    if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) && field[i + 1] <= '3' &&
        IsOctal(field[i + 2]) && IsOctal(field[i + 3])) {
      // \040 gives 0 * 64 + 4 * 8 + 0 = 32, a blank. The result is not scanned again, so \134040
      // becomes a backslash followed by 040.
      out.push_back(char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
      i += 3;
    } else {
      out.push_back(field[i]);
    }
  }
  return out;
}

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
  std::vector<MountEntry> entries;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Fresh for each line, since a line refused halfway may leave some members set. Entries keep
    // the order of the text, which decides the letters and which mount hides another.
    MountEntry entry;
    if (ParseLine(line, entry)) entries.push_back(std::move(entry));
  }
  return entries;
}

bool IsDriveFilesystem(const MountEntry& m) {
  // Must come first: fuse.portal would pass the fuse. test below, and a squashfs image on a loop
  // device the /dev test.
  if (Contains(kPseudo, m.fsType)) return false;
  return Contains(kDrive, m.fsType) || m.fsType.starts_with("fuse.") || IsNetworkFilesystem(m.fsType) ||
         IsDevicePath(m.source);
}

bool IsNetworkFilesystem(std::string_view fsType) { return Contains(kNetwork, fsType); }

bool IsOpticalFilesystem(std::string_view fsType) { return fsType == "iso9660" || fsType == "udf"; }

bool SameSource(const MountEntry& a, const MountEntry& b) {
  // Bind mounts share the device number. Btrfs subvolumes have numbers of their own but name the
  // same /dev node, and ZFS datasets have only their pool in common.
  if (a.devMajor == b.devMajor && a.devMinor == b.devMinor) return true;
  if (IsDevicePath(a.source) && a.source == b.source) return true;
  return a.fsType == "zfs" && b.fsType == "zfs" && ZfsPool(a.source) == ZfsPool(b.source);
}

bool StatfsMayBlock(const MountEntry& m, const std::vector<MountEntry>& table) {
  // Unknown types count as blocking, so a wrong guess costs a worker and not a frozen caller.
  if (!Contains(kMemoryCounted, m.fsType) || !IsDevicePath(m.source)) return true;
  return std::any_of(table.begin(), table.end(), [&](const MountEntry& other) {
    // Even a local disk is reached by walking its path: ext4 at /net/box/disk has to wait if
    // /net/box is an NFS mount that hangs.
    return WalkMayBlock(other.fsType) && IsProperAncestor(other.mountPoint, m.mountPoint);
  });
}
