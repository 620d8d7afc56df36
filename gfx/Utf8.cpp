#include "gfx/Utf8.h"

namespace {

constexpr char32_t kMalformed = 0xFFFD;

template <class Map>
std::string Rewrite(std::string_view s, Map map) {
  std::string out;
  out.reserve(s.size());
  ForEachChar(s, [&](char32_t c) { AppendUtf8(out, map(c)); });
  return out;
}

}  // namespace

// The ranges of the second byte leave out overlong forms, surrogates and code points past
// U+10FFFF, so each of those is malformed at its second byte, and that byte is read again as the
// start of what follows.
Utf8Char DecodeUtf8(std::string_view s) {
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

void AppendUtf8(std::string& to, char32_t c) {
  if (c < 0x80) {
    to += char(c);
  } else if (c < 0x800) {
    to += char(0xC0 | c >> 6);
    to += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    to += char(0xE0 | c >> 12);
    to += char(0x80 | (c >> 6 & 0x3F));
    to += char(0x80 | (c & 0x3F));
  } else {
    to += char(0xF0 | c >> 18);
    to += char(0x80 | (c >> 12 & 0x3F));
    to += char(0x80 | (c >> 6 & 0x3F));
    to += char(0x80 | (c & 0x3F));
  }
}

std::string ValidUtf8(std::string_view s) {
  return Rewrite(s, [](char32_t c) { return c; });
}

std::string ShownName(std::string_view bytes) {
  return Rewrite(bytes, [](char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0) ? U'?' : c; });
}
