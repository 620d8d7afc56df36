// quenlow-render: builds the program's controls headlessly and prints or writes what they show.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tools/Commands.h"
#include "tools/Printable.h"

namespace {

struct Command {
  std::string_view name;
  int (*run)(const std::vector<std::string>&);
};

constexpr Command kCommands[] = {
    {"survey", SurveyCommand},     {"palette", PaletteCommand}, {"gradient", GradientCommand},
    {"groupbox", GroupBoxCommand}, {"window", WindowCommand},   {"icon", IconCommand},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: quenlow-render survey|palette|gradient|groupbox|window|icon ...\n");
    return 2;
  }
  const std::string_view name = argv[1];
  for (const Command& c : kCommands)
    if (c.name == name) return c.run(std::vector<std::string>(argv + 2, argv + argc));
  std::fprintf(stderr, "quenlow-render: unknown sub-command %s\n", Quoted(name).c_str());
  return 2;
}
