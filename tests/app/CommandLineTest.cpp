/*
 * Checks how command lines are answered: some open the window, the others give a text and an exit
 * status. Ask puts a program name before the arguments, calls AnswerCommandLine and sorts the text
 * into standard output or standard error by the status. The tests then read the status, the texts
 * and the options the call filled in. Tables of good and bad lines cover help, version and the two
 * warning options.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "survey/DriveWarnings.h"
#include "tests/support/Units.h"

namespace {

struct Answer {
  // Empty when there is nothing to print and the window should open; out and err then stay empty
  // too.
  std::optional<int> status;
  std::string out;
  std::string err;
  CommandLineOptions options;
};

// The answer as the Linux program shows it: the text on standard output for status 0, else on
// standard error.
Answer Ask(std::vector<const char*> args) {
  // The parser expects the layout of argv, so a program name has to stand at index 0. The vector
  // is a copy, so the caller's table row stays as it was.
  args.insert(args.begin(), "quenlow");
  Answer a;
  if (const std::optional<CommandLineAnswer> answer = AnswerCommandLine(int(args.size()), args.data(), a.options)) {
    a.status = answer->status;
    (answer->status == 0 ? a.out : a.err) = answer->text;
  }
  return a;
}

TEST(CommandLine, OpensTheWindowOnlyWithoutArguments) {
  const Answer none = Ask({});
  EXPECT_FALSE(none.status.has_value());
  EXPECT_EQ(none.out + none.err, "");

  const Answer version = Ask({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "quenlow " QUENLOW_VERSION "\n");

  for (const char* help : {"--help", "-h"}) {
    const Answer a = Ask({help});
    EXPECT_EQ(a.status, 0);
    EXPECT_NE(a.out.find("Usage: quenlow"), std::string::npos);
    EXPECT_NE(a.out.find("QUENLOW_SCALE"), std::string::npos);
    EXPECT_NE(a.out.find("Exit status"), std::string::npos);
    EXPECT_NE(a.out.find("--warn-at PERCENT"), std::string::npos);
    EXPECT_NE(a.out.find("quenlow.conf"), std::string::npos);
    EXPECT_EQ(a.err, "");
  }
}

TEST(CommandLine, AnythingElseIsOneLineAndStatusTwo) {
  // No row is empty, so args[0] below is valid. Help and version are refused as soon as another
  // argument stands beside them.
  const std::vector<std::vector<const char*>> cases = {
      {"--bogus"}, {"-x"}, {"file"}, {"--help", "extra"}, {"--version", "--help"}, {"\x1b[2J"}, {""}};
  for (const auto& args : cases) {
    const Answer a = Ask(args);
    EXPECT_EQ(a.status, 2) << args[0];
    EXPECT_EQ(a.out, "");
    EXPECT_EQ(std::count(a.err.begin(), a.err.end(), '\n'), 1) << a.err;
    EXPECT_EQ(a.err.find('\x1b'), std::string::npos) << "the argument is never echoed raw";
  }
}

TEST(CommandLine, AGoodWarningLevelOpensTheWindowWithIt) {
  const struct {
    std::vector<const char*> args;
    // Empty means the option was not given, which is kept apart from kWarningsOff, an explicit
    // "off".
    std::optional<int> warnAt;
  } cases[] = {
      {{}, std::nullopt},
      {{"--warn-at", "90"}, 90},
      {{"--warn-at=50"}, 50},
      {{"--warn-at", "100"}, 100},
      {{"--warn-at", "off"}, kWarningsOff},
      {{"--warn-at", "90", "--warn-at=80"}, 80},  // the last one counts
  };
  for (const auto& c : cases) {
    const Answer a = Ask(c.args);
    EXPECT_FALSE(a.status.has_value()) << a.err;
    // The first row has no arguments, and back() on an empty vector is undefined.
    EXPECT_EQ(a.options.warnAt, c.warnAt) << (c.args.empty() ? "" : c.args.back());
  }
}

TEST(CommandLine, ABadWarningLevelIsOneLineAndStatusTwo) {
  // 49 and 101 lie just outside the range, 99999999999 does not fit a 32-bit int, and
  // --warn-atx=90 shows that a longer name with the same beginning does not match.
  const std::vector<std::vector<const char*>> cases = {
      {"--warn-at"},        {"--warn-at", "49"},          {"--warn-at", "101"},
      {"--warn-at", ""},    {"--warn-at", "9x"},          {"--warn-at", "Off"},
      {"--warn-at", " 95"}, {"--warn-at", "95.5"},        {"--warn-at", "-95"},
      {"--warn-at="},       {"--warn-at", "\x1b[2J"},     {"--warn-at", "99999999999"},
      {"--warn-atx=90"},    {"--warn-at", "90", "extra"}, {"--warn-at", "90", "--help"},
  };
  for (const auto& args : cases) {
    const Answer a = Ask(args);
    EXPECT_EQ(a.status, 2) << args.back();
    EXPECT_EQ(a.out, "");
    EXPECT_EQ(std::count(a.err.begin(), a.err.end(), '\n'), 1) << a.err;
    EXPECT_EQ(a.err.find('\x1b'), std::string::npos) << "the argument is never echoed raw";
  }
}

TEST(CommandLine, TheWarningAmountIsASizeOrOff) {
  // Amounts are bytes in powers of 1024: 10G is 10 * 2^30 = 10737418240. The cast to 64 bits comes
  // before the shift because the result is too large for a 32-bit int.
  const struct {
    std::vector<const char*> args;
    std::optional<std::int64_t> warnBelow;
    std::optional<int> warnAt;
  } good[] = {
      {{}, std::nullopt, std::nullopt},
      {{"--warn-below", "500M"}, 500 * MB, std::nullopt},
      {{"--warn-below=10G"}, std::int64_t(10) << 30, std::nullopt},
      {{"--warn-below", "off", "--warn-at", "90"}, kAmountOff, 90},
      {{"--warn-at=97", "--warn-below", "1T"}, std::int64_t(1) << 40, 97},
  };
  for (const auto& c : good) {
    const Answer a = Ask(c.args);
    EXPECT_FALSE(a.status.has_value()) << a.err;
    EXPECT_EQ(a.options.warnBelow, c.warnBelow) << (c.args.empty() ? "" : c.args.back());
    EXPECT_EQ(a.options.warnAt, c.warnAt) << (c.args.empty() ? "" : c.args.back());
  }
  // A number without a unit is refused, and so is zero: "off" is how to ask for no amount.
  // 99999999T would be about 1.1 * 10^20 bytes, beyond the 64-bit limit of about 9.2 * 10^18.
  const std::vector<std::vector<const char*>> bad = {
      {"--warn-below"}, {"--warn-below", "10"}, {"--warn-below", "0G"}, {"--warn-below", "-1G"},
      {"--warn-below", "10X"}, {"--warn-below", "99999999T"}, {"--warn-below="}, {"--warn-belowx=1G"},
      {"--warn-below", "10G", "extra"}, {"--warn-below", "\x1b[2J"},
  };
  for (const auto& args : bad) {
    const Answer a = Ask(args);
    EXPECT_EQ(a.status, 2) << args.back();
    EXPECT_EQ(std::count(a.err.begin(), a.err.end(), '\n'), 1) << a.err;
    EXPECT_EQ(a.err.find('\x1b'), std::string::npos) << "the argument is never echoed raw";
  }
}

}  // namespace
