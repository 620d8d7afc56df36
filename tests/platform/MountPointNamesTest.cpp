// Drive names on real mounts: labels read through a by-label folder made as udev makes it, and
// mount points, which are bytes (UTF-8 as a rule, but they may hold control characters and
// malformed sequences).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MountHelpers.h"
#include "gfx/FontEngine.h"
#include "gfx/Utf8.h"
#include "platform/DriveEngine.h"
#include "platform/linux/LinuxDrives.h"
#include "platform/linux/MountInfo.h"
#include "tests/support/RunCommand.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// udev's name for a label: UTF-8 kept, a blank or a backslash as \xNN.
std::string UdevName(const std::string& label) {
  std::string name;
  for (const char c : label) name += c == ' ' ? "\\x20" : c == '\\' ? "\\x5c" : std::string(1, c);
  return name;
}

TEST(RealMount, DrivesAreNamedByLabelOrMountPoint) {
  const std::string why = EnterPrivateMountNamespace();
  if (!why.empty()) GTEST_SKIP() << why;
  struct Case {
    std::string mountPoint;  // under the test's folder
    std::string label;       // none: ""
    std::string name;        // after the letter; "~" stands for the test's folder
  };
  const Case cases[] = {
      {"Фото", "Фото", "[Фото]"},
      {"用户U盘", "用户U盘", "[用户U盘]"},
      {"e", "Café Été", "[Café Été]"},
      {"😀 stick", "", "~/😀 stick"},
      {"tab\there\x7F", "", "~/tab?here?"},
      {"bad\xFF", "", "~/bad\uFFFD"},
  };
  TempDir dir;
  const std::string byLabel = dir.Subdir("by-label");
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const std::string image = dir.path() + "/" + std::to_string(i) + ".img";
    const std::string mountPoint = dir.Subdir(c.mountPoint);
    std::ofstream(image).close();
    std::filesystem::resize_file(image, 16 << 20);
    const std::string label = c.label.empty() ? "" : " -L '" + c.label + "'";
    if (!Shell("mkfs.ext4 -q -F" + label + " '" + image + "'")) GTEST_SKIP() << "mkfs.ext4 did not make an image";
    ASSERT_TRUE(Shell("mount -o loop '" + image + "' '" + mountPoint + "'")) << "loop devices unusable";
    if (c.label.empty()) continue;
    for (const MountEntry& m : ParseMountInfo(ReadFile("/proc/self/mountinfo")))
      if (m.mountPoint == mountPoint) std::filesystem::create_symlink(m.source, byLabel + "/" + UdevName(c.label));
  }
  // A link to a device that no mount uses changes nothing.
  std::filesystem::create_symlink("/dev/null", byLabel + "/Orphan");

  for (const bool withLabels : {true, false}) {
    SCOPED_TRACE(withLabels ? "with udev's links" : "without them");
    LinuxDrivesOptions options;
    options.byLabel = withLabels ? byLabel : dir.path() + "/none";
    DriveEngine drives(std::make_unique<LinuxDrives>(std::move(options)));
    const std::vector<TDriveItem> items = drives.Drives();
    ASSERT_EQ(items.size(), std::size(cases) + 1);
    FontFace* face = FontEngine::Default().Face(TFont());
    ASSERT_NE(face, nullptr);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      const TDriveItem& item = items[i + 1];
      std::string name = withLabels || c.label.empty() ? c.name : "~/" + c.mountPoint;
      if (name.starts_with('~')) name = dir.path() + name.substr(1);
      const std::string letter = {char(item.Letter - 'A' + 'a'), ':', ' '};
      EXPECT_EQ(item.Name, letter + name);
      // No character of a label or a valid name is drawn as '?' where a face on the system has it.
      const Glyph& question = face->glyph(U'?');
      ForEachChar(c.label, [&](char32_t ch) {
        EXPECT_NE(face->glyph(ch).firstRun, question.firstRun) << c.label << " U+" << std::hex << unsigned(ch);
      });
    }
  }
}

}  // namespace
