#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SettingsFile.h"
#include "survey/DriveWarnings.h"
#include "ui/Notice.h"

class TApplication;

// "50" to "100", or "off" (kWarningsOff); nothing for anything else.
std::optional<int> ParseWarnAt(std::string_view text);

// A size as "500M", "10G", "1T" (K, M, G, T in either case, each 1024 times the last, a B or iB
// after it allowed) in bytes, or "off" (kAmountOff); nothing for anything else, 0 and sizes past
// 64 bits among it.
std::optional<std::int64_t> ParseWarnBelow(std::string_view text);

// What the settings file sets, and what could not be taken from it.
struct Settings {
  int warnAt = kDefaultWarnAt;
  std::int64_t warnBelow = kDefaultWarnBelow;
  std::vector<std::string> ignore;    // as written: mount points, or drive letters as "E:"
  std::vector<std::string> problems;  // "quenlow: PATH:LINE: ..." each, without a newline
};

// How many bad lines are told one by one; the rest are counted in one more line.
constexpr std::size_t kProblemsTold = 5;

// The text of the settings file at `path`: lines of `warn-at = PERCENT`, `warn-below = SIZE` and
// `ignore = PLACE` (any number of them), blank lines and comments (lines that start with # or ;).
// A line that cannot be taken leaves the setting as it was, and says so in `problems`: the first
// kProblemsTold each, then one line counting the others.
Settings ParseSettings(std::string_view text, std::string_view path);

// The settings from the file as read: the defaults where there is none or it cannot be read.
Settings LoadSettings(const SettingsFile& file);

// Tells `problems` in the notice box, in one notice, once the main form's first frame is shown.
void TellAfterFirstFrame(TApplication& app, const std::vector<std::string>& problems);
