#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "survey/SurveyPass.h"
#include "survey/SurveyRecorder.h"
#include "survey/TableDriveSpace.h"
#include "tests/support/RenderTool.h"

namespace {

class SurveyCommand : public RenderToolTest {};

std::string Recorded(const std::vector<std::vector<DriveFigures>>& passes) {
  std::string out;
  for (std::size_t i = 0; i < passes.size(); ++i) {
    if (i > 0) out += "---\n";
    TableDriveSpace drives(passes[i]);
    SurveyRecorder recorder;
    RunSurveyPass(drives, recorder);
    for (const std::string& line : recorder.Lines()) out += line + "\n";
  }
  return out;
}

TEST_F(SurveyCommand, PrintsEveryWriteOfEveryBlock) {
  const std::string drives = Write("drives",
                                   "# two drives, then D alone, then none, then a spare block\n"
                                   "C 1048576 2097152\n"
                                   "\n"
                                   "  e\t-1   9223372036854775807  # free query fails: E is left out\n"
                                   "z 5 -1\r\n"
                                   "---\n"
                                   "D 3145728 1048576\n"
                                   "  ---  # comment after the separator\n"
                                   "---\n"
                                   "C -9223372036854775808 -2\n");
  const Result r = Run({"survey", drives});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, Recorded({
                       {{3, 1048576, 2097152}, {5, -1, INT64_MAX}, {26, 5, -1}},
                       {{4, 3145728, 1048576}},
                       {},
                       {{3, INT64_MIN, -2}},
                   }));
  EXPECT_TRUE(r.out.starts_with("Panel6.Visible=true\nProgressBar1.Position=0\nProgressBar1.Position=1\n"
                                "Label157.Caption=1 Drives\nLabel159.Caption=1\nDrive3.Visible=true\n"
                                "Free3.Caption=1 MB\nDriveComboBox3.Drive=C\nLabel158.Caption=2\n"
                                "Gauge1.MaxValue=2\nGauge1.Progress=1\nSize3.Caption=2 MB\n"));
}

// Reads until `size` bytes have come, the writer closes, or nothing has come for 30 s.
std::string ReadUpTo(int fd, std::size_t size) {
  std::string text;
  char buffer[4096];
  while (text.size() < size) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 30000) != 1) break;
    const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, size - text.size()));
    if (n <= 0) break;
    text.append(buffer, std::size_t(n));
  }
  return text;
}

// Fed through a FIFO one block at a time, the tool prints each pass while the next is still to
// come, so that what it holds does not grow with the number of passes.
TEST_F(SurveyCommand, PrintsEachPassAsItIsMade) {
  const std::string fifo = (dir / "drives").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::FILE* tool = ::popen(CommandLine({"survey", fifo}).c_str(), "r");
  ASSERT_NE(tool, nullptr);
  const int feed = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);  // once the tool opens it
  ASSERT_GE(feed, 0);

  const std::string first = Recorded({{{3, 1, 2}}});
  const std::string both = Recorded({{{3, 1, 2}}, {{4, 5, 6}}});
  ASSERT_TRUE(::write(feed, "C 1 2\n---\n", 10) == 10);
  EXPECT_EQ(ReadUpTo(fileno(tool), first.size()), first);
  ASSERT_TRUE(::write(feed, "D 5 6\n", 6) == 6);
  ::close(feed);
  EXPECT_EQ(ReadUpTo(fileno(tool), both.size() - first.size()), both.substr(first.size()));
  const int status = ::pclose(tool);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(SurveyCommand, AnEmptyFileIsOnePassWhereNothingAnswers) {
  const Result r = Run({"survey", Write("empty", "")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, Recorded({{}}));
}

TEST_F(SurveyCommand, RefusesBadInputWithOneLineAndStatus2) {
  struct Case {
    const char* text;
    const char* line;                                // ":N:", the line the error names
    std::vector<std::vector<DriveFigures>> printed = {};  // the passes made before it
  };
  const Case cases[] = {
      {"A 1 2\n", ":1:"},
      {"C 1 2\n\nb 1 2\n", ":3:"},
      {"CD 1 2\n", ":1:"},
      {"3 1 2\n", ":1:"},
      {"C 1 2\nc 3 4\n", ":2:"},  // repeated in one block, whatever the case
      {"C 1\n", ":1:"},
      {"C\n", ":1:"},
      {"C 1 2 3\n", ":1:"},
      {"C 1 2x\n", ":1:"},
      {"C +1 2\n", ":1:"},
      {"C 1 0x10\n", ":1:"},
      {"C 1.5 2\n", ":1:"},
      {"C 9223372036854775808 2\n", ":1:"},
      {"C 1 -9223372036854775809\n", ":1:"},
      {"C 1 2\n---\nD 1 2\n----\n", ":4:", {{{3, 1, 2}}}},
      {"C 1 2\n---\n---\nC x 2\n", ":4:", {{{3, 1, 2}}, {}}},
  };
  for (const Case& c : cases) {
    const std::string path = Write("drives", c.text);
    const Result r = Run({"survey", path});
    EXPECT_EQ(r.status, 2) << c.text;
    EXPECT_EQ(r.out, Recorded(c.printed)) << c.text;
    EXPECT_NE(r.err.find(path + c.line), std::string::npos) << c.text << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  // The same letter in two blocks is fine.
  EXPECT_EQ(Run({"survey", Write("drives", "C 1 2\n---\nC 1 2\n")}).status, 0);
}

TEST_F(SurveyCommand, RefusesBadCommandLines) {
  const std::vector<std::string> args[] = {
      {"survey"},
      {"survey", "--bogus"},
      {"survey", (dir / "missing").string()},
      {"survey", dir.string()},  // a directory
      {"survey", Write("a", ""), Write("b", "")},
      {"survey", "--live", "extra"},
      {"bogus"},
  };
  for (const std::vector<std::string>& a : args) {
    const Result r = Run(a);
    EXPECT_EQ(r.status, 2) << testing::PrintToString(a);
    EXPECT_EQ(r.out, "") << testing::PrintToString(a);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << testing::PrintToString(a) << ": " << r.err;
  }
}

TEST_F(SurveyCommand, LiveSurveysThisMachine) {
  const Result r = Run({"survey", "--live"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.starts_with("Panel6.Visible=true\nProgressBar1.Position=0\n"));
  EXPECT_NE(r.out.find("Drive3.Visible=true\n"), std::string::npos) << "the root filesystem is C";
  EXPECT_EQ(r.out.find("---"), std::string::npos);
}

}  // namespace
