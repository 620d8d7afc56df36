#pragma once
#include <cstdio>
#include <optional>
#include <string>

// The program's settings file, which it only ever reads: on Linux
// $XDG_CONFIG_HOME/quenlow/quenlow.conf (~/.config/quenlow/quenlow.conf where that variable is
// unset, empty or not an absolute path), on Windows %APPDATA%\Quenlow\quenlow.ini.
struct SettingsFile {
  std::string path;                 // UTF-8, as told to the user; empty where there is no place for one
  std::optional<std::string> text;  // none when there is no such file, or it cannot be read
  std::string error;                // why a file that is there cannot be read; empty otherwise
};

SettingsFile ReadSettingsFile();

// For the platforms: takes the text of `f` as opened for reading (null: errno tells why it was not)
// into `file`, and closes it. A file that is not there is no error.
void TakeSettingsText(std::FILE* f, SettingsFile& file);

// Whether a line about a bad setting waits for the notice box once the window is up (Windows, where a
// program with a window has no standard error to speak of) rather than going to standard error.
bool SettingsProblemsInNoticeBox();
