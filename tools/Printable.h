#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// `text` as it may go to a terminal: control characters, DEL, C1 controls and bytes that are not
// UTF-8 become escapes (\0, \t, \n, \r, \x1b ...), so that a name with a newline or an escape
// sequence stays on one line and cannot drive the terminal. Past `maxChars` characters the rest
// is cut and "..." marks the cut. Applying it twice changes nothing more.
std::string Printable(std::string_view text, std::size_t maxChars = std::string_view::npos);

// A short piece of a field the user gave, in single quotes, for an error line.
std::string Quoted(std::string_view field);

// Prints "quenlow-render COMMAND: WHAT" as one printable line on stderr and returns 2, the exit
// status for input that is refused or output that could not be written.
int Refuse(std::string_view command, std::string_view what);
