#pragma once
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The calls of `member` in the log python3-dbusmock writes (-l), each without its time stamp. A
// call takes a line, and more where a text in it holds line breaks: only a call's first line
// begins with a time stamp.
inline std::vector<std::string> DaemonCalls(const std::string& log, const std::string& member) {
  std::vector<std::string> calls;
  std::istringstream in(log);
  bool taking = false;
  for (std::string line; std::getline(in, line);) {
    const std::size_t blank = line.find(' ');
    const bool stamped = blank != std::string::npos && blank >= 12 && line.find_first_not_of("0123456789.") == blank &&
                         line.find('.') < blank;
    if (stamped) {
      taking = line.compare(blank + 1, member.size() + 1, member + " ") == 0;
      if (taking) calls.push_back(line.substr(blank + 1));
    } else if (taking) {
      calls.back() += "\n" + line;
    }
  }
  return calls;
}

// The calls of `member` in the log file at `path`.
inline std::vector<std::string> DaemonCallsIn(const std::string& path, const std::string& member) {
  std::ifstream in(path);
  std::stringstream log;
  log << in.rdbuf();
  return DaemonCalls(log.str(), member);
}
