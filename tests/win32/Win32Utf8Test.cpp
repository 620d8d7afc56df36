#include "platform/win32/Win32Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

TEST(Win32Utf8, FromWide) {
  struct Case {
    const char* what;
    std::wstring_view wide;
    std::string utf8;
  };
  const Case cases[] = {
      {"nothing", L"", ""},
      {"ASCII", L"SYSTEM", "SYSTEM"},
      {"two bytes each", L"\x0414\x0438\x0441\x043A", "\xD0\x94\xD0\xB8\xD1\x81\xD0\xBA"},
      {"three bytes", L"\x30C7\x30FC\x30BF", "\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF"},
      {"a pair is one character", L"a\xD83D\xDCBE" L"b", "a\xF0\x9F\x92\xBE" "b"},
      {"a high surrogate alone at the end", L"a\xD83D", "a\xEF\xBF\xBD"},
      {"a high surrogate before no low one", L"\xD83D" L"b", "\xEF\xBF\xBD" "b"},
      {"two high surrogates, then a low one", L"\xD83D\xD83D\xDCBE", "\xEF\xBF\xBD\xF0\x9F\x92\xBE"},
      {"a low surrogate alone", L"a\xDCBE" L"b", "a\xEF\xBF\xBD" "b"},
      {"a pair the wrong way round", L"\xDCBE\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"a nul within", std::wstring_view(L"a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8FromWide(c.wide), c.utf8) << c.what;
}

// A field of the system's takes the text up to its size, never half a character: a surrogate pair
// that does not fit whole is left out. The limits are a notification's: title 64, tip 128, text 256
// units, nul included. The cases hold views, as above.
TEST(Win32Utf8, ToFieldCutsAtACharacterBoundary) {
  const std::string emoji = "\xF0\x9F\x92\xBE";  // U+1F4BE: a pair in UTF-16
  std::string cyrillic;                          // U+0414 seventy times: two bytes each, one unit
  for (int i = 0; i < 70; ++i) cyrillic += "\xD0\x94";
  const std::wstring a61(61, L'a'), a62(62, L'a'), a63(63, L'a'), a254(254, L'a'), b127(127, L'b'), d63(63, L'\x0414');
  const std::wstring a61pair = a61 + L'\xD83D' + L'\xDCBE',
                     pairs = std::wstring(1, L'\xD83D') + L'\xDCBE' + L'\xD83D' + L'\xDCBE';
  struct Case {
    const char* what;
    std::string utf8;
    std::size_t size;
    std::wstring_view field;
  };
  const Case cases[] = {
      {"nothing", "", 64, L""},
      {"ASCII that fits", "Drive D: is almost full", 64, L"Drive D: is almost full"},
      {"exactly the limit", std::string(63, 'a'), 64, a63},
      {"one past the limit", std::string(64, 'a'), 64, a63},
      {"far past the tip's limit", std::string(300, 'b'), 128, b127},
      {"a pair that ends at the limit", std::string(61, 'a') + emoji, 64, a61pair},
      {"a pair across the limit", std::string(62, 'a') + emoji, 64, a62},
      {"a pair across the limit, more after", std::string(254, 'a') + emoji + "zz", 256, a254},
      {"pairs only", emoji + emoji + emoji, 6, pairs},
      {"two bytes of UTF-8 are one unit", cyrillic, 64, d63},
      {"three bytes", "\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF", 3, L"\x30C7\x30FC"},
      {"a byte that is no UTF-8",
       "a\xFF"
       "b",
       64,
       L"a\xFFFD"
       L"b"},
      {"a field with room for the nul alone", "abc", 1, L""},
  };
  for (const Case& c : cases) {
    std::vector<wchar_t> field(c.size + 1, L'#');  // one unit past the field: never written
    CopyToField(WideFromUtf8(c.utf8), field.data(), c.size);
    EXPECT_EQ(std::wstring_view(field.data()), c.field) << c.what;
    EXPECT_EQ(field.back(), L'#') << c.what << ": written past the field";
  }
}

}  // namespace
