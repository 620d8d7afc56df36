#include "gfx/Windows1252.h"

#include <optional>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/FontEngine.h"
#include "gfx/Utf8.h"

namespace {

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

#define R "\xEF\xBF\xBD"  // U+FFFD

// Names from the system are shown as UTF-8: control characters as '?', each malformed sequence
// (its longest start that some character could have, or one byte) as U+FFFD.
TEST(Utf8, ShownNames) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string shown;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"ASCII", "/media/usb 2~", "/media/usb 2~"},
      {"Latin-1", "ü é ÿ ß", "ü é ÿ ß"},
      {"outside the code page", "ĀŁƒ", "ĀŁƒ"},
      {"Japanese", "/media/ü ドライブ", "/media/ü ドライブ"},
      {"four bytes", "a😀b", "a😀b"},
      {"last code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      {"C0 controls", std::string("\x00\x01\t\n\x1B\x1F", 6), "??????"},
      {"DEL", "a\x7F", "a?"},
      {"C1 controls", "\xC2\x80\xC2\x81\xC2\x8D\xC2\x9F", "????"},
      {"lone continuation bytes", "a\x80\xBF" "b", "a" R R "b"},
      {"bytes no sequence starts with", "\xC0\xC1\xF5\xFE\xFF", R R R R R},
      {"overlong two bytes", "\xC0\x80\xC1\xBF", R R R R},
      {"overlong three bytes", "\xE0\x80\x80\xE0\x9F\xBF", R R R R R R},
      {"overlong four bytes", "\xF0\x80\x80\x80\xF0\x8F\xBF\xBF", R R R R R R R R},
      {"surrogate", "\xED\xA0\x80", R R R},
      {"past U+10FFFF", "\xF4\x90\x80\x80", R R R R},
      {"truncated at the end", "a\xC3", "a" R},
      {"truncated before ASCII", "\xE3\x83" "A", R "A"},
      {"truncated before a lead byte", "\xF0\x9F\x98\xC3\xBC", R "ü"},
      {"truncated twice", "\xE3\x83\xE3\x83\x89", R "ド"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Shown(ShownName(c.bytes)), Shown(c.shown)) << c.what;
    std::string controlsKept;
    ForEachChar(c.bytes, [&](char32_t ch) { AppendUtf8(controlsKept, ch); });
    EXPECT_EQ(ValidUtf8(c.bytes), controlsKept) << c.what;
  }
}

// Each byte's character comes back as that byte; nothing else has a byte.
TEST(Windows1252, RoundTrip) {
  for (int b = 0; b < 256; ++b) {
    const char32_t c = FromWindows1252(static_cast<unsigned char>(b));
    EXPECT_EQ(ToWindows1252(c), std::optional<unsigned char>(b)) << b;
  }
  for (const char32_t c : {U'\u0080', U'\u009F', U'\u0100', U'\u0141', U'\uFFFD', U'\U0001F600'})
    EXPECT_EQ(ToWindows1252(c), std::nullopt) << unsigned(c);
}

std::vector<int> Shape(FontFace& face, char32_t c) {
  const Glyph& g = face.glyph(c);
  std::vector<int> shape{g.advance};
  for (const GlyphRun& r : face.runs(g)) shape.insert(shape.end(), {r.y, r.x0, r.x1});
  return shape;
}

// The drive view's face, at its 8-point size, has a glyph of its own for every printable character
// of its code page but three, which it draws as one bar.
TEST(Windows1252, TheFaceDrawsItsCodePage) {
  TFont font;
  FontFace* face = FontEngine::Default().Face(font);
  ASSERT_NE(face, nullptr);
  const std::vector<int> standIn = Shape(*face, 0x81);
  const std::vector<int> bar = Shape(*face, U'ƒ');
  EXPECT_NE(bar, standIn);
  EXPECT_EQ(Shape(*face, U'ˆ'), bar);
  EXPECT_EQ(Shape(*face, U'˜'), bar);
  for (int b = 0x20; b < 256; ++b) {
    const char32_t c = FromWindows1252(static_cast<unsigned char>(b));
    if ((c >= 0x7F && c < 0xA0) || c == U'ƒ' || c == U'ˆ' || c == U'˜') continue;
    EXPECT_NE(Shape(*face, c), standIn) << b;
    EXPECT_NE(Shape(*face, c), bar) << b;
  }
  struct Accented {
    char32_t c;
    char base;
  };
  for (const Accented a : {Accented{U'ü', 'u'}, {U'é', 'e'}, {U'Š', 'S'}, {U'Ž', 'Z'}})
    EXPECT_NE(Shape(*face, a.c), Shape(*face, a.base)) << unsigned(a.c);
}

}  // namespace
