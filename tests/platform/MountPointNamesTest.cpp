// Mount points are bytes: UTF-8 as a rule, but they may hold control characters and malformed
// sequences.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MountHelpers.h"
#include "platform/DriveEngine.h"
#include "platform/linux/LinuxDrives.h"

namespace {

TEST(RealMount, DriveNamesAreUtf8) {
  const std::string why = EnterPrivateMountNamespace();
  if (!why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  const std::string names[] = {"ü ドライブ", "tab\there\x7F", "bad\xFF"};
  for (std::size_t i = 0; i < std::size(names); ++i) {
    const std::string image = dir.path() + "/" + std::to_string(i) + ".img";
    const std::string mountPoint = dir.Subdir(names[i]);
    std::ofstream(image).close();
    std::filesystem::resize_file(image, 16 << 20);
    if (std::system(("mkfs.ext4 -q -F '" + image + "' >/dev/null 2>&1").c_str()) != 0)
      GTEST_SKIP() << "mkfs.ext4 did not make an image";
    ASSERT_EQ(std::system(("mount -o loop '" + image + "' '" + mountPoint + "' >/dev/null 2>&1").c_str()), 0)
        << "loop devices unusable";
  }

  DriveEngine drives(std::make_unique<LinuxDrives>());
  const std::vector<TDriveItem> items = drives.Drives();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[1].Letter, 'D');
  EXPECT_EQ(items[1].Name, "d: " + dir.path() + "/ü ドライブ");
  EXPECT_EQ(items[2].Letter, 'E');
  EXPECT_EQ(items[2].Name, "e: " + dir.path() + "/tab?here?");
  EXPECT_EQ(items[3].Name, "f: " + dir.path() + "/bad\uFFFD");
}

}  // namespace
