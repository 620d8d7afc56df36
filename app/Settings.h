#pragma once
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

// What the settings file sets, and a line for each of its lines that could not be taken.
struct Settings {
  int warnAt = kDefaultWarnAt;
  std::vector<std::string> problems;  // "quenlow: PATH:LINE: ..." each, without a newline
};

// The text of the settings file at `path`: lines of `warn-at = PERCENT`, blank lines and comments
// (lines that start with # or ;). A line that cannot be taken leaves the setting as it was, and
// says so in `problems`.
Settings ParseSettings(std::string_view text, std::string_view path);

// The settings from the file as read: the defaults where there is none or it cannot be read.
Settings LoadSettings(const SettingsFile& file);

// Tells `problems` in the notice box, in one notice, once the main form's first frame is shown.
void TellAfterFirstFrame(TApplication& app, const std::vector<std::string>& problems);
