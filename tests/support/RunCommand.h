#pragma once
#include <stdio.h>
#include <sys/wait.h>

#include <cstddef>
#include <cstdlib>
#include <string>

struct CommandResult {
  int status = -1;     // the exit status; -1 when the command did not exit by itself
  std::string output;  // standard output and standard error together
};

// Runs a shell command and waits for it.
inline CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  for (std::size_t n; (n = ::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, n);
  const int raw = ::pclose(pipe);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return result;
}

// Runs a shell command quietly: whether it exited with status 0.
inline bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// `word` as one word of a shell command, whatever it holds.
inline std::string Quoted(const std::string& word) {
  std::string q = "'";
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}
