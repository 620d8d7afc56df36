#pragma once
#include <string>
#include <string_view>

// Text is drawn as Windows-1252 bytes, one per character.

// The character a byte stands for. The five codes the code page leaves unassigned stand for the
// C1 controls of the same number, as Windows maps them.
char32_t FromWindows1252(unsigned char c);

// UTF-8 text from the system, such as a mount point, as text to draw: each character the code page
// has becomes its byte, and '?' stands for any other character, for each control character, for
// each of the three the "MS Sans Serif" face lacks (U+0192, U+02C6, U+02DC: it draws a bar), and
// for each malformed sequence (its longest start that some character could have, or one byte).
std::string ToWindows1252(std::string_view utf8);

// Windows-1252 bytes, such as a caption, as UTF-8 text for the system (e.g. a screen reader).
std::string Utf8FromWindows1252(std::string_view text);
