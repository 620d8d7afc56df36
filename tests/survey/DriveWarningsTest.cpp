#include "survey/DriveWarnings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "survey/TableDriveSpace.h"
#include "tests/support/Units.h"

namespace {

constexpr DriveNumber kD = 4;

// What the rule told, one line per pass: "D warned", "D urgent", "D withdrawn", in order.
class Log final : public WarningTarget {
 public:
  std::string pass;
  void Warn(const DriveWarning& w) override {
    ASSERT_EQ(w.key, "drive:" + std::string(1, w.title[6]));
    Add(w.key.substr(6) + (w.urgent ? " urgent" : " warned"));
  }
  void Withdraw(std::string_view key) override { Add(std::string(key.substr(6)) + " withdrawn"); }

 private:
  void Add(const std::string& s) { pass += (pass.empty() ? "" : ", ") + s; }
};

constexpr int kGone = -1;    // no drive at the letter
constexpr int kSilent = -2;  // there, but its query fails

// One pass over drive D, 100 MB in size: its used megabytes (= the gauge's percent), or kGone or
// kSilent, the filesystem there, and what the rule must tell.
struct Step {
  int used;
  const char* told;
  const char* key = "sda1";
  const char* volume = "";
};

struct Case {
  const char* name;
  int warnAt;
  std::vector<Step> steps;
};

TEST(DriveWarnings, WarnOnceAtTheLevelUrgentlyAt99AndAgainOnlyAfterFallingFiveBelow) {
  const Case cases[] = {
      {"levels", 95, {{94, ""}, {95, "D warned"}, {98, ""}, {99, "D urgent"}, {100, ""}}},
      {"hovering warns once", 95, {{96, "D warned"}, {93, ""}, {96, ""}, {90, ""}, {95, ""}}},
      {"freed and filled again", 95, {{96, "D warned"}, {85, "D withdrawn"}, {96, "D warned"}}},
      {"urgent stays until freed", 95, {{99, "D urgent"}, {96, ""}, {99, ""}, {89, "D withdrawn"}, {99, "D urgent"}}},
      {"over the level at start", 95, {{97, "D warned"}, {97, ""}}},
      {"level 99 or above: one level", 99, {{98, ""}, {99, "D urgent"}, {94, ""}, {93, "D withdrawn"}}},
      {"level 100", 100, {{99, ""}, {100, "D urgent"}, {95, ""}, {94, "D withdrawn"}}},
      {"lowest level", 50, {{50, "D warned"}, {45, ""}, {44, "D withdrawn"}}},
      {"gone clears the warning", 95, {{96, "D warned"}, {kGone, "D withdrawn"}, {kGone, ""}, {96, "D warned"}}},
      {"silent keeps the state", 95, {{96, "D warned"}, {kSilent, ""}, {96, ""}, {kSilent, ""}, {80, "D withdrawn"}}},
      {"silent while quiet", 95, {{kSilent, ""}, {96, "D warned"}}},
      {"another filesystem at the letter",
       95,
       {{96, "D warned"},
        {96, "D withdrawn, D warned", "sdb1"},
        {50, "D withdrawn", "sdc1"},
        {96, "D warned", "sdc1"}}},
      {"another volume at the letter",
       95,
       {{99, "D urgent", "D", "1234-ABCD"}, {99, "D withdrawn, D urgent", "D", "5678-EF01"}}},
      {"off", kWarningsOff, {{99, ""}, {100, ""}, {kGone, ""}, {100, ""}}},
  };
  for (const Case& c : cases) {
    DriveWarnings rule(c.warnAt);
    TableDriveSpace drives;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      if (s.used == kGone)
        drives.Remove(kD);
      else
        drives.Set(
            {kD, s.used == kSilent ? -1 : (100 - s.used) * MB, s.used == kSilent ? -1 : 100 * MB, s.key, "", s.volume});
      Log log;
      rule.Apply(drives, log);
      EXPECT_EQ(log.pass, s.told) << c.name << ", pass " << i + 1;
    }
  }
}

TEST(DriveWarnings, EachDriveKeepsItsOwnState) {
  DriveWarnings rule;
  TableDriveSpace drives({{3, 4 * MB, 100 * MB}, {kD, 20 * MB, 100 * MB}, {26, 0, 100 * MB}});
  Log log;
  rule.Apply(drives, log);
  EXPECT_EQ(log.pass, "C warned, Z urgent");
  drives.Set({kD, 1 * MB, 100 * MB});
  drives.Set({3, 50 * MB, 100 * MB});
  log.pass.clear();
  rule.Apply(drives, log);
  EXPECT_EQ(log.pass, "C withdrawn, D urgent");
}

TEST(DriveWarnings, TheFigureIsTheGaugesTruncatedPercent) {
  const struct {
    std::int64_t size, free;
    int percent;
  } cases[] = {
      {0, 0, 0},     {1000, 50, 95},   {1000, 51, 94},
      {1000, 1, 99}, {3, 0, 100},      {100, 200, 0},
      {100, 100, 0}, {10240, 512, 95}, {std::int64_t(1) << 40, 1, 99},  // 2^40 MB: no overflow on the way
  };
  for (const auto& c : cases) EXPECT_EQ(GaugePercent(c.size, c.free), c.percent) << c.size << " " << c.free;
}

TEST(DriveWarnings, TheWarningNamesTheDriveAsItsViewDoesWithItsFigures) {
  DriveWarnings rule;
  TableDriveSpace drives({{kD, 512 * MB + 5, 10240 * MB + 7, "sda1", "d: [DATA]"}});
  struct Kept final : WarningTarget {
    std::vector<DriveWarning> warnings;
    void Warn(const DriveWarning& w) override { warnings.push_back(w); }
    void Withdraw(std::string_view) override {}
  } kept;
  rule.Apply(drives, kept);
  ASSERT_EQ(kept.warnings.size(), 1u);
  EXPECT_EQ(kept.warnings[0].key, "drive:D");
  EXPECT_EQ(kept.warnings[0].title, "Drive D: is almost full");
  EXPECT_EQ(kept.warnings[0].text, "d: [DATA]\n512 MB free of 10240 MB (95 % used)");
  EXPECT_FALSE(kept.warnings[0].urgent);
}

}  // namespace
