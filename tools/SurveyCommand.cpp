// quenlow-render survey DRIVES | --live: runs survey passes against a recorder and prints every
// write, one per line, with a line "---" between passes.
#include <cstdio>
#include <string>
#include <variant>

#include "platform/DriveList.h"
#include "survey/SurveyPass.h"
#include "survey/SurveyRecorder.h"
#include "survey/TableDriveSpace.h"
#include "tools/Commands.h"
#include "tools/DrivesFile.h"

namespace {

int Fail(const std::string& what) {
  std::fprintf(stderr, "quenlow-render survey: %s\n", what.c_str());
  return 2;
}

void Print(const std::vector<SurveyRecorder>& passes) {
  std::string out;
  for (std::size_t i = 0; i < passes.size(); ++i) {
    if (i > 0) out += "---\n";
    for (const std::string& line : passes[i].Lines()) out.append(line).push_back('\n');
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
}

}  // namespace

int SurveyCommand(const std::vector<std::string>& args) {
  if (args.size() != 1) return Fail("usage: quenlow-render survey DRIVES | --live");
  const std::string& arg = args[0];

  std::vector<SurveyRecorder> passes;
  if (arg == "--live") {
    const std::unique_ptr<DriveList> drives = OpenDriveList();
    RunSurveyPass(*drives, passes.emplace_back());
  } else {
    if (arg.starts_with("-")) return Fail("unknown option '" + arg + "'");
    auto parsed = ReadDrivesFile(arg);
    if (const std::string* error = std::get_if<std::string>(&parsed)) return Fail(*error);
    for (const DrivesBlock& block : std::get<std::vector<DrivesBlock>>(parsed)) {
      TableDriveSpace drives(block);
      RunSurveyPass(drives, passes.emplace_back());
    }
  }
  Print(passes);
  return 0;
}
