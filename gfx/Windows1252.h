#pragma once
#include <optional>

// The code page of the classic bitmap faces, whose glyphs are indexed by byte.

// The character a byte stands for. The five codes the code page leaves unassigned stand for the
// C1 controls of the same number, as Windows maps them.
char32_t FromWindows1252(unsigned char c);

// The byte that stands for c; none when the code page lacks c.
std::optional<unsigned char> ToWindows1252(char32_t c);
