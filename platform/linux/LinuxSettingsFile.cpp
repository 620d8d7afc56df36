/*
 * Derives the settings path from the environment and has TakeSettingsText fill the SettingsFile
 * from it.
 */
#include "platform/linux/LinuxSettingsFile.h"

#include <cstdlib>

#include "platform/SettingsFile.h"

std::string SettingsPathFrom(const char* xdgConfigHome, const char* home) {
  if (xdgConfigHome && xdgConfigHome[0] == '/') return std::string(xdgConfigHome) + "/quenlow/quenlow.conf";
  if (home && home[0] == '/') return std::string(home) + "/.config/quenlow/quenlow.conf";
  return {};
}

SettingsFile ReadSettingsFile() {
  SettingsFile file;
  file.path = SettingsPathFrom(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  // The stream is null when the file cannot be opened; e closes it in programs started meanwhile.
  if (!file.path.empty()) TakeSettingsText(std::fopen(file.path.c_str(), "rbe"), file);
  return file;
}

bool SettingsProblemsInNoticeBox() { return false; }
