/*
 * Writes surfaces to PNG files in a scratch folder and reads them back, checking the pixels and
 * also how the files are put in place. A write has to replace an old file whole, go through
 * symbolic links, keep or choose the right mode and leave no temporary behind. After most steps
 * the folder's contents are therefore compared with the exact names expected.
 */
#include "gfx/Png.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class Png : public testing::Test {
 protected:
  void SetUp() override {
    // The test's own name is part of the path, so tests do not meet in one folder. Removing it
    // first clears what an interrupted run may have left.
    dir = fs::path(testing::TempDir()) /
          ("png-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Only the files named, so no temporary was left behind.
  void ExpectFolderHolds(std::initializer_list<const char*> names) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir)) found.push_back(entry.path().filename());
    // A directory is listed in no particular order, so the names are sorted; callers must pass
    // theirs sorted too.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, std::vector<std::string>(names.begin(), names.end()));
  }

  fs::path dir;
};

// Mixes both coordinates into the colour, so shifted or swapped pixels show: (2, 1) becomes
// 0x4A3145.
Surface Pattern(int w, int h) {
  Surface s(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.at(x, y) = Pixel(x * 0x250000 + y * 0x003100 + (x ^ y) * 0x17);
  return s;
}

TEST_F(Png, RoundTripsTheWholeSurfaceOrAPart) {
  const Surface source = Pattern(7, 5);
  struct Case {
    const char* file;
    Rect part;
    Rect expected;
  };
  // The last part reaches past the 7 by 5 surface at the top and right, and is cut to the 2 by 2
  // pixels that exist.
  for (const Case& c : {Case{"whole.png", source.bounds(), source.bounds()},
                        Case{"part.png", {2, 1, 5, 4}, {2, 1, 5, 4}},
                        Case{"clipped.png", {5, -3, 20, 2}, {5, 0, 7, 2}}}) {
    SCOPED_TRACE(c.file);
    const std::string path = dir / c.file;
    std::string error;
    ASSERT_TRUE(WritePng(path, source, c.part, &error)) << error;
    const auto read = ReadPng(path, &error);
    ASSERT_TRUE(read) << error;
    ASSERT_EQ(read->width(), c.expected.width());
    ASSERT_EQ(read->height(), c.expected.height());
    for (int y = 0; y < read->height(); ++y)
      for (int x = 0; x < read->width(); ++x)
        ASSERT_EQ(read->at(x, y), source.at(c.expected.left + x, c.expected.top + y)) << x << "," << y;
  }
  ExpectFolderHolds({"clipped.png", "part.png", "whole.png"});
}

TEST_F(Png, ReplacesAnExistingFileWhole) {
  const std::string path = dir / "out.png";
  ASSERT_TRUE(WritePng(path, Pattern(9, 9)));
  ASSERT_TRUE(WritePng(path, Pattern(3, 2)));
  const auto read = ReadPng(path);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->pixels(), Pattern(3, 2).pixels());
  ExpectFolderHolds({"out.png"});
}

TEST_F(Png, FailuresSayWhyAndLeaveNothing) {
  const Surface source = Pattern(4, 4);
  // Opening a FIFO for writing normally waits for a reader, so a writer that does not refuse it
  // could hang here.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  struct Case {
    const char* what;
    std::string path;
    Rect part;
  };
  // The empty part starts at x = 4, just past the last column of the 4 by 4 source, so nothing of
  // it is left after clipping.
  for (const Case& c : {Case{"missing folder", dir / "no" / "such.png", source.bounds()},
                        Case{"empty part", dir / "empty.png", {4, 0, 8, 4}},
                        Case{"a folder in the way", dir.string(), source.bounds()},
                        Case{"a FIFO in the way", dir / "fifo", source.bounds()}}) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(WritePng(c.path, source, c.part, &error));
    EXPECT_TRUE(error.starts_with(c.path + ": ")) << error;
  }
  ExpectFolderHolds({"fifo"});
  EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
}

// The file a chain of links ends at is written; the links stay as they were.
TEST_F(Png, WritesThroughSymbolicLinks) {
  fs::create_directory(dir / "sub");
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name, what it points to
    const char* written;
  };
  // In the third case "../c.png" is resolved from sub, where that link lies, and so ends in the
  // test folder.
  const Case cases[] = {
      {"a link to a file yet to come", {{"a.png", "b.png"}}, "b.png"},
      {"a link to a file that is replaced", {{"a.png", "old.png"}}, "old.png"},
      {"links relative to their own folders", {{"a.png", "sub/b.png"}, {"sub/b.png", "../c.png"}}, "c.png"},
      {"an absolute link", {{"a.png", (dir / "sub" / "d.png").string()}}, "sub/d.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew for each case, although just one links to it.
    std::ofstream(dir / "old.png") << "not a picture yet";
    for (const auto& [name, target] : c.links) fs::create_symlink(target, dir / name);
    std::string error;
    ASSERT_TRUE(WritePng(dir / "a.png", Pattern(3, 2), &error)) << error;
    // Replacing a.png itself would also give a readable picture, so the links and their targets
    // are checked separately.
    for (const auto& [name, target] : c.links) {
      EXPECT_TRUE(fs::is_symlink(dir / name)) << name;
      EXPECT_EQ(fs::read_symlink(dir / name), target);
    }
    const auto read = ReadPng(dir / c.written);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->pixels(), Pattern(3, 2).pixels());
    for (const auto& [name, target] : c.links) fs::remove(dir / name);
    fs::remove(dir / c.written);
    // In the second case this file is already gone; fs::remove then returns false and does not
    // throw.
    fs::remove(dir / "old.png");
    ExpectFolderHolds({"sub"});
  }
}

TEST_F(Png, ANameOfTheLongestLegalLengthWorks) {
  // With its extension the name has 255 characters, the usual limit on Linux. A temporary named by
  // adding to it would be too long.
  const std::string name = std::string(251, 'x') + ".png";
  ASSERT_TRUE(WritePng(dir / name, Pattern(2, 2)));
  EXPECT_TRUE(ReadPng(dir / name));
  ExpectFolderHolds({name.c_str()});
}

// As a file that is opened for writing: a new one as the umask allows, a replaced one as it was.
TEST_F(Png, ModesAreThoseOfANewFileOrOfTheOneReplaced) {
  // The umask can be read only by setting it, so it is put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ASSERT_TRUE(WritePng(dir / "new.png", Pattern(2, 2)));
  EXPECT_EQ(fs::status(dir / "new.png").permissions(), fs::perms(0666 & ~mask));

  const std::string path = dir / "old.png";
  std::ofstream(path) << "old";
  // Differs from the 0644 that the common umask 022 gives a new file, so a lost mode shows.
  fs::permissions(path, fs::perms(0640));
  ASSERT_TRUE(WritePng(path, Pattern(2, 2)));
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));
  EXPECT_TRUE(ReadPng(path));
}

TEST_F(Png, ReadingWhatIsNotAPngFails) {
  const std::string path = dir / "text.png";
  std::ofstream(path) << "not a picture";
  std::string error;
  EXPECT_FALSE(ReadPng(path, &error));
  EXPECT_NE(error, "");
  EXPECT_FALSE(ReadPng(dir / "absent.png"));
}

}  // namespace
