#include <cstdio>

#include "tools/Commands.h"

int WindowCommand(const std::vector<std::string>&) {
  std::fprintf(stderr, "quenlow-render: 'window' is not built yet\n");
  return 2;
}
