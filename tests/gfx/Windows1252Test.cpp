#include "gfx/Windows1252.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/FontEngine.h"

namespace {

std::string Utf8(char32_t c) {
  if (c < 0x80) return std::string(1, char(c));
  if (c < 0x800) return {char(0xC0 | c >> 6), char(0x80 | (c & 0x3F))};
  return {char(0xE0 | c >> 12), char(0x80 | (c >> 6 & 0x3F)), char(0x80 | (c & 0x3F))};
}

// Escapes every byte outside printable ASCII, so that a failure shows what came out.
std::string Shown(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (const unsigned char b : bytes) {
    if (b >= 0x20 && b < 0x7F) {
      shown += char(b);
    } else {
      shown += "\\x";
      shown += kHex[b >> 4];
      shown += kHex[b & 15];
    }
  }
  return shown;
}

TEST(Windows1252, FromUtf8) {
  struct Case {
    const char* what;
    std::string utf8;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"ASCII", "/media/usb 2~", "/media/usb 2~"},
      {"Latin-1", "ü é ÿ ß", "\xFC \xE9 \xFF \xDF"},
      {"no-break space", "\xC2\xA0", "\xA0"},
      {"the code page's own 0x80-0x9F", "€ ‚ „ … † ‡ ‰ Š ‹ Œ Ž ‘ ’ “ ” • – — ™ š › œ ž Ÿ",
       "\x80 \x82 \x84 \x85 \x86 \x87 \x89 \x8A \x8B \x8C \x8E \x91 \x92 \x93 \x94 \x95 \x96 \x97 \x99 \x9A \x9B"
       " \x9C \x9E \x9F"},
      {"in the code page, not in the face", "ƒˆ˜", "???"},
      {"outside the code page", "ĀŁ", "??"},
      {"Japanese", "/media/ü ドライブ", "/media/\xFC ????"},
      {"four bytes", "a😀b", "a?b"},
      {"last code point", "\xF4\x8F\xBF\xBF", "?"},
      {"C0 controls", std::string("\x00\x01\t\n\x1B\x1F", 6), "??????"},
      {"DEL", "a\x7F", "a?"},
      {"C1 controls", "\xC2\x80\xC2\x81\xC2\x8D\xC2\x9F", "????"},
      {"lone continuation bytes", "a\x80\xBF" "b", "a??b"},
      {"bytes no sequence starts with", "\xC0\xC1\xF5\xFE\xFF", "?????"},
      {"overlong two bytes", "\xC0\x80\xC1\xBF", "????"},
      {"overlong three bytes", "\xE0\x80\x80\xE0\x9F\xBF", "??????"},
      {"overlong four bytes", "\xF0\x80\x80\x80\xF0\x8F\xBF\xBF", "????????"},
      {"surrogate", "\xED\xA0\x80", "???"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "????"},
      {"truncated at the end", "a\xC3", "a?"},
      {"truncated before ASCII", "\xE3\x83" "A", "?A"},
      {"truncated before a lead byte", "\xF0\x9F\x98\xC3\xBC", "?\xFC"},
      {"truncated twice", "\xE3\x83\xE3\x83\x89", "??"},
  };
  for (const Case& c : cases) EXPECT_EQ(Shown(ToWindows1252(c.utf8)), Shown(c.bytes)) << c.what;
}

// Each byte's character comes back as that byte, unless it is a control or the face lacks it.
TEST(Windows1252, RoundTrip) {
  for (int b = 0; b < 256; ++b) {
    const char32_t c = FromWindows1252(static_cast<unsigned char>(b));
    const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
    const bool lacking = c == U'ƒ' || c == U'ˆ' || c == U'˜';
    EXPECT_EQ(ToWindows1252(Utf8(c)), control || lacking ? "?" : std::string(1, char(b))) << b;
  }
}

// Every byte becomes the UTF-8 of the character it stands for, whole texts byte by byte.
TEST(Windows1252, ToUtf8) {
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, char(b));
    EXPECT_EQ(Shown(Utf8FromWindows1252(byte)), Shown(Utf8(FromWindows1252(static_cast<unsigned char>(b))))) << b;
  }
  EXPECT_EQ(Shown(Utf8FromWindows1252("d: /media/\x80 \xDC" "ber\x85")), "d: /media/\\xE2\\x82\\xAC \\xC3\\x9Cber\\xE2\\x80\\xA6");
  EXPECT_EQ(Utf8FromWindows1252(""), "");
}

std::vector<int> Shape(FontFace& face, unsigned char c) {
  const Glyph& g = face.glyph(c);
  std::vector<int> shape{g.advance};
  for (const GlyphRun& r : face.runs(g)) shape.insert(shape.end(), {r.y, r.x0, r.x1});
  return shape;
}

// The drive view's face, at its 8-point size, has a glyph of its own for every byte the conversion
// gives, and draws the three it leaves out as one bar.
TEST(Windows1252, TheFaceDrawsEveryByteGiven) {
  TFont font;
  FontFace* face = FontEngine::Default().Face(font);
  ASSERT_NE(face, nullptr);
  const std::vector<int> standIn = Shape(*face, 0x81);
  const std::vector<int> bar = Shape(*face, 0x83);
  EXPECT_NE(bar, standIn);
  EXPECT_EQ(Shape(*face, 0x88), bar);
  EXPECT_EQ(Shape(*face, 0x98), bar);
  for (int b = 0x20; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    if (ToWindows1252(Utf8(FromWindows1252(byte))) != std::string(1, char(byte))) continue;
    EXPECT_NE(Shape(*face, byte), standIn) << b;
    EXPECT_NE(Shape(*face, byte), bar) << b;
  }
  struct Accented {
    const char* utf8;
    char base;
  };
  for (const Accented a : {Accented{"ü", 'u'}, {"é", 'e'}, {"Š", 'S'}, {"Ž", 'Z'}})
    EXPECT_NE(Shape(*face, ToWindows1252(a.utf8)[0]), Shape(*face, a.base)) << a.utf8;
}

}  // namespace
