#pragma once
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "survey/TableDriveSpace.h"

// A DRIVES file: blocks separated by a line "---", one survey pass each. A line "C 1048576 2097152"
// says that drive C answers the free query with 1048576 bytes and the total query with 2097152
// (-1: that query fails); a letter a block leaves out fails both. "#" starts a comment; blank
// lines are ignored; letters are C to Z in either case.
using DrivesBlock = std::vector<DriveFigures>;

// The blocks of `text`, or for bad input one line that says what is wrong and where
// ("name:line: ..."). `name` is the file's name as the user gave it.
std::variant<std::vector<DrivesBlock>, std::string> ParseDrivesFile(std::string_view text, std::string_view name);

// As ParseDrivesFile, reading the file at `path`.
std::variant<std::vector<DrivesBlock>, std::string> ReadDrivesFile(const std::string& path);
