// A drive's trash on a real filesystem of the test's own (a tmpfs in a private mount namespace), laid
// out as a stick may come: honest, or crafted to lead the program out of its trash.
#include "platform/linux/Trash.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "MountHelpers.h"
#include "tests/support/RunCommand.h"
#include "tests/support/Units.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a stick (a tmpfs), a data home and an outside folder that must come through
// untouched. The stick is a filesystem apart from the other two, so a walk that strays through a
// link also leaves its filesystem.
class TrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test's body from running.
    if (const std::string why = EnterPrivateMountNamespace(); !why.empty()) GTEST_SKIP() << why;
    FStick = FDir.Subdir("stick");
    FOutside = FDir.Subdir("outside");
    ASSERT_EQ(::mount("quenlow-stick", FStick.c_str(), "tmpfs", 0, "size=256m"), 0);
    FPlaces = {FStick, FDir.path() + "/home/.local/share", ::getuid()};
    fs::create_directories(FPlaces.dataHome + "/Trash");
    FUid = std::to_string(::getuid());
  }
  // Runs after a skipped SetUp too, where the call merely fails. MNT_DETACH also takes along what
  // a test has mounted inside the stick and does not mind files still open.
  void TearDown() override { ::umount2(FStick.c_str(), MNT_DETACH); }

  // A file of `megabytes` whose blocks are really taken.
  static void File(const std::string& path, int megabytes = 0) {
    fs::create_directories(fs::path(path).parent_path());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    if (megabytes > 0) {
      // fallocate takes the blocks at once; a file that was only made longer would be sparse and
      // take next to nothing. A length of 0 is an error to it, hence the check.
      EXPECT_EQ(::fallocate(fd, 0, 0, megabytes * MB), 0);
    }
    ::close(fd);
  }
  // A trash folder with one entry trashed the desktop's way: files/NAME and info/NAME.trashinfo.
  static void Trashed(const std::string& folder, const std::string& name, int megabytes) {
    // File makes the files folder on the way, while info needs a call of its own because the
    // stream below creates no folders.
    File(folder + "/files/" + name, megabytes);
    fs::create_directories(folder + "/info");
    std::ofstream(folder + "/info/" + name + ".trashinfo") << "[Trash Info]\nPath=/x/" << name << "\n";
  }
  // What the outside folder holds, each file with its size.
  std::vector<std::string> OutsideListing() const {
    std::vector<std::string> out;
    // The iterator does not go into linked folders, and its order is unspecified, so the list must
    // be sorted before two of them can be compared.
    for (const auto& e : fs::recursive_directory_iterator(FOutside))
      out.push_back(e.path().string().substr(FOutside.size()) +
                    (e.is_regular_file() ? " " + std::to_string(e.file_size()) : ""));
    std::sort(out.begin(), out.end());
    return out;
  }
  // The names copy the layout of a trash folder, so that code following a link here would find
  // just the kind of entries it removes.
  void FillOutside() {
    File(FOutside + "/precious", 1);
    File(FOutside + "/files/also precious", 1);
    File(FOutside + "/info/x.trashinfo", 1);
    File(FOutside + "/deep/er/file", 1);
  }

  TempDir FDir;
  std::string FStick, FOutside, FUid;
  TrashPlaces FPlaces;
};

TEST_F(TrashTest, OnlyTheFoldersOfTheTrashLayoutAreTheDrivesTrash) {
  const struct {
    const char* name;
    std::function<void(const std::string& stick, const std::string& uid, const std::string& outside)> make;
    // UID stands for the number of the current user and is replaced before the comparison.
    std::vector<std::string> folders;  // under the stick
  } cases[] = {
      {"none", [](auto&, auto&, auto&) {}, {}},
      {".Trash-UID", [](auto& s, auto& u, auto&) { fs::create_directory(s + "/.Trash-" + u); }, {"/.Trash-UID"}},
      {".Trash-UID a link",
       [](auto& s, auto& u, auto& o) { fs::create_directory_symlink(o, s + "/.Trash-" + u); },
       {}},
      {".Trash-UID of another user",
       [](auto& s, auto& u, auto&) {
         fs::create_directory(s + "/.Trash-" + u);
         ASSERT_EQ(::chown((s + "/.Trash-" + u).c_str(), ::getuid() + 4242, ::getgid()), 0);
       },
       {}},
      {".Trash-UID a file", [](auto& s, auto& u, auto&) { std::ofstream(s + "/.Trash-" + u) << "x"; }, {}},
      {".Trash sticky",
       [](auto& s, auto& u, auto&) {
         fs::create_directories(s + "/.Trash/" + u);
         // Mode 1777: open to all, with the sticky bit that the shared folder needs to be
         // accepted. The case after this one differs in that bit alone.
         fs::permissions(s + "/.Trash", fs::perms::all | fs::perms::sticky_bit);
       },
       {"/.Trash/UID"}},
      {".Trash not sticky", [](auto& s, auto& u, auto&) { fs::create_directories(s + "/.Trash/" + u); }, {}},
      {".Trash a link to a sticky folder",
       [](auto& s, auto& u, auto& o) {
         fs::create_directories(o + "/" + u);
         // The target is given everything a good shared folder has, so that being a link is the
         // one reason left to refuse it.
         fs::permissions(o, fs::perms::all | fs::perms::sticky_bit);
         fs::create_directory_symlink(o, s + "/.Trash");
       },
       {}},
      {".Trash/UID a link",
       [](auto& s, auto& u, auto& o) {
         fs::create_directories(s + "/.Trash");
         fs::permissions(s + "/.Trash", fs::perms::all | fs::perms::sticky_bit);
         // Here the shared folder itself is in order and only its last step is a link, so both
         // levels have to be checked.
         fs::create_directory_symlink(o, s + "/.Trash/" + u);
       },
       {}},
      {"both",
       [](auto& s, auto& u, auto&) {
         fs::create_directories(s + "/.Trash/" + u);
         fs::permissions(s + "/.Trash", fs::perms::all | fs::perms::sticky_bit);
         // With both kinds present both count, the shared one first; the comparison below depends
         // on that order.
         fs::create_directory(s + "/.Trash-" + u);
       },
       {"/.Trash/UID", "/.Trash-UID"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from an empty stick and a new outside folder, since one case changes the
    // outside folder's mode. remove_all deletes a link itself and not what it leads to.
    for (const auto& e : fs::directory_iterator(FStick)) fs::remove_all(e.path());
    fs::remove_all(FOutside);
    fs::create_directory(FOutside);
    c.make(FStick, FUid, FOutside);
    std::vector<std::string> expected;
    // The loop takes a copy because replace changes the text in place: for user 1000, /.Trash-UID
    // becomes /.Trash-1000.
    for (std::string f : c.folders) expected.push_back(FStick + f.replace(f.find("UID"), 3, FUid));
    EXPECT_EQ(TrashFolders(FPlaces), expected);
  }
}

TEST_F(TrashTest, TheDataHomesFilesystemHasTheDataHomesTrashOnly) {
  TrashPlaces places = FPlaces;
  // Moves the data home onto the stick, so that both lie on one filesystem. The .Trash-UID folder
  // made below would count on any other drive and must not count here.
  places.dataHome = FStick + "/home/.local/share";
  fs::create_directories(places.dataHome + "/Trash");
  fs::create_directory(FStick + "/.Trash-" + FUid);
  EXPECT_EQ(TrashFolders(places), std::vector<std::string>{places.dataHome + "/Trash"});
  fs::remove(places.dataHome + "/Trash");
  fs::create_directory_symlink(FOutside, places.dataHome + "/Trash");
  // Nor does .Trash-UID, which is still there, step in for the refused link.
  EXPECT_EQ(TrashFolders(places), std::vector<std::string>{}) << "a link is not the trash";
}

TEST_F(TrashTest, ItsSizeIsWhatItsEntriesTakeAndTheWalkStopsAtItsDeadline) {
  const std::string trash = FStick + "/.Trash-" + FUid;
  // With no trash folder at all there is nothing to measure, and that is no error.
  EXPECT_FALSE(MeasureTrash(FPlaces, std::chrono::steady_clock::now() + std::chrono::seconds(1)).holdsFiles);
  Trashed(trash, "film.mkv", 60);
  Trashed(trash, "photos", 0);
  // Trashed made a plain file of this name; it gives way to a folder, while its info file stays.
  fs::remove(trash + "/files/photos");
  File(trash + "/files/photos/a.jpg", 25);
  File(trash + "/files/photos/b/c.jpg", 15);
  fs::create_symlink(FOutside, trash + "/files/photos/out");  // what it leads to is not the trash's
  FillOutside();
  // Outside now holds 54 MB. Had the link been followed, the total would go far over the limit
  // checked below.
  File(FOutside + "/big", 50);

  const TrashSize size = MeasureTrash(FPlaces, std::chrono::steady_clock::now() + std::chrono::seconds(1));
  EXPECT_TRUE(size.whole);
  EXPECT_TRUE(size.holdsFiles);
  // 60 + 25 + 15 MB of files. The margin of 1 MB leaves room for what folders and info files may
  // take.
  EXPECT_GE(size.bytes, 100 * MB);
  EXPECT_LT(size.bytes, 101 * MB);
  EXPECT_EQ(TrashAmountText(size), "100 MB");

  // A deadline that has already passed cuts the walk short, so the sum is only a lower bound and
  // the text has to say so.
  const TrashSize cut = MeasureTrash(FPlaces, std::chrono::steady_clock::now());
  EXPECT_FALSE(cut.whole);
  EXPECT_TRUE(TrashAmountText(cut).starts_with("more than ")) << TrashAmountText(cut);
  // Amounts are cut to whole megabytes and grouped by thousands, so the 5 extra bytes vanish; 4096
  // bytes would be cut to 0 and get a wording of their own.
  EXPECT_EQ(TrashAmountText({2140 * MB + 5, true, true}), "2,140 MB");
  EXPECT_EQ(TrashAmountText({1234567 * MB, false, true}), "more than 1,234,567 MB");
  EXPECT_EQ(TrashAmountText({4096, true, true}), "less than 1 MB");
}

// Emptied: every entry of files/ and info/ and directorysizes go, the folders stay, and whatever a
// link inside leads to stays whole.
TEST_F(TrashTest, EmptyingRemovesTheEntriesKeepsTheFoldersAndFollowsNoLink) {
  const std::string trash = FStick + "/.Trash-" + FUid;
  Trashed(trash, "film.mkv", 60);
  File(trash + "/files/dir/sub/deep.bin", 40);
  std::ofstream(trash + "/info/dir.trashinfo") << "[Trash Info]\nPath=/x/dir\n";
  std::ofstream(trash + "/directorysizes") << "40960 1 dir\n";
  FillOutside();
  // Links at three depths, to folders and to a file: removing the tree has to unlink each of them
  // and never step through.
  fs::create_directory_symlink(FOutside, trash + "/files/link to a folder");
  fs::create_symlink(FOutside + "/precious", trash + "/files/dir/link to a file");
  fs::create_directory_symlink(FOutside, trash + "/files/dir/sub/link");
  // Taken once the outside folder is complete and before anything is emptied; the same list
  // afterwards means that no name or size there has changed.
  const std::vector<std::string> before = OutsideListing();

  const TrashEmptied emptied = EmptyTrash(FPlaces);
  EXPECT_EQ(emptied.failures, 0) << emptied.firstFailure << ": " << emptied.failureReason;
  EXPECT_GE(emptied.bytes, 100 * MB);
  EXPECT_TRUE(fs::is_empty(trash + "/files"));
  EXPECT_TRUE(fs::is_empty(trash + "/info"));
  EXPECT_FALSE(fs::exists(trash + "/directorysizes"));
  EXPECT_EQ(OutsideListing(), before);
  EXPECT_FALSE(MeasureTrash(FPlaces, std::chrono::steady_clock::now() + std::chrono::seconds(1)).holdsFiles);
}

// A stick whose trash is a link to the user's folders: nothing is the trash, nothing goes.
TEST_F(TrashTest, ATrashThatIsALinkLosesNothingWhereItLeads) {
  FillOutside();
  // Both places where a drive may keep its trash lead outside, the second through a proper sticky
  // folder.
  fs::create_directory_symlink(FOutside, FStick + "/.Trash-" + FUid);
  fs::create_directories(FStick + "/.Trash");
  fs::permissions(FStick + "/.Trash", fs::perms::all | fs::perms::sticky_bit);
  fs::create_directory_symlink(FOutside, FStick + "/.Trash/" + FUid);
  const std::vector<std::string> before = OutsideListing();
  const TrashEmptied emptied = EmptyTrash(FPlaces);
  EXPECT_EQ(emptied.bytes, 0);
  EXPECT_EQ(OutsideListing(), before);

  // files/ and info/ as links inside a real trash folder: the same.
  fs::remove(FStick + "/.Trash-" + FUid);
  // The trash folder is now real and passes as such, so the check has to be made again for the
  // folders inside it.
  fs::create_directory(FStick + "/.Trash-" + FUid);
  fs::create_directory_symlink(FOutside + "/files", FStick + "/.Trash-" + FUid + "/files");
  fs::create_directory_symlink(FOutside + "/deep", FStick + "/.Trash-" + FUid + "/info");
  EXPECT_EQ(EmptyTrash(FPlaces).bytes, 0);
  EXPECT_EQ(OutsideListing(), before);
}

// What cannot be removed is named, and the rest still goes: here a filesystem mounted inside.
TEST_F(TrashTest, AnEntryThatCannotBeRemovedIsNamedAndTheRestStillGoes) {
  const std::string trash = FStick + "/.Trash-" + FUid;
  Trashed(trash, "a", 5);
  Trashed(trash, "m", 0);
  fs::remove(trash + "/files/m");
  // The entry becomes a folder to mount on. Linux refuses to remove a folder that is a mount
  // point, which makes this failure certain even for root.
  fs::create_directory(trash + "/files/m");
  ASSERT_EQ(::mount("quenlow-inner", (trash + "/files/m").c_str(), "tmpfs", 0, "size=8m"), 0);
  // Written after the mount, so it lies on the inner filesystem and shows whether the walk crossed
  // over.
  File(trash + "/files/m/kept", 1);
  // Names on either side of m, so that stopping at the failure would be likely to leave one of
  // them behind.
  Trashed(trash, "z", 5);
  const TrashEmptied emptied = EmptyTrash(FPlaces);
  // The mount counts as one failure, under its own path and not that of the file inside it.
  EXPECT_EQ(emptied.failures, 1);
  EXPECT_EQ(emptied.firstFailure, trash + "/files/m");
  EXPECT_TRUE(fs::exists(trash + "/files/m/kept")) << "the walk left its filesystem";
  EXPECT_FALSE(fs::exists(trash + "/files/a"));
  EXPECT_FALSE(fs::exists(trash + "/files/z"));
  // Info files are cleared without regard to the failure: that of m goes too, although files/m
  // stays.
  EXPECT_TRUE(fs::is_empty(trash + "/info"));
  ::umount2((trash + "/files/m").c_str(), MNT_DETACH);
}

}  // namespace
