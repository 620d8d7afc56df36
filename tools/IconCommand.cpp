// quenlow-render icon OUT.png [--size N]: the program's icon, for the desktop's menus.
#include "platform/AppIcon.h"
#include "tools/Args.h"
#include "tools/Commands.h"

int IconCommand(const std::vector<std::string>& args) {
  ArgReader a("icon", args, {"--size"});
  const int size = a.Int("--size", 1, 1024).value_or(48);
  if (a.Positional().size() != 1) a.Fail("expects one output file, OUT.png");
  if (!a.Error().empty()) return a.Refuse();

  return a.WritePicture(a.Positional().front(), DrawAppIcon(size));
}
