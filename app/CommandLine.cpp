/*
 * Turns the program's arguments into either an answer to show without a window or the warning
 * options the window starts with. AnswerCommandLine first tries --help or --version standing
 * alone, through HelpOrVersion, and then reads the warning options from left to right, passing
 * each value to the parsers the settings file also uses. AnswerHelpOrVersion shares the helper but
 * prints the text itself, for a caller with its own name and help. An empty result from either
 * means the command line was not answered here.
 */
#include "app/CommandLine.h"

#include <string_view>

#include "app/Settings.h"

namespace {

// The ranges, defaults and number of bad lines told are plain text here, so a change to
// ParseWarnAt, ParseWarnBelow, kProblemsTold or the default constants has to be repeated in this
// text.
constexpr const char* kHelp =
    "Usage: quenlow [--warn-at PERCENT] [--warn-below SIZE]\n"
    "       quenlow --help | --version\n"
    "\n"
    "Shows, in one window, the size and free space in megabytes of every drive from C to Z\n"
    "that answers, with a gauge of the used share, under a header with the number of drives\n"
    "and the totals. The drives are surveyed at start, on a click on the window or the header,\n"
    "and every five seconds. On Linux each mounted disk or network filesystem gets a letter:\n"
    "C is /, the others take D, E, ... in mount order and keep their letter while mounted.\n"
    "\n"
    "When a drive's used share reaches the warning level and less than the warning amount\n"
    "is free, a desktop notification says so once (on Windows, a message in the notification\n"
    "area; where neither answers, a notice box of the program's own); at 99 % with less than\n"
    "a tenth of the amount free an urgent one replaces it. A drive warns again only after\n"
    "falling 5 points below the level or having twice the amount free. Drives mounted\n"
    "read-only, discs and disc images, and drives the settings file ignores never warn.\n"
    "\n"
    "  --warn-at PERCENT  the warning level, 50 to 100 (default 95), or off for no warnings\n"
    "  --warn-below SIZE  the warning amount, such as 500M, 10G or 1T (binary: 1G is 1024 MB;\n"
    "                     default 10G), or off to warn by the share alone\n"
    "  --help             show this text\n"
    "  --version          show the version\n"
    "\n"
    "Settings file (read once at start, never written; the command line wins):\n"
    "  Linux    $XDG_CONFIG_HOME/quenlow/quenlow.conf, by default ~/.config/quenlow/quenlow.conf\n"
    "  Windows  %APPDATA%\\Quenlow\\quenlow.ini\n"
    "It holds the lines  warn-at = PERCENT  and  warn-below = SIZE  (each also off), and any\n"
    "number of  ignore = PLACE  lines, each a mount point (Linux) or drive letter such as E:\n"
    "(Windows) never to warn of; lines starting with # or ; are comments. A bad line is\n"
    "reported, naming the file and line, and ignored: on standard error, on Windows in the\n"
    "notice box; past the first five, the rest are counted.\n"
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
  // argc counts the program's name, so 2 means exactly one argument. With more, as in --help
  // --warn-at 95, nothing is returned and AnswerCommandLine then refuses --help as unknown.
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
  constexpr std::string_view kWarnBelow = "--warn-below";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::string_view option;
    // The option must be the whole argument or be followed at once by =, so --warn-at and
    // --warn-at=90 match, while --warn-atx leaves option empty and is refused.
    for (const std::string_view o : {kWarnAt, kWarnBelow})
      if (arg == o || (arg.starts_with(o) && arg.substr(o.size()).starts_with('='))) option = o;
    if (option.empty()) return CommandLineAnswer{2, "quenlow: unknown option or argument; try 'quenlow --help'\n"};
    // Stays empty when the option is the last argument, which ends in the same message as a bad
    // value. A following argument is taken as the value whatever it looks like, and ++i keeps the
    // loop from reading it again.
    std::optional<std::string_view> value;
    // For --warn-at=90 the argument has 12 characters and the option 9, so the value starts at
    // index 10, past the =. With nothing after the = the value is empty and refused; the next
    // argument is not taken instead.
    if (arg.size() > option.size())
      value = arg.substr(option.size() + 1);
    else if (i + 1 < argc)
      value = argv[++i];
    if (option == kWarnAt) {
      // The result goes straight into options, so a repeated option overrides the earlier one. A
      // bad value leaves this field empty while options read before it stay set, so options count
      // only when nothing is returned.
      options.warnAt = value ? ParseWarnAt(*value) : std::nullopt;
      if (!options.warnAt)
        return CommandLineAnswer{2, "quenlow: --warn-at takes a percent from 50 to 100, or off; try 'quenlow --help'\n"};
    } else {
      options.warnBelow = value ? ParseWarnBelow(*value) : std::nullopt;
      if (!options.warnBelow)
        return CommandLineAnswer{
            2, "quenlow: --warn-below takes a size such as 500M, 10G or 1T, or off; try 'quenlow --help'\n"};
    }
  }
  return std::nullopt;
}
