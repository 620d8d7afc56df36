#include <cstdio>

#include "tools/Commands.h"

int SurveyCommand(const std::vector<std::string>&) {
  std::fprintf(stderr, "quenlow-render: 'survey' is not built yet\n");
  return 2;
}
