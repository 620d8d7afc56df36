#pragma once
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// The lines of a checker's report (lintian, appstreamcli) whose kind is one of the letters given,
// as in "E: ..." for an error, "W: ..." for a warning, "I: ..." for an informational remark.
inline std::vector<std::string> Remarks(const std::string& report, std::string_view kinds) {
  std::vector<std::string> lines;
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);)
    if (line.size() > 2 && line[1] == ':' && line[2] == ' ' && kinds.find(line[0]) != std::string_view::npos)
      lines.push_back(line);
  return lines;
}
