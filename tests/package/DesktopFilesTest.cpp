#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/CheckerRemarks.h"
#include "tests/support/RunCommand.h"

namespace {

const std::string kData = QUENLOW_SOURCE_DIR "/data/";

// The checkers the desktop's own tools are held to; each may only pass, and say nothing more
// than that it passed, so hints and warnings fail too.
TEST(DesktopFiles, PassTheirCheckersWithoutAnyRemark) {
  const std::string commands[] = {
      "desktop-file-validate '" + kData + "quenlow.desktop'",
      "groff -man -ww -z '" + kData + "quenlow.1'",
      "groff -man -ww -z '" + kData + "quenlow-render.1'",
  };
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    const CommandResult r = RunCommand(command);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "");
  }
}

// The metadata checker finds no error and nothing to warn of. Its informational remarks differ
// between its releases (0.16 on Debian 12 does not know <developer>, which 1.0 on Debian 13 asks
// for): they are reported, not held against the file.
TEST(DesktopFiles, MetainfoHasNoErrorNorWarning) {
  const CommandResult r = RunCommand("appstreamcli validate --no-net '" + kData + "io.github.quenlow.Quenlow.metainfo.xml'");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(Remarks(r.output, "EW"), std::vector<std::string>{}) << r.output;
  std::string told;
  for (const std::string& remark : Remarks(r.output, "IP")) told += (told.empty() ? "" : "; ") + remark;
  RecordProperty("appstreamcli", told.empty() ? "no remarks" : told);
  if (!told.empty()) std::printf("appstreamcli says: %s\n", told.c_str());
}

}  // namespace
