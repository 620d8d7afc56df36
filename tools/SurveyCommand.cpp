// quenlow-render survey DRIVES | --live: runs survey passes against a recorder and prints every
// write, one per line, with a line "---" between passes. Each pass is printed as soon as it is
// made; when the input turns out bad midway, the passes before it have been printed, and the error
// line and the exit status say that the output is not whole.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/DriveList.h"
#include "survey/SurveyPass.h"
#include "survey/SurveyRecorder.h"
#include "survey/TableDriveSpace.h"
#include "tools/Commands.h"
#include "tools/DrivesFile.h"
#include "tools/Printable.h"

namespace {

// Flushed at once, so that a reader sees each pass as it is made and a failed write stops the run.
bool Print(const SurveyRecorder& pass, bool first) {
  std::string out = first ? "" : "---\n";
  for (const std::string& line : pass.Lines()) out.append(line).push_back('\n');
  return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0;
}

int CannotWrite() { return Refuse("survey", std::string("standard output: ") + std::strerror(errno)); }

}  // namespace

int SurveyCommand(const std::vector<std::string>& args) {
  if (args.size() != 1) return Refuse("survey", "usage: quenlow-render survey DRIVES | --live");
  const std::string& arg = args[0];

  if (arg == "--live") {
    const std::unique_ptr<DriveList> drives = OpenDriveList();
    SurveyRecorder pass;
    RunSurveyPass(*drives, pass);
    if (!Print(pass, true)) return CannotWrite();
  } else {
    if (arg.starts_with("-")) return Refuse("survey", "unknown option " + Quoted(arg));
    DrivesReader reader(arg);
    for (bool first = true; const std::optional<DrivesBlock> block = reader.Next(); first = false) {
      TableDriveSpace drives(*block);
      SurveyRecorder pass;
      RunSurveyPass(drives, pass);
      if (!Print(pass, first)) return CannotWrite();
    }
    if (!reader.Error().empty()) return Refuse("survey", reader.Error());
  }
  return 0;
}
