#include "gfx/Windows1252.h"

#include <algorithm>
#include <iterator>

namespace {

// Windows-1252 differs from Latin-1 only in 0x80-0x9F.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// MS Sans Serif draws a bar for these. (Its 8-point strike draws Y-diaeresis as a plain Y, as it
// draws both single quotes alike: a plainer glyph, but its own, so that one is kept.)
constexpr char32_t kFaceLacks[] = {0x0192, 0x02C6, 0x02DC};

constexpr char32_t kMalformed = 0xFFFD;

struct Decoded {
  char32_t c;
  std::size_t length;
};

// The character at the start of s, which is not empty. The ranges of the second byte leave out
// overlong forms, surrogates and code points past U+10FFFF, so each of those is malformed at its
// second byte, and that byte is read again as the start of what follows.
Decoded DecodeFirst(std::string_view s) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {kMalformed, 1};
  }
  char32_t c = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= s.size() || byte(i) < low || byte(i) > high) return {kMalformed, i};
    c = c << 6 | (byte(i) & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return {c, length};
}

char ToByte(char32_t c) {
  if ((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF)) return char(c);
  if (c < 0x100 || std::find(std::begin(kFaceLacks), std::end(kFaceLacks), c) != std::end(kFaceLacks)) return '?';
  const auto at = std::find(std::begin(kHigh), std::end(kHigh), c);
  return at == std::end(kHigh) ? '?' : char(0x80 + (at - std::begin(kHigh)));
}

}  // namespace

char32_t FromWindows1252(unsigned char c) { return c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : c; }

std::string ToWindows1252(std::string_view utf8) {
  std::string text;
  text.reserve(utf8.size());
  while (!utf8.empty()) {
    const Decoded d = DecodeFirst(utf8);
    text += ToByte(d.c);
    utf8.remove_prefix(d.length);
  }
  return text;
}

std::string Utf8FromWindows1252(std::string_view text) {
  std::string utf8;
  utf8.reserve(text.size());
  for (const char byte : text) {
    const char32_t c = FromWindows1252(static_cast<unsigned char>(byte));
    if (c < 0x80) {
      utf8 += char(c);
    } else if (c < 0x800) {
      utf8 += char(0xC0 | c >> 6);
      utf8 += char(0x80 | (c & 0x3F));
    } else {
      utf8 += char(0xE0 | c >> 12);
      utf8 += char(0x80 | (c >> 6 & 0x3F));
      utf8 += char(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}
