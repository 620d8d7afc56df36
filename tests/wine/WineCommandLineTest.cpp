// quenlow.exe's command line under Wine. A GUI program is given no console: its answer goes to the
// standard handle it was given (its output redirected to a file or a pipe), else to the console of
// the program that started it (cmd), else, started from a shortcut or Explorer with neither, into a
// message box (tests/win32/CommandLineOutputTest.cpp starts it so, from the Windows side). Run through
//   scripts/wine-env.sh --desktop 1024x768 test_wine
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/Xvfb.h"
#include "tests/support/RunCommand.h"

namespace {

namespace fs = std::filesystem;

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// What a Windows program writes: lines end in CR LF.
std::string WindowsLines(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

const std::string kVersion = "quenlow " QUENLOW_VERSION "\n";
const std::string kUsage = "Usage: quenlow [--warn-at PERCENT] [--warn-below SIZE]\n";
const std::string kUnknown = "quenlow: unknown option or argument; try 'quenlow --help'\n";
const std::string kBadWarnAt = "quenlow: --warn-at takes a percent from 50 to 100, or off; try 'quenlow --help'\n";

class WineCommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("WINEPREFIX") || !std::getenv("DISPLAY"))
      GTEST_SKIP() << "needs a Wine prefix and display of its own: run it through scripts/wine-env.sh";
    const char* exe = std::getenv("QUENLOW_EXE");
    FExe = exe ? exe : QUENLOW_SOURCE_DIR "/build/windows/quenlow.exe";
    if (access(FExe.c_str(), R_OK) != 0)
      GTEST_SKIP() << "no " << FExe << " (scripts/build-windows.sh builds it; QUENLOW_EXE names another)";
    for (const char* tool : {"wine", "wineserver"})
      if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    FDir = fs::temp_directory_path() / ("quenlow-wine-cl-" + std::to_string(getpid()));
    fs::create_directories(FDir);
  }
  void TearDown() override {
    if (!FDir.empty()) fs::remove_all(FDir);
    // Ends what cmd left running in this prefix (a console's window on the desktop among it), so
    // that the tests after these find the prefix as they would alone.
    if (IsSkipped()) return;
    (void)!std::system("wineserver -k; timeout 20 wineserver -w");
  }

  // The program as cmd names it: its Windows path on drive Z:, which Wine gives the Linux root.
  std::string WindowsExe() const {
    std::string path = "Z:" + fs::absolute(FExe).string();
    for (char& c : path)
      if (c == '/') c = '\\';
    return path;
  }
  std::string File(const std::string& name) const { return (FDir / name).string(); }
  std::string WindowsFile(const std::string& name) const {
    std::string path = "Z:" + File(name);
    for (char& c : path)
      if (c == '/') c = '\\';
    return path;
  }

  struct Run {
    int status = -1;
    std::string out, err;
  };
  // `command` through sh, its standard output and error caught in files.
  Run Shell(const std::string& command) const {
    Run r;
    const int status = std::system((command + " >" + Quoted(File("out")) + " 2>" + Quoted(File("err"))).c_str());
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Contents(File("out"));
    r.err = Contents(File("err"));
    return r;
  }

  std::string FExe;
  fs::path FDir;
};

struct Case {
  const char* option;
  std::string out, err;  // what the program writes, as the Linux program does
  int status;
};

const Case kCases[] = {
    {"--version", kVersion, "", 0},
    {"--help", kUsage, "", 0},  // the first line; the rest as `quenlow --help` prints it
    {"--bogus", "", kUnknown, 2},
    {"--warn-at 101", "", kBadWarnAt, 2},
};

bool Begins(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }
// Wine may note things of its own on standard error.
bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Started from a console: `wine cmd /c quenlow.exe OPTION` on a terminal (script(1) gives it one),
// as a user types it in cmd. The answer shows on that console, and cmd's status is the program's.
TEST_F(WineCommandLineTest, FromAConsoleTheAnswerShowsOnTheConsole) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.option);
    const std::string session = File("session");
    const Run r = Shell("script -qec " + Quoted("wine cmd /c " + Quoted(WindowsExe()) + " " + c.option) + " " +
                        Quoted(session) + " </dev/null");
    EXPECT_EQ(r.status, c.status);
    // The console draws with escapes of its own; the line itself comes whole.
    const std::string line = c.status == 0 ? c.out : c.err;
    const std::string shown = Contents(session);
    EXPECT_TRUE(Holds(shown, line.substr(0, line.size() - 1))) << shown;
  }
}

// Started by cmd with its output going elsewhere than a console (here a file): the program writes
// to the handles cmd hands down.
TEST_F(WineCommandLineTest, FromCmdWithoutAConsoleTheAnswerGoesWhereCmdWrites) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.option);
    const Run r = Shell("wine cmd /c " + Quoted(WindowsExe()) + " " + c.option + " </dev/null");
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(Begins(r.out, WindowsLines(c.out))) << r.out;
    EXPECT_TRUE(Holds(r.err, WindowsLines(c.err))) << r.err;
    if (c.out.empty()) {
      EXPECT_EQ(r.out, "");
    }
  }
}

// Redirected in cmd: standard output and error into files, which hold exactly the answer.
TEST_F(WineCommandLineTest, RedirectedTheAnswerGoesToTheFile) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.option);
    const Run r =
        Shell("wine cmd /c " +
              Quoted(WindowsExe() + " " + c.option + " >" + WindowsFile("o.txt") + " 2>" + WindowsFile("e.txt")) +
              " </dev/null");
    EXPECT_EQ(r.status, c.status);
    const std::string out = Contents(File("o.txt")), err = Contents(File("e.txt"));
    EXPECT_TRUE(Begins(out, WindowsLines(c.out))) << out;
    EXPECT_EQ(err, WindowsLines(c.err));
    if (c.out.empty()) {
      EXPECT_EQ(out, "");
    }
    if (std::string(c.option) == "--help") {
      EXPECT_NE(out.find("QUENLOW_SCALE"), std::string::npos) << out;
    }
  }
}

// With a standard output that is a pipe, as `wine quenlow.exe --version | less` gives it.
TEST_F(WineCommandLineTest, ThroughAPipeTheAnswerGoesDownThePipe) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.option);
    const Run r = Shell("(wine " + Quoted(FExe) + " " + c.option + " </dev/null | cat)");
    EXPECT_TRUE(Begins(r.out, WindowsLines(c.out))) << r.out;
    EXPECT_TRUE(Holds(r.err, WindowsLines(c.err))) << r.err;
    const Run status = Shell("wine " + Quoted(FExe) + " " + c.option + " </dev/null");
    EXPECT_EQ(status.status, c.status);
  }
}

}  // namespace
