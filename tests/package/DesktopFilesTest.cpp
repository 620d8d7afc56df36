#include <gtest/gtest.h>

#include <string>

#include "tests/support/RunCommand.h"

namespace {

const std::string kData = QUENLOW_SOURCE_DIR "/data/";

// The checkers the desktop's own tools are held to; each may only pass, and say nothing more
// than that it passed, so hints and warnings fail too.
TEST(DesktopFiles, PassTheirCheckersWithoutAnyRemark) {
  struct Case {
    std::string command;
    bool silentWhenGood;
  };
  const Case cases[] = {
      {"desktop-file-validate '" + kData + "quenlow.desktop'", true},
      {"appstreamcli validate --no-net --strict '" + kData + "io.github.quenlow.Quenlow.metainfo.xml'", false},
      {"groff -man -ww -z '" + kData + "quenlow.1'", true},
      {"groff -man -ww -z '" + kData + "quenlow-render.1'", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const CommandResult r = RunCommand(c.command);
    EXPECT_EQ(r.status, 0) << r.output;
    if (c.silentWhenGood) {
      EXPECT_EQ(r.output, "");
    }
  }
}

}  // namespace
