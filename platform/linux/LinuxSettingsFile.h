#pragma once
#include <string>

// Where the settings file is, from XDG_CONFIG_HOME and HOME (either may be null): as the XDG base
// directory rules say, a value that is unset, empty or relative is ignored. Empty when neither
// gives a place.
std::string SettingsPathFrom(const char* xdgConfigHome, const char* home);
