#include <cstdio>

#include "tools/Commands.h"

int GradientCommand(const std::vector<std::string>&) {
  std::fprintf(stderr, "quenlow-render: 'gradient' is not built yet\n");
  return 2;
}
