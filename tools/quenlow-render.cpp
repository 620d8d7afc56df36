// quenlow-render: builds the program's controls headlessly and prints or writes what they show.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"
#include "tools/Commands.h"
#include "tools/Printable.h"

namespace {

// Pairs the word typed on the command line with the function that runs it; what that function
// returns becomes the exit status of the process.
struct Command {
  std::string_view name;
  int (*run)(const std::vector<std::string>&);
};

// main runs the first row whose name matches exactly. A new sub-command needs a row here, and its
// name is also spelled out by hand in kHelp and in the short usage line in main.
constexpr Command kCommands[] = {
    {"survey", SurveyCommand},     {"palette", PaletteCommand}, {"gradient", GradientCommand},
    {"groupbox", GroupBoxCommand}, {"window", WindowCommand},   {"icon", IconCommand},
};

constexpr const char* kHelp =
    "Usage: quenlow-render COMMAND ARGUMENTS...\n"
    "       quenlow-render --help | --version\n"
    "\n"
    "Builds Quenlow's window and controls without a display and prints or writes what they show.\n"
    "DRIVES is a file of passes separated by lines \"---\": one line per drive that answers,\n"
    "\"LETTER FREE TOTAL\" in bytes (-1: that query fails); --live asks this machine's drives.\n"
    "\n"
    "Commands:\n"
    "  survey DRIVES | --live              print the control writes of each pass\n"
    "  window (DRIVES | --live) OUT.png [--height H] [--scale N]\n"
    "                                      the main window after the passes\n"
    "  icon OUT.png [--size N]             the program's icon\n"
    "  palette [--colors N] [--direction D] [--start C] [--end C]\n"
    "                                      the gradient strip's palette, as text\n"
    "  gradient OUT.png --width W --height H [palette options] [--scale N]\n"
    "                                      the gradient strip\n"
    "  groupbox OUT.png --width W --height H [--style S] [--alignment A] [--caption T] [--color C]\n"
    "           [--thick-color C] [--highlight C] [--shadow C] [--draw-style S] [--scale N]\n"
    "                                      the framed caption box\n"
    "\n"
    "--scale N draws as a screen at that scale shows it: N from 1 to 4, a decimal (1.25, 1.5),\n"
    "rounded to the nearest 120th. Whole scales enlarge every pixel to a block; others draw at the\n"
    "screen's pixels, text at its scaled size, exactly as the window does.\n"
    "\n"
    "Exit status: 0 on success; 2, with one line on standard error, for bad input or an output\n"
    "that could not be written.\n";

}  // namespace

int main(int argc, char** argv) {
  // Guards the read of argv[1] and the start of the range argv + 2 further down, which both need
  // at least two entries.
  if (argc < 2) {
    std::fprintf(stderr, "usage: quenlow-render survey|palette|gradient|groupbox|window|icon ...; try --help\n");
    return 2;
  }
  // A returned value means the request was answered and ends the run with that status; an empty
  // one goes on to the table. Asking first keeps --help and --version from being reported as
  // unknown sub-commands.
  if (const auto status = AnswerHelpOrVersion("quenlow-render", kHelp, argc, argv, stdout)) return *status;
  const std::string_view name = argv[1];
  // For "icon a.png --size 32" argc is 5, and the function receives a.png, --size and 32. With a
  // bare "icon" the range is empty and the function gets an empty vector.
  for (const Command& c : kCommands)
    if (c.name == name) return c.run(std::vector<std::string>(argv + 2, argv + argc));
  // Quoted escapes control bytes and cuts the name after 24 characters, so the message stays on
  // one line whatever was typed.
  std::fprintf(stderr, "quenlow-render: unknown sub-command %s\n", Quoted(name).c_str());
  return 2;
}
