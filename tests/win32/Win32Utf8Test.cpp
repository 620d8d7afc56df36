#include "platform/win32/Win32Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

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

}  // namespace
