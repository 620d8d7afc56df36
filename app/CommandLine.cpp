#include "app/CommandLine.h"

#include <string_view>

namespace {

constexpr const char* kHelp =
    "Usage: quenlow [--help | --version]\n"
    "\n"
    "Shows, in one window, the size and free space in megabytes of every drive from C to Z\n"
    "that answers, with a gauge of the used share, under a header with the number of drives\n"
    "and the totals. The drives are surveyed at start, on a click on the window or the header,\n"
    "and every five seconds. On Linux each mounted disk or network filesystem gets a letter:\n"
    "C is /, the others take D, E, ... in mount order and keep their letter while mounted.\n"
    "\n"
    "Environment:\n"
    "  QUENLOW_SCALE  draw every pixel as an N x N block, N from 1 to 4\n"
    "  Xft.dpi        (X resource) without QUENLOW_SCALE, N is the dpi / 96, rounded\n"
    "  GDK_SCALE      without either, N is this number\n"
    "  DISPLAY        the X server to show the window on\n"
    "\n"
    "Exit status: 0 when the window was closed (or for --help and --version), 1 when there is\n"
    "no display to show it on, 2 for a bad command line.\n";

// The text for --help or --version as the only argument.
std::optional<std::string> HelpOrVersion(std::string_view program, const char* help, int argc,
                                         const char* const* argv) {
  if (argc != 2) return std::nullopt;
  const std::string_view arg = argv[1];
  if (arg == "--help" || arg == "-h") return help;
  if (arg == "--version") return std::string(program) + " " QUENLOW_VERSION "\n";
  return std::nullopt;
}

}  // namespace

std::optional<int> AnswerHelpOrVersion(std::string_view program, const char* help, int argc, const char* const* argv,
                                       std::FILE* out) {
  const std::optional<std::string> text = HelpOrVersion(program, help, argc, argv);
  if (!text) return std::nullopt;
  std::fputs(text->c_str(), out);
  return 0;
}

std::optional<CommandLineAnswer> AnswerCommandLine(int argc, const char* const* argv) {
  if (argc < 2) return std::nullopt;
  if (std::optional<std::string> text = HelpOrVersion("quenlow", kHelp, argc, argv)) return CommandLineAnswer{0, *text};
  return CommandLineAnswer{2, "quenlow: unknown option or argument; try 'quenlow --help'\n"};
}
