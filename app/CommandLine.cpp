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

}  // namespace

std::optional<int> AnswerHelpOrVersion(std::string_view program, const char* help, int argc, const char* const* argv,
                                       std::FILE* out) {
  if (argc != 2) return std::nullopt;
  const std::string_view arg = argv[1];
  if (arg == "--help" || arg == "-h") {
    std::fputs(help, out);
    return 0;
  }
  if (arg == "--version") {
    std::fprintf(out, "%.*s %s\n", int(program.size()), program.data(), QUENLOW_VERSION);
    return 0;
  }
  return std::nullopt;
}

std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  if (argc < 2) return std::nullopt;
  if (const std::optional<int> status = AnswerHelpOrVersion("quenlow", kHelp, argc, argv, out)) return status;
  std::fputs("quenlow: unknown option or argument; try 'quenlow --help'\n", err);
  return 2;
}
