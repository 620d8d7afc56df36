#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Text is UTF-8 from end to end: names from the system, the controls' texts, what the font engine
// draws and what a screen reader hears.

struct Utf8Char {
  char32_t c;          // U+FFFD for a malformed sequence
  std::size_t length;  // bytes taken, at least 1
};

// The character at the start of s, which is not empty. A malformed sequence takes its longest
// start that some character could have, or one byte, and stands for U+FFFD.
Utf8Char DecodeUtf8(std::string_view s);

// Calls f(c) for each character of s, in order.
template <class F>
void ForEachChar(std::string_view s, F&& f) {
  while (!s.empty()) {
    const auto b = static_cast<unsigned char>(s.front());
    if (b < 0x80) {
      f(char32_t(b));
      s.remove_prefix(1);
      continue;
    }
    const Utf8Char d = DecodeUtf8(s);
    f(d.c);
    s.remove_prefix(d.length);
  }
}

void AppendUtf8(std::string& to, char32_t c);

// s with each malformed sequence as U+FFFD.
std::string ValidUtf8(std::string_view s);

// Bytes from the system, such as a mount point, as a name to show: each malformed sequence as
// U+FFFD, and '?' for each control character (C0, DEL, C1).
std::string ShownName(std::string_view bytes);
