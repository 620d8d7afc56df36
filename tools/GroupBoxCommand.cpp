#include <cstdio>

#include "tools/Commands.h"

int GroupBoxCommand(const std::vector<std::string>&) {
  std::fprintf(stderr, "quenlow-render: 'groupbox' is not built yet\n");
  return 2;
}
