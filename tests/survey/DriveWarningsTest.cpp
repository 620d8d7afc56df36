/*
 * Drives the warning rule through runs of passes over a table of made-up drives and compares what
 * it tells its target with the expected words. A pass sets the drives' figures, then calls Apply,
 * which reports through Warn and Withdraw. The rule object must live through a whole run, because
 * what it tells in one pass depends on what it told before; the log is emptied or made anew for
 * each pass. One test checks the percent calculation by itself, and another the full text of a
 * warning.
 */
#include "survey/DriveWarnings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "survey/TableDriveSpace.h"
#include "tests/support/Units.h"

namespace {

// Drive numbers count letters from A = 1, so 3 is C, 4 is D and 26 is Z.
constexpr DriveNumber kD = 4;

// What the rule told, one line per pass: "D warned", "D urgent", "D withdrawn", in order.
class Log final : public WarningTarget {
 public:
  // What was told since the log was made or last cleared, joined by ", "; empty when the rule kept
  // quiet.
  std::string pass;
  void Warn(const DriveWarning& w) override {
    // Character 6 of a title such as "Drive D: is almost full" is the letter, so key and title
    // must name the same drive. On a mismatch ASSERT_EQ returns from Warn, and the pass text lacks
    // the entry too.
    ASSERT_EQ(w.key, "drive:" + std::string(1, w.title[6]));
    // "drive:" is six characters long, so substr(6) of "drive:D" leaves "D".
    Add(w.key.substr(6) + (w.urgent ? " urgent" : " warned"));
  }
  void Withdraw(std::string_view key) override { Add(std::string(key.substr(6)) + " withdrawn"); }

 private:
  void Add(const std::string& s) { pass += (pass.empty() ? "" : ", ") + s; }
};

// Both markers are negative, so they cannot be mistaken for a used figure, which runs from 0 to
// 100.
constexpr int kGone = -1;    // no drive at the letter
constexpr int kSilent = -2;  // there, but its query fails

// One pass over drive D, 100 MB in size: its used megabytes (= the gauge's percent), or kGone or
// kSilent, the filesystem there, and what the rule must tell.
struct Step {
  // With 100 MB in all, 96 used leaves 4 MB free and reads as 96 %. So little is free at any step
  // that the share alone decides.
  int used;
  const char* told;
  // The key and volume together tell which filesystem is at the letter. When either changes, the
  // old warning is withdrawn and the new filesystem is judged afresh, within the same pass.
  const char* key = "sda1";
  const char* volume = "";
};

// The steps build on each other: each is judged with the state left by those before it.
struct Case {
  const char* name;
  int warnAt;
  std::vector<Step> steps;
};

// A warning is held down to exactly five points below its level and withdrawn under that: with
// level 95, 90 tells nothing and 89 withdraws. An urgent one is not downgraded on the way, so 99,
// 96, 99 tells only once.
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
    // A new rule for each case, kept over its steps: no warning carries over from one case to the
    // next.
    DriveWarnings rule(c.warnAt);
    TableDriveSpace drives;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      // A removed drive has its warning withdrawn, while one whose figures are both -1 keeps its
      // state until it answers again.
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

// C is at 96 % and Z at 100 %, so both are told in letter order, while D at 80 % is quiet. In the
// second pass C falls to 50 % and D rises to 99 %; Z has not changed and must not be told again.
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

// The percent is cut, not rounded: 949 used of 1000 is 94.9 and gives 94, just under a level of
// 95. A size of 0, or more free than the size, gives 0.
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

// The odd 5 and 7 bytes vanish as the figures are cut to whole megabytes. 9728 of 10240 MB used is
// exactly 95 %, enough to warn but not urgently.
TEST(DriveWarnings, TheWarningNamesTheDriveAsItsViewDoesWithItsFigures) {
  DriveWarnings rule;
  TableDriveSpace drives({{kD, 512 * MB + 5, 10240 * MB + 7, "sda1", "d: [DATA]"}});
  // Keeps whole warnings, since Log reduces them to a letter and a word.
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

// The rule over share and amount together, and the drives it leaves alone. Each case is a run of
// passes over drive D with the rule's settings; free and size in megabytes.
TEST(DriveWarnings, AShareAndAnAmountBothReachedWarnAndNothingWarnsThatCannotBeFreed) {
  constexpr std::int64_t GB = 1024;  // in megabytes
  constexpr std::int64_t TB = 1024 * GB;
  struct Pass {
    std::int64_t size, free;
    const char* told;
    bool readOnly = false;
    bool optical = false;
  };
  // The amount is in bytes, unlike the megabytes of the passes, because it goes to the rule as it
  // is.
  struct Case {
    const char* name;
    std::int64_t warnBelow;  // bytes
    std::vector<std::string> ignore;
    const char* place;
    std::vector<Pass> passes;
  };
  // The cases pin this at 10 GB: on a 1 TB disk exactly 10 GB free is quiet, and one megabyte less
  // warns. Urgent needs 99 % and less than a tenth of the amount: 500 GB with 2 GB free is at 99
  // %, but 2 GB is not under 1 GB. Either way out is enough to withdraw: twice the amount free, or
  // a share more than five points below the level.
  const std::int64_t tenG = kDefaultWarnBelow;
  const Case cases[] = {
      {"a 64 GB stick warns at 95 %, urgently at 99 % under 1 GB",
       tenG, {}, "/media/u/STICK",
       {{64 * GB, 4 * GB, ""}, {64 * GB, 3 * GB, "D warned"}, {64 * GB, GB / 2, "D urgent"}}},
      {"a 1 TB disk at 96 % has 40 GB: quiet until under 10 GB",
       tenG, {}, "/data",
       {{TB, 40 * GB, ""}, {TB, 10 * GB, ""}, {TB, 10 * GB - 1, "D warned"}, {TB, 2 * GB, ""}, {TB, GB - 1, "D urgent"}}},
      {"a 2 TB disk at 96 %", tenG, {}, "/media/big", {{2 * TB, 83845, ""}}},
      {"a 4 TB disk warns at 99.75 %", tenG, {}, "/srv", {{4 * TB, 10 * GB, ""}, {4 * TB, 9 * GB, "D warned"}}},
      {"99 % but more than a tenth of the amount free: warned, not urgent",
       tenG, {}, "/data", {{500 * GB, 2 * GB, "D warned"}, {500 * GB, 2 * GB, ""}}},
      {"quiet again at twice the amount free, though still over the level",
       tenG, {}, "/data",
       {{TB, 9 * GB, "D warned"}, {TB, 19 * GB, ""}, {TB, 20 * GB, "D withdrawn"}, {TB, 9 * GB, "D warned"}}},
      {"quiet again 5 points below the level, though under the amount",
       tenG, {}, "/media/u/STICK", {{64 * GB, 3 * GB, "D warned"}, {64 * GB, 6 * GB, ""}, {64 * GB, 7 * GB, "D withdrawn"}}},
      {"amount off: the share alone", kAmountOff, {}, "/media/big",
       {{2 * TB, 83845, "D warned"}, {2 * TB, 20 * GB, "D urgent"}}},
      {"a smaller amount", 500 * MB, {}, "/media/u/STICK",
       {{64 * GB, 640, ""}, {64 * GB, 499, "D warned"}, {64 * GB, 49, "D urgent"}}},
      {"read-only never warns", tenG, {}, "/recovery", {{GB, 20, "", true}, {GB, 0, "", true}}},
      {"a standing warning is withdrawn when the drive is mounted read-only, and comes back with it writable",
       tenG, {}, "/media/u/STICK",
       {{GB, 20, "D warned"}, {GB, 20, "D withdrawn", true}, {GB, 5, "", true}, {GB, 5, "D urgent"}}},
      {"a disc never warns", tenG, {}, "/media/u/DVD", {{4 * GB, 0, "", true, true}, {700, 0, "", false, true}}},
      {"an ignored mount point never warns", tenG, {"/media/u/BIG"}, "/media/u/BIG", {{GB, 0, ""}}},
      {"an ignored mount point, written with a slash at its end", tenG, {"/srv/", "/data"}, "/srv", {{GB, 0, ""}}},
      {"another mount point is not ignored", tenG, {"/media/u/BI", "/media/u/BIG/x"}, "/media/u/BIG",
       {{GB, 0, "D urgent"}}},
      {"an ignored letter, in either case", tenG, {"e:", "d:"}, "D:", {{GB, 0, ""}}},
      {"an ignored letter with its backslash", tenG, {"D:\\"}, "D:", {{GB, 0, ""}}},
      {"the root is a place like another", tenG, {"/"}, "/", {{GB, 0, ""}}},
  };
  for (const Case& c : cases) {
    // The share level stays at its default, so the cases vary only the amount and the ignored
    // places.
    DriveWarnings rule(WarningRule{kDefaultWarnAt, c.warnBelow, c.ignore});
    TableDriveSpace drives;
    for (std::size_t i = 0; i < c.passes.size(); ++i) {
      const Pass& p = c.passes[i];
      DriveFigures figures{kD, p.free * MB, p.size * MB, "sda1"};
      // The place is what the ignore entries are held against, as a whole: "/media/u/BI" does not
      // cover "/media/u/BIG", while a slash at the end or the case of a drive letter makes no
      // difference.
      figures.place = c.place;
      figures.readOnly = p.readOnly;
      figures.optical = p.optical;
      drives.Set(figures);
      Log log;
      rule.Apply(drives, log);
      EXPECT_EQ(log.pass, p.told) << c.name << ", pass " << i + 1;
    }
  }
}

}  // namespace
