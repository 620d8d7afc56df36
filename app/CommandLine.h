#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

// `--help` or `--version` as the only argument: prints `help`, or "PROGRAM VERSION", to `out` and
// returns 0; nothing for any other command line.
std::optional<int> AnswerHelpOrVersion(std::string_view program, const char* help, int argc, const char* const* argv,
                                       std::FILE* out);

// A command line answered without opening the window: the exit status and the text to show, meant
// for standard output when the status is 0 and for standard error otherwise. Where the text goes
// is the platform's (platform/CommandLineOutput.h).
struct CommandLineAnswer {
  int status = 0;
  std::string text;
};

// What the command line sets for the window.
struct CommandLineOptions {
  std::optional<int> warnAt;  // --warn-at, where given: 50 to 100, or kWarningsOff
  std::optional<std::int64_t> warnBelow;  // --warn-below, where given: bytes, or kAmountOff
};

// The window program takes --warn-at PERCENT and --warn-below SIZE (each also as --OPTION=VALUE),
// or --help or --version alone.
// Nothing when the window should open, with `options` set; --help and --version answer with status
// 0, anything else with one line and status 2.
std::optional<CommandLineAnswer> AnswerCommandLine(int argc, const char* const* argv, CommandLineOptions& options);
