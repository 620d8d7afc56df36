/*
 * Checks how the text of a settings file becomes a warning level, a warning amount, a list of
 * ignored places and a list of problems. ParseSettings is given text directly, while LoadSettings
 * is given the outcome of reading a file, so no real file is needed. A bad line leaves the values
 * as they were and adds a message with the path and line number. Past a fixed number of messages
 * the rest are only counted.
 */
#include "app/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

TEST(Settings, TheFileSetsTheWarningLevelAndEachBadLineIsToldAndIgnored) {
  // Here the path serves the messages; the text to parse is passed beside it.
  const char* kPath = "/home/u/.config/quenlow/quenlow.conf";
  constexpr std::string_view notSetting =
      "not a setting (the file takes \"warn-at = PERCENT\", \"warn-below = SIZE\" and \"ignore = PLACE\"); line "
      "ignored";
  constexpr std::string_view badValue = "warn-at takes a percent from 50 to 100, or off; line ignored";
  struct Problem {
    // Counted from 1 with blank lines included: in "unknown key" the empty first line makes the
    // bad line number 2.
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
    // The whole lists are compared, so a missing, extra or reordered message fails as well as a
    // wrong one.
    EXPECT_EQ(s.problems, problems) << c.name;
  }
}

TEST(Settings, AFileThatCannotBeReadIsToldAndTheDefaultsHold) {
  // The path, the text and the read error decide the result: no text and no error means there is
  // no file, which is normal and silent; no text with an error is told; a text is parsed.
  EXPECT_EQ(LoadSettings({}).problems, std::vector<std::string>{}) << "no place for a file";
  EXPECT_EQ(LoadSettings({"/c/quenlow.conf", std::nullopt, ""}).problems, std::vector<std::string>{}) << "no file";
  const Settings s = LoadSettings({"/c/quenlow.conf", std::nullopt, "Permission denied"});
  EXPECT_EQ(s.warnAt, kDefaultWarnAt);
  EXPECT_EQ(s.problems,
            std::vector<std::string>{"quenlow: /c/quenlow.conf: cannot be read (Permission denied); defaults used"});
  EXPECT_EQ(LoadSettings({"/c/quenlow.conf", "warn-at = 70", ""}).warnAt, 70);
}

TEST(Settings, TheAmountAndTheIgnoredDrivesAreSetAndTheirBadLinesTold) {
  const char* kPath = "/c/quenlow.conf";
  const std::string badSize =
      "quenlow: /c/quenlow.conf:1: warn-below takes a size such as 500M, 10G or 1T, or off; line ignored";
  const std::string badPlace =
      "quenlow: /c/quenlow.conf:1: ignore takes a mount point such as /media/u/DISC, or a drive letter such as E:; "
      "line ignored";
  // Unlike warn-at, where the last good line wins, each good ignore line adds a place, in file
  // order and with its spelling kept. A place may contain blanks, and a backslash at the end of a
  // line does not join it to the next.
  const struct {
    const char* text;
    std::int64_t warnBelow;
    std::vector<std::string> ignore;
    std::vector<std::string> problems;
  } cases[] = {
      {"", kDefaultWarnBelow, {}, {}},
      {"warn-below = 500M", 500 * 1024 * 1024, {}, {}},
      {"warn-below = 2g", std::int64_t(2) << 30, {}, {}},
      {"warn-below = 1TB", std::int64_t(1) << 40, {}, {}},
      {"warn-below = 64KiB", 64 * 1024, {}, {}},
      {"warn-below = off", kAmountOff, {}, {}},
      {"warn-below = 10", kDefaultWarnBelow, {}, {badSize}},
      {"warn-below = 0G", kDefaultWarnBelow, {}, {badSize}},
      {"warn-below = 1.5G", kDefaultWarnBelow, {}, {badSize}},
      {"warn-below = 10 G", kDefaultWarnBelow, {}, {badSize}},
      {"warn-below = 9999999999T", kDefaultWarnBelow, {}, {badSize}},
      {"ignore = /media/u/BIG DISK\nignore = E:\nignore=f:\\\n# ignore = /x\n",
       kDefaultWarnBelow,
       {"/media/u/BIG DISK", "E:", "f:\\"},
       {}},
      {"ignore = media/u/BIG", kDefaultWarnBelow, {}, {badPlace}},
      {"ignore =", kDefaultWarnBelow, {}, {badPlace}},
      {"ignore = EE:", kDefaultWarnBelow, {}, {badPlace}},
  };
  for (const auto& c : cases) {
    const Settings s = ParseSettings(c.text, kPath);
    EXPECT_EQ(s.warnBelow, c.warnBelow) << c.text;
    EXPECT_EQ(s.ignore, c.ignore) << c.text;
    EXPECT_EQ(s.problems, c.problems) << c.text;
  }
}

// A file that is not a settings file at all is told in a few lines, not one for each of its lines.
TEST(Settings, AFileOfNoSettingsIsToldInAFewLines) {
  std::string noise;
  // A fixed seed gives the same noise on each run. Unsigned arithmetic wraps by definition, and
  // the byte is taken from bit 16 up because the low bits of such a generator repeat after short
  // periods.
  unsigned seed = 29;
  for (int i = 0; i < 100 * 1024; ++i) {
    seed = seed * 1103515245u + 12345u;
    noise.push_back(char(seed >> 16));
  }
  const Settings s = ParseSettings(noise, "/c/quenlow.conf");
  const std::size_t lines = std::size_t(std::count(noise.begin(), noise.end(), '\n'));
  // With 102400 bytes and 256 values, some 400 newlines are expected; more than 100 is enough to
  // go well past the limit on messages.
  ASSERT_GT(lines, 100u);
  // Has to stop the test on failure, since the loop below indexes the first kProblemsTold entries.
  ASSERT_EQ(s.problems.size(), kProblemsTold + 1) << "the first few, then a count of the rest";
  for (std::size_t i = 0; i < kProblemsTold; ++i) EXPECT_TRUE(s.problems[i].starts_with("quenlow: /c/quenlow.conf:"));
  EXPECT_TRUE(s.problems.back().starts_with("quenlow: /c/quenlow.conf: ")) << s.problems.back();
  EXPECT_TRUE(s.problems.back().ends_with(" more bad lines ignored")) << s.problems.back();

  std::string six;
  // Six bad lines are one over the limit of five, which also checks the singular "line". Dropping
  // the first four characters removes exactly one "bad" line, and then no count is added.
  for (int i = 0; i < 6; ++i) six += "bad\n";
  EXPECT_EQ(ParseSettings(six, "/c/q.conf").problems.back(), "quenlow: /c/q.conf: 1 more bad line ignored");
  EXPECT_EQ(ParseSettings(six.substr(4), "/c/q.conf").problems.size(), 5u) << "five bad lines are all told";
}

}  // namespace
