/*
 * Checks where the settings file is looked for and what reading it yields. The path is worked out
 * from two plain strings, so the environment is not touched; the reading is tried on a missing
 * file, a good one and a directory.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "MountHelpers.h"
#include "platform/SettingsFile.h"
#include "platform/linux/LinuxSettingsFile.h"

namespace {

TEST(SettingsFile, FollowsXdgConfigHomeWhereItIsAnAbsolutePathElseHome) {
  const struct {
    const char *xdg, *home, *path;
  } cases[] = {
      {"/x/config", "/home/u", "/x/config/quenlow/quenlow.conf"},
      {nullptr, "/home/u", "/home/u/.config/quenlow/quenlow.conf"},
      {"", "/home/u", "/home/u/.config/quenlow/quenlow.conf"},
      {"config", "/home/u", "/home/u/.config/quenlow/quenlow.conf"},
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
      {"/x", nullptr, "/x/quenlow/quenlow.conf"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SettingsPathFrom(c.xdg, c.home), c.path)
        << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

TEST(SettingsFile, AMissingFileIsNoErrorAndOneThatCannotBeReadIs) {
  TempDir dir;
  const auto take = [](const std::string& path) {
    SettingsFile file{path, std::nullopt, ""};
    // The result of fopen is passed on unchecked and is null for the missing file, a case the
    // callee has to handle.
    TakeSettingsText(std::fopen(path.c_str(), "rb"), file);
    return file;
  };
  const SettingsFile missing = take(dir.path() + "/none/quenlow.conf");
  EXPECT_FALSE(missing.text);
  EXPECT_EQ(missing.error, "");

  std::ofstream(dir.path() + "/quenlow.conf") << "warn-at = 90\n";
  EXPECT_EQ(take(dir.path() + "/quenlow.conf").text, "warn-at = 90\n");

  // On Linux fopen opens a directory for reading and only the read fails, so the error has to be
  // noticed there.
  const SettingsFile directory = take(dir.Subdir("quenlow.d"));
  EXPECT_FALSE(directory.text);
  EXPECT_NE(directory.error, "") << "a directory where the file should be";
}

}  // namespace
