// quenlow-render answers --help and --version as Linux programs do.
#include <string>

#include "tests/support/RenderTool.h"

namespace {

using HelpTest = RenderToolTest;

TEST_F(HelpTest, HelpAndVersionGoToStandardOutputWithStatusZero) {
  const Result version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "quenlow-render " QUENLOW_VERSION "\n");
  EXPECT_EQ(version.err, "");

  const Result help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  for (const char* word : {"Usage: quenlow-render", "survey", "window", "icon", "palette", "gradient", "groupbox",
                           "Exit status"})
    EXPECT_NE(help.out.find(word), std::string::npos) << word;

  const Result extra = Run({"--version", "now"});
  EXPECT_EQ(extra.status, 2);
  EXPECT_EQ(extra.out, "");
}

}  // namespace
