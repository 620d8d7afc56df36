/*
 * Runs survey passes over tables of made-up drives and compares the control writes they make,
 * recorded as text lines, with the expected ones. A pass asks the drive source for each letter's
 * free space and, if there is an answer, its size, and writes captions, gauges and running totals
 * as it goes. The order of the lines therefore matters as much as their values. Helpers cut a pass
 * down to one drive's lines or to those holding a given text. Further tests check the megabyte
 * division, the order of queries among the writes, and the recorder's line format.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "survey/SurveyPass.h"
#include "survey/SurveyRecorder.h"
#include "survey/TableDriveSpace.h"
#include "tests/support/Units.h"

namespace {

using Lines = std::vector<std::string>;

// Runs one pass with its own table and recorder, so nothing from another test shows in the lines.
// They are returned by value and outlive the recorder.
Lines Pass(const std::vector<DriveFigures>& drives) {
  TableDriveSpace space(drives);
  SurveyRecorder recorder;
  RunSurveyPass(space, recorder);
  return recorder.Lines();
}

// Both ends are included: 4 to 24 adds 21 lines.
void AppendPositions(Lines& lines, int from, int to) {
  for (int k = from; k <= to; ++k) lines.push_back("ProgressBar1.Position=" + std::to_string(k));
}

// The lines a pass writes after the progress step of `drive`, up to the next step.
Lines SlotLines(const Lines& pass, DriveNumber drive) {
  // The bar stands at 0 before the first letter, and C, drive 3, moves it to 1; so a drive's step
  // is its number less 2, up to 24 for Z.
  const std::string step = "ProgressBar1.Position=" + std::to_string(drive - 2);
  Lines out;
  bool inside = false;
  for (const std::string& line : pass) {
    if (line.starts_with("ProgressBar1.Position=")) {
      // Each progress line opens or closes the slot and is itself left out. Z has no later step,
      // so its slot runs to the end of the pass.
      inside = line == step;
    } else if (inside) {
      out.push_back(line);
    }
  }
  return out;
}

// The part may stand anywhere in a line: "Label15" picks out the three total labels 157, 158 and
// 159 together.
Lines Matching(const Lines& pass, std::string_view part) {
  Lines out;
  for (const std::string& line : pass)
    if (line.find(part) != std::string::npos) out.push_back(line);
  return out;
}

// Truncation toward zero shows below zero: -1 gives 0, where a right shift would give -1, and
// -2097151 becomes -2047 and then -1. The two limits show that the division holds over the whole
// 64-bit range.
TEST(Megabytes, DivideTwiceTruncatingTowardZero) {
  struct Case {
    std::int64_t bytes;
    std::int64_t megabytes;
  };
  const Case cases[] = {
      {-1, 0},
      {0, 0},
      {1048575, 0},
      {1048576, 1},
      {2097151, 1},
      {-1048576, -1},
      {-2097151, -1},
      {2147483648 * MB, 2147483648},  // past 32 bits: exact, not wrapped
      {std::numeric_limits<std::int64_t>::max(), 8796093022207},
      {std::numeric_limits<std::int64_t>::min(), -8796093022208},
  };
  for (const Case& c : cases) EXPECT_EQ(Megabytes(c.bytes), c.megabytes) << c.bytes;
}

TEST(SurveyPass, WritesEveryValueInOrder) {
  // The three drives cover a plain answer, a failed size and figures that are not whole megabytes.
  // E adds 5 to the free total but 0 to the size total, which stays at 3, and its gauge gets 0 - 5
  // = -5. Z has 0 MB free of 1 MB, so only the size total grows, to 4.
  const Lines pass = Pass({
      {3, 1 * MB, 3 * MB},      // C
      {5, 5 * MB, -1},          // E: the size query fails
      {26, MB - 1, 2 * MB - 1}, // Z: under a megabyte free
  });
  Lines expected = {
      "Panel6.Visible=true",
      "ProgressBar1.Position=0",
      "ProgressBar1.Position=1",
      "Label157.Caption=1 Drives",
      "Label159.Caption=1",
      "Drive3.Visible=true",
      "Free3.Caption=1 MB",
      "DriveComboBox3.Drive=C",
      "Label158.Caption=3",
      "Gauge1.MaxValue=3",
      "Gauge1.Progress=2",
      "Size3.Caption=3 MB",
      "ProgressBar1.Position=2",
      "ProgressBar1.Position=3",
      "Label157.Caption=2 Drives",
      "Label159.Caption=6",
      "Drive5.Visible=true",
      "Free5.Caption=5 MB",
      "DriveComboBox5.Drive=E",
      "Label158.Caption=3",
      "Gauge3.MaxValue=0",
      "Gauge3.Progress=-5",
      "Size5.Caption=0 MB",
  };
  // F to Y do not answer and leave nothing but their steps. Step 24 is Z's own, so Z's lines must
  // follow it.
  AppendPositions(expected, 4, 24);
  for (const char* line : {"Label157.Caption=3 Drives", "Label159.Caption=6", "Drive26.Visible=true",
                           "Free26.Caption=0 MB", "DriveComboBox26.Drive=Z", "Label158.Caption=4",
                           "Gauge24.MaxValue=1", "Gauge24.Progress=1", "Size26.Caption=1 MB"})
    expected.push_back(line);
  EXPECT_EQ(pass, expected);
}

// A gauge's number is the drive's less 2, while the other controls of a slot carry the drive
// number itself: drive 4 goes with Gauge2. Each drive runs alone, so the totals in its slot are
// its own figures.
TEST(SurveyPass, EachSlotWritesItsOwnControls) {
  struct Case {
    DriveFigures drive;
    Lines slot;
  };
  const Case cases[] = {
      {{4, 2 * MB - 1, -1},  // failed size query: 0 MB, yet the drive counts
       {"Label157.Caption=1 Drives", "Label159.Caption=1", "Drive4.Visible=true", "Free4.Caption=1 MB",
        "DriveComboBox4.Drive=D", "Label158.Caption=0", "Gauge2.MaxValue=0", "Gauge2.Progress=-1", "Size4.Caption=0 MB"}},
      {{10, MB - 1, MB - 1},  // under a megabyte
       {"Label157.Caption=1 Drives", "Label159.Caption=0", "Drive10.Visible=true", "Free10.Caption=0 MB",
        "DriveComboBox10.Drive=J", "Label158.Caption=0", "Gauge8.MaxValue=0", "Gauge8.Progress=0", "Size10.Caption=0 MB"}},
      {{11, 5 * MB, 3 * MB},  // free above size: the gauge is handed a negative share and clamps it
       {"Label157.Caption=1 Drives", "Label159.Caption=5", "Drive11.Visible=true", "Free11.Caption=5 MB",
        "DriveComboBox11.Drive=K", "Label158.Caption=3", "Gauge9.MaxValue=3", "Gauge9.Progress=-2", "Size11.Caption=3 MB"}},
      {{12, 3 * MB - 1, 4 * MB - 1},  // the share is the difference of the truncated figures
       {"Label157.Caption=1 Drives", "Label159.Caption=2", "Drive12.Visible=true", "Free12.Caption=2 MB",
        "DriveComboBox12.Drive=L", "Label158.Caption=3", "Gauge10.MaxValue=3", "Gauge10.Progress=1", "Size12.Caption=3 MB"}},
      {{25, 0xFFFFFFFF, 0x1FFFFFFFF},  // only -1 fails: the whole 64-bit value is compared
       {"Label157.Caption=1 Drives", "Label159.Caption=4095", "Drive25.Visible=true", "Free25.Caption=4095 MB",
        "DriveComboBox25.Drive=Y", "Label158.Caption=8191", "Gauge23.MaxValue=8191", "Gauge23.Progress=4096",
        "Size25.Caption=8191 MB"}},
      {{20, -2, -2},  // a negative count other than -1 is an answer
       {"Label157.Caption=1 Drives", "Label159.Caption=0", "Drive20.Visible=true", "Free20.Caption=0 MB",
        "DriveComboBox20.Drive=T", "Label158.Caption=0", "Gauge18.MaxValue=0", "Gauge18.Progress=0", "Size20.Caption=0 MB"}},
      {{26, 2147483648 * MB, 3 * 2147483648 * MB},  // beyond 2^31 MB: exact figures
       {"Label157.Caption=1 Drives", "Label159.Caption=2147483648", "Drive26.Visible=true",
        "Free26.Caption=2147483648 MB", "DriveComboBox26.Drive=Z", "Label158.Caption=6442450944",
        "Gauge24.MaxValue=6442450944", "Gauge24.Progress=4294967296", "Size26.Caption=6442450944 MB"}},
  };
  for (const Case& c : cases) {
    const Lines pass = Pass({c.drive});
    EXPECT_EQ(SlotLines(pass, c.drive.drive), c.slot) << "drive " << c.drive.drive;
    // The two lines before the first step and the 24 steps are there in any pass. Counting them
    // with the slot catches a write made outside it, which SlotLines would not show.
    EXPECT_EQ(pass.size(), 2u + 24u + c.slot.size()) << "drive " << c.drive.drive;
  }
}

TEST(SurveyPass, TotalsOverAllLettersGoPast32Bits) {
  std::vector<DriveFigures> drives;
  // 2^60 bytes are 2^40 MB, so the free total is 24 x 2^40. The totals have to be summed in
  // megabytes: 24 x 2^60 bytes would not fit in a signed 64-bit number.
  for (DriveNumber d = kFirstDrive; d <= kLastDrive; ++d) drives.push_back({d, std::int64_t(1) << 60, std::int64_t(1) << 61});
  const Lines pass = Pass(drives);
  // A drive that answers writes nine lines, so the last nine are Z's and hold the final totals:
  // the count first, free second and size sixth.
  const Lines tail(pass.end() - 9, pass.end());
  EXPECT_EQ(tail[0], "Label157.Caption=24 Drives");
  EXPECT_EQ(tail[1], "Label159.Caption=26388279066624");  // 24 x 2^40
  EXPECT_EQ(tail[5], "Label158.Caption=52776558133248");  // 24 x 2^41
  // 24 drive panels and Panel6.
  EXPECT_EQ(Matching(pass, ".Visible=true").size(), 25u);
}

// Runs four passes with different drives into one recorder. Totals must start from 0 in each, and
// a drive that no longer answers must get no writes at all.
TEST(SurveyPass, KeepsNothingBetweenPasses) {
  TableDriveSpace space;
  SurveyRecorder recorder;
  const auto run = [&](const std::vector<DriveFigures>& drives) {
    space = TableDriveSpace(drives);
    // The recorder keeps the lines of earlier passes, so their count marks where this pass begins.
    const std::size_t before = recorder.Lines().size();
    RunSurveyPass(space, recorder);  // one recorder over all passes: nothing is read back
    // A copy, so the result stays valid when later passes add lines to the recorder.
    return Lines(recorder.Lines().begin() + std::ptrdiff_t(before), recorder.Lines().end());
  };

  const Lines both = run({{3, 10 * MB, 20 * MB}, {4, 1 * MB, 2 * MB}});
  // The totals are written anew after each drive that answers: 10 and then 10 + 1 = 11 free, 20
  // and then 22 in size.
  EXPECT_EQ(Matching(both, "Label15"),
            (Lines{"Label157.Caption=1 Drives", "Label159.Caption=10", "Label158.Caption=20",
                   "Label157.Caption=2 Drives", "Label159.Caption=11", "Label158.Caption=22"}));

  // C is gone: D alone is counted, from 0 again; C's panel is neither hidden nor rewritten.
  const Lines onlyD = run({{4, 1 * MB, 2 * MB}});
  // Had the first pass's totals been kept, this would read 3 Drives, 12 and 24.
  EXPECT_EQ(Matching(onlyD, "Label15"),
            (Lines{"Label157.Caption=1 Drives", "Label159.Caption=1", "Label158.Caption=2"}));
  EXPECT_EQ(Matching(onlyD, "Visible"), (Lines{"Panel6.Visible=true", "Drive4.Visible=true"}));
  // The dot at the end keeps "Gauge1." from matching Gauge10 and the like.
  for (const char* control : {"Drive3.", "Free3.", "Size3.", "Gauge1.", "DriveComboBox3."})
    EXPECT_TRUE(Matching(onlyD, control).empty()) << control;

  // Nothing answers: only the foot panel and the progress bar are written.
  Lines nothing = {"Panel6.Visible=true"};
  AppendPositions(nothing, 0, 24);
  EXPECT_EQ(run({}), nothing);

  // A drive that first answers in a later pass is shown by it.
  const Lines lateF = run({{6, 7 * MB, 9 * MB}});
  EXPECT_EQ(Matching(lateF, "Visible"), (Lines{"Panel6.Visible=true", "Drive6.Visible=true"}));
  EXPECT_EQ(Matching(lateF, "Label15"),
            (Lines{"Label157.Caption=1 Drives", "Label159.Caption=7", "Label158.Caption=9"}));
}

// Records each query with the number of writes made before it.
class QueryLog final : public DriveSpace {
 public:
  struct Query {
    // The start of a pass concerns no drive and is logged with drive number 0.
    char kind;  // 's' start of pass, 'f' free, 't' total
    DriveNumber drive;
    // The recorder's line count at the moment of the query, which places the query between two
    // writes.
    std::size_t writesBefore;
    // Lets the test compare whole lists of queries with EXPECT_EQ.
    bool operator==(const Query&) const = default;
  };

  // Only references are kept: the table and the recorder must outlive the log, and the recorder
  // must be the one the pass writes to, or the counts mean nothing.
  QueryLog(TableDriveSpace& table, const SurveyRecorder& recorder) : FTable(table), FRecorder(recorder) {}
  void StartPass() override {
    FQueries.push_back({'s', 0, FRecorder.Lines().size()});
    FTable.StartPass();
  }
  std::int64_t DriveFreeBytes(DriveNumber d) override {
    FQueries.push_back({'f', d, FRecorder.Lines().size()});
    return FTable.DriveFreeBytes(d);
  }
  std::int64_t DriveTotalBytes(DriveNumber d) override {
    FQueries.push_back({'t', d, FRecorder.Lines().size()});
    return FTable.DriveTotalBytes(d);
  }
  // Passed on without an entry, so a call to it would not show in the list of queries.
  DriveIdentity Identify(DriveNumber d) override { return FTable.Identify(d); }
  const std::vector<Query>& Queries() const { return FQueries; }

 private:
  TableDriveSpace& FTable;
  const SurveyRecorder& FRecorder;
  std::vector<Query> FQueries;
};

// C answers and takes two queries; D to Z do not and are asked for their free space only, never
// for their size.
TEST(SurveyPass, StartsThePassThenAsksFreeBeforeTheStepAndSizeAfterTheComboBox) {
  TableDriveSpace table({{3, 1 * MB, 3 * MB}});
  SurveyRecorder recorder;
  QueryLog log(table, recorder);
  RunSurveyPass(log, recorder);

  const Lines& lines = recorder.Lines();
  std::vector<QueryLog::Query> expected = {
      {'s', 0, 0},   // once, before anything else
      {'f', 3, 2},   // after Panel6 and Position=0, before Position=1
      {'t', 3, 8},   // after DriveComboBox3.Drive, before Label158
      {'f', 4, 12},  // after Size3.Caption, before Position=2
  };
  // From E on, each query follows exactly one more write, the step of the letter before: E is
  // asked after 13 lines, Z after 34.
  for (DriveNumber d = 5; d <= kLastDrive; ++d) expected.push_back({'f', d, 12 + std::size_t(d - 4)});
  EXPECT_EQ(log.Queries(), expected);
  EXPECT_EQ(table.Passes(), 1);
  EXPECT_EQ(lines[7], "DriveComboBox3.Drive=C");
  EXPECT_EQ(lines[8], "Label158.Caption=3");
}

// Values are written as given: spaces around a caption stay, a negative progress is not clamped,
// and 4294967296, which is 2^32, is not cut to 32 bits.
TEST(SurveyRecorder, WritesOneLinePerWrite) {
  SurveyRecorder r;
  r.SetVisible("Drive7", false);
  r.SetCaption("Label157", "  spaced text  ");
  r.SetPosition("ProgressBar1", 24);
  r.SetMaxValue("Gauge5", 4294967296);
  r.SetProgress("Gauge5", -3);
  r.SelectDrive("DriveComboBox7", 'G');
  EXPECT_EQ(r.Lines(), (Lines{"Drive7.Visible=false", "Label157.Caption=  spaced text  ", "ProgressBar1.Position=24",
                              "Gauge5.MaxValue=4294967296", "Gauge5.Progress=-3", "DriveComboBox7.Drive=G"}));
}

}  // namespace
