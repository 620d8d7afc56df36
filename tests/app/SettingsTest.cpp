#include "app/Settings.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

TEST(Settings, TheFileSetsTheWarningLevelAndEachBadLineIsToldAndIgnored) {
  const char* kPath = "/home/u/.config/quenlow/quenlow.conf";
  constexpr std::string_view notSetting = "not a setting (the file takes \"warn-at = PERCENT\"); line ignored";
  constexpr std::string_view badValue = "warn-at takes a percent from 50 to 100, or off; line ignored";
  struct Problem {
    int line;
    std::string_view what;
  };
  const struct {
    const char* name;
    std::string text;
    int warnAt;
    std::vector<Problem> problems;
  } cases[] = {
      {"empty", "", kDefaultWarnAt, {}},
      {"good", "warn-at = 90\n", 90, {}},
      {"no blanks, no last newline", "warn-at=50", 50, {}},
      {"off", "warn-at = off\n", kWarningsOff, {}},
      {"comments and blank lines", "# level\n; another\n\n  \t\n  # indented\nwarn-at\t=\t97  \n", 97, {}},
      {"Windows line ends and byte-order mark", "\xef\xbb\xbf; Notepad\r\nwarn-at = 80\r\n", 80, {}},
      {"out of range", "warn-at = 49\nwarn-at = 101\n", kDefaultWarnAt, {{1, badValue}, {2, badValue}}},
      {"not a number", "warn-at = 9O\n", kDefaultWarnAt, {{1, badValue}}},
      {"no value", "warn-at =\n", kDefaultWarnAt, {{1, badValue}}},
      {"a comment after the value", "warn-at = 90 # ninety\n", kDefaultWarnAt, {{1, badValue}}},
      {"unknown key", "\nwarn_at = 90\n", kDefaultWarnAt, {{2, notSetting}}},
      {"no equals sign", "warn-at 90\n", kDefaultWarnAt, {{1, notSetting}}},
      {"section header", "[Quenlow]\nwarn-at = 96\n", 96, {{1, notSetting}}},
      {"a bad line keeps the good one before it", "warn-at = 90\nwarn-at = lots\n", 90, {{2, badValue}}},
      {"the last good line counts", "warn-at = 90\nwarn-at = 60\n", 60, {}},
  };
  for (const auto& c : cases) {
    // Made with a stream: GCC 12 warns falsely of string concatenations here (-Warray-bounds).
    std::vector<std::string> problems;
    for (const Problem& p : c.problems) {
      std::ostringstream line;
      line << "quenlow: " << kPath << ":" << p.line << ": " << p.what;
      problems.push_back(line.str());
    }
    const Settings s = ParseSettings(c.text, kPath);
    EXPECT_EQ(s.warnAt, c.warnAt) << c.name;
    EXPECT_EQ(s.problems, problems) << c.name;
  }
}

TEST(Settings, AFileThatCannotBeReadIsToldAndTheDefaultsHold) {
  EXPECT_EQ(LoadSettings({}).problems, std::vector<std::string>{}) << "no place for a file";
  EXPECT_EQ(LoadSettings({"/c/quenlow.conf", std::nullopt, ""}).problems, std::vector<std::string>{}) << "no file";
  const Settings s = LoadSettings({"/c/quenlow.conf", std::nullopt, "Permission denied"});
  EXPECT_EQ(s.warnAt, kDefaultWarnAt);
  EXPECT_EQ(s.problems,
            std::vector<std::string>{"quenlow: /c/quenlow.conf: cannot be read (Permission denied); defaults used"});
  EXPECT_EQ(LoadSettings({"/c/quenlow.conf", "warn-at = 70", ""}).warnAt, 70);
}

}  // namespace
