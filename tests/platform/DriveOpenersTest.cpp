/*
 * Checks how a folder is handed to another program: as a file URI, through the Exec line of a
 * desktop entry, through a search for an installed disk usage analyzer, and by starting a program.
 * DiskUsageAnalyzer is expected to return the argument list that ExecLine would build for the
 * entry it picks, and StartProgram takes such a list. Folder names full of shell characters run
 * through the tests, because a name has to stay one argument all the way.
 */
#include "platform/linux/DriveOpeners.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "MountHelpers.h"

namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::string>;

TEST(DriveOpeners, AFoldersUriEscapesAllButTheUnreservedBytes) {
  EXPECT_EQ(FileUri("/media/u/STICK"), "file:///media/u/STICK");
  EXPECT_EQ(FileUri("/media/u/R&D <b>"), "file:///media/u/R%26D%20%3Cb%3E");
  // Escaping goes byte by byte, so the two UTF-8 bytes of é become %C3%A9. The slashes stay, since
  // they separate the parts of the path.
  EXPECT_EQ(FileUri("/m/\xc3\xa9t\xc3\xa9;$`\"'%"), "file:///m/%C3%A9t%C3%A9%3B%24%60%22%27%25");
}

TEST(DriveOpeners, TheExecLineIsSplitAndItsCodesTakeTheFolder) {
  const std::string folder = "/media/u/R&D \"x\" $(rm -rf ~)";
  // %u and %U take the URI, %f and %F the plain path, and a line without a code gets the path
  // added at its end. %i, %c and %k vanish and %% becomes one percent sign. Only the Exec key
  // inside [Desktop Entry] counts, and an unclosed quote or an empty command gives nullopt.
  const struct {
    const char* entry;
    std::optional<Words> argv;
  } cases[] = {
      {"[Desktop Entry]\nName=Disk Usage\nExec=baobab %U\n", Words{"baobab", FileUri(folder)}},
      {"[Desktop Entry]\nExec=filelight %u\n", Words{"filelight", FileUri(folder)}},
      {"[Desktop Entry]\nExec=qdirstat %f\n", Words{"qdirstat", folder}},
      {"[Desktop Entry]\nExec = qdirstat --slow-update %F\n", Words{"qdirstat", "--slow-update", folder}},
      {"[Desktop Entry]\nExec=qdirstat\n", Words{"qdirstat", folder}},
      {"[Desktop Entry]\nExec=\"/opt/my tools/du\" --title \"a \\\"b\\\"\" %i %c %k 100%% %f\n",
       Words{"/opt/my tools/du", "--title", "a \"b\"", "100%", folder}},
      {"[Desktop Entry]\r\nExec=baobab %U\r\n", Words{"baobab", FileUri(folder)}},
      {"[Desktop Action New]\nExec=other %f\n[Desktop Entry]\nExec=baobab %U\n[Desktop Action X]\nExec=x\n",
       Words{"baobab", FileUri(folder)}},
      {"[Desktop Entry]\nExecutable=baobab\n", std::nullopt},
      {"[Desktop Entry]\nExec=\"unclosed %f\n", std::nullopt},
      {"[Desktop Entry]\nExec=\n", std::nullopt},
      {"Exec=baobab %U\n", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ExecLine(c.entry, folder), c.argv) << c.entry;
}

// The first analyzer in the data directories' order of preference is taken, and only where its
// program is there.
TEST(DriveOpeners, TheFirstInstalledAnalyzerIsFound) {
  TempDir dir;
  const std::string home = dir.Subdir("home"), system = dir.Subdir("system"), bin = dir.Subdir("bin");
  fs::create_directories(home + "/applications");
  fs::create_directories(system + "/applications");
  for (const char* program : {"filelight", "qdirstat"}) {
    std::ofstream(bin + "/" + program) << "#!/bin/sh\n";
    // Makes the stub executable, as an installed program would be.
    fs::permissions(bin + "/" + program, fs::perms::owner_all);
  }
  std::ofstream(system + "/applications/org.kde.filelight.desktop") << "[Desktop Entry]\nExec=filelight %u\n";
  std::ofstream(system + "/applications/qdirstat.desktop") << "[Desktop Entry]\nExec=qdirstat %f\n";
  std::ofstream(home + "/applications/org.gnome.baobab.desktop") << "[Desktop Entry]\nExec=baobab %U\n";  // not installed
  const std::string path = getenv("PATH");
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  setenv("XDG_DATA_DIRS", system.c_str(), 1);
  // Replaced, not extended, so an analyzer installed on this machine cannot be found in place of
  // the stubs. The old value is put back at the end for the tests that follow.
  setenv("PATH", bin.c_str(), 1);
  EXPECT_EQ(DiskUsageAnalyzer("/mnt/x"), (Words{"filelight", "file:///mnt/x"}));
  // With its program gone the entry no longer counts, though its desktop file is still there, and
  // the search moves on to qdirstat.
  fs::remove(bin + "/filelight");
  EXPECT_EQ(DiskUsageAnalyzer("/mnt/x"), (Words{"qdirstat", "/mnt/x"}));
  fs::remove(bin + "/qdirstat");
  EXPECT_EQ(DiskUsageAnalyzer("/mnt/x"), std::nullopt);
  setenv("PATH", path.c_str(), 1);
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_DATA_DIRS");
}

// A folder whose name is a shell's command reaches the program as one argument, as it is.
TEST(DriveOpeners, AProgramGetsTheFolderAsOneArgumentWithoutAShell) {
  TempDir dir;
  const std::string out = dir.path() + "/argv";
  const std::string folder = "/media/u/a b;touch " + dir.path() + "/pwned $(id) `id` \"'\n";
  // The shell here is the program under start, not a go-between: $0 is the output file and "$@" is
  // "--" and the folder. Each argument is written with a NUL after it, since the folder's name
  // contains a newline.
  ASSERT_TRUE(StartProgram({"/bin/sh", "-c", "printf '%s\\0' \"$@\" > \"$0\"", out, "--", folder}));
  std::string got;
  // The test does not wait for the program to end, so it looks for the output every 10 ms, up to
  // 500 times or about 5 seconds.
  for (int i = 0; i < 500 && got.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    got = text.str();
  }
  EXPECT_EQ(got, std::string("--") + '\0' + folder + '\0');
  // The file would exist if any shell had run the command inside the folder's name.
  EXPECT_FALSE(fs::exists(dir.path() + "/pwned"));
  EXPECT_FALSE(StartProgram({dir.path() + "/no such program"}));
}

}  // namespace
