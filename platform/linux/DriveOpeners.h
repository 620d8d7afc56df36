#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Ways from a drive's warning to its files: programs started with the drive's folder as an
// argument, never through a shell, whatever the folder's name holds.

// "file:///media/u/R%26D" for "/media/u/R&D": every byte but the unreserved ones and / escaped.
std::string FileUri(std::string_view path);

// Starts `argv` (its first word looked up on PATH) with `environment` added to the program's own,
// without a shell and without waiting for it; whether it started.
bool StartProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});

// The command line of the desktop file's Exec key for opening `folder`, split as the Desktop
// Entry format quotes it: %f and %F become the folder, %u and %U its file:// URI, %% a percent
// sign, other field codes nothing; the folder is added at the end where no code takes it. Nothing
// where the entry has no Exec key or it cannot be split.
std::optional<std::vector<std::string>> ExecLine(std::string_view desktopFile, const std::string& folder);

// The first disk usage analyzer installed (GNOME's, KDE's, QDirStat), its desktop file looked for in
// the XDG data directories: its command line for `folder`. Nothing where none is.
std::optional<std::vector<std::string>> DiskUsageAnalyzer(const std::string& folder);
