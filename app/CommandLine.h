#pragma once
#include <cstdio>
#include <optional>
#include <string_view>

// `--help` or `--version` as the only argument: prints `help`, or "PROGRAM VERSION", to `out` and
// returns 0; nothing for any other command line.
std::optional<int> AnswerHelpOrVersion(std::string_view program, const char* help, int argc, const char* const* argv,
                                       std::FILE* out);

// The window program takes no arguments but the two every Linux program answers. Returns the exit
// status when the command line is answered here (--help and --version: 0; anything else: one line
// on `err` and 2), nothing when the window should open.
std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err);
