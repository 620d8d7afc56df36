#include "app/CommandLine.h"

#include <string_view>

#include "app/Settings.h"

namespace {

constexpr const char* kHelp =
    "Usage: quenlow [--warn-at PERCENT]\n"
    "       quenlow --help | --version\n"
    "\n"
    "Shows, in one window, the size and free space in megabytes of every drive from C to Z\n"
    "that answers, with a gauge of the used share, under a header with the number of drives\n"
    "and the totals. The drives are surveyed at start, on a click on the window or the header,\n"
    "and every five seconds. On Linux each mounted disk or network filesystem gets a letter:\n"
    "C is /, the others take D, E, ... in mount order and keep their letter while mounted.\n"
    "\n"
    "When a drive's used share reaches the warning level, a desktop notification says so\n"
    "once (on Windows, a message in the notification area; where neither answers, a notice\n"
    "box of the program's own); at 99 % an urgent one replaces it. A drive warns again only\n"
    "after falling 5 points below the level.\n"
    "\n"
    "  --warn-at PERCENT  the warning level, 50 to 100 (default 95), or off for no warnings\n"
    "  --help             show this text\n"
    "  --version          show the version\n"
    "\n"
    "Settings file (read once at start, never written; the command line wins):\n"
    "  Linux    $XDG_CONFIG_HOME/quenlow/quenlow.conf, by default ~/.config/quenlow/quenlow.conf\n"
    "  Windows  %APPDATA%\\Quenlow\\quenlow.ini\n"
    "It holds the line  warn-at = PERCENT  (or off); lines starting with # or ; are comments.\n"
    "A bad line is reported, naming the file and line, and ignored: on standard error, on\n"
    "Windows in the notice box.\n"
    "\n"
    "Environment:\n"
    "  QUENLOW_SCALE  the scale N the window is shown at, 1 to 4, a decimal such as 1.5\n"
    "                 On Wayland, after QUENLOW_SCALE the compositor's scale for the window.\n"
    "  Xft.dpi        (X resource) without QUENLOW_SCALE, N is the dpi / 96 (144: 1.5)\n"
    "  GDK_SCALE      without either, N is this whole number\n"
    "                 On Windows the monitor's dpi / 96 comes after QUENLOW_SCALE instead.\n"
    "                 N is rounded to the nearest 1/120; whole scales show every pixel as a block.\n"
    "  WAYLAND_DISPLAY  the Wayland compositor to show the window on; when it is not set or\n"
    "                 no compositor answers (said on standard error), the X server\n"
    "  DISPLAY        the X server to show the window on\n"
    "  QUENLOW_BACKEND  x11 or wayland: that window system only, whatever the session is\n"
    "\n"
    "Exit status: 0 when the window was closed (or for --help and --version), 1 when there is\n"
    "no display to show it on (or QUENLOW_BACKEND is neither x11 nor wayland), 2 for a bad command line (such as a bad --warn-at value).\n";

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

std::optional<CommandLineAnswer> AnswerCommandLine(int argc, const char* const* argv, CommandLineOptions& options) {
  if (std::optional<std::string> text = HelpOrVersion("quenlow", kHelp, argc, argv)) return CommandLineAnswer{0, *text};
  constexpr std::string_view kWarnAt = "--warn-at";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::optional<std::string_view> value;
    if (arg == kWarnAt && i + 1 < argc)
      value = argv[++i];
    else if (arg.starts_with(kWarnAt) && arg.substr(kWarnAt.size()).starts_with('='))
      value = arg.substr(kWarnAt.size() + 1);
    else if (arg != kWarnAt)
      return CommandLineAnswer{2, "quenlow: unknown option or argument; try 'quenlow --help'\n"};
    options.warnAt = value ? ParseWarnAt(*value) : std::nullopt;
    if (!options.warnAt)
      return CommandLineAnswer{2, "quenlow: --warn-at takes a percent from 50 to 100, or off; try 'quenlow --help'\n"};
  }
  return std::nullopt;
}
