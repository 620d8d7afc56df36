#include <cstdio>

#include "tools/Commands.h"

int PaletteCommand(const std::vector<std::string>&) {
  std::fprintf(stderr, "quenlow-render: 'palette' is not built yet\n");
  return 2;
}
