/*
 * Converts text between UTF-8 and UTF-16 by asking the system for the size first and then filling
 * a string of that size; empty text, or a size call that fails, gives an empty string.
 */
#include "platform/win32/Win32Utf8.h"

#include <windows.h>

#include <algorithm>

std::string Utf8FromWide(std::wstring_view text) {
  // The replacement is made here: what WideCharToMultiByte does with an unpaired surrogate depends
  // on the system (older ones encode it as it stands, which is no UTF-8).
  std::wstring paired(text);
  for (std::size_t i = 0; i < paired.size(); ++i) {
    const wchar_t c = paired[i];
    // A whole pair is skipped, so its low half is not taken for a lone one: D83D DE00 stays, while
    // D83D before a letter becomes FFFD.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < paired.size() && paired[i + 1] >= 0xDC00 && paired[i + 1] <= 0xDFFF)
      ++i;
    else if (c >= 0xD800 && c <= 0xDFFF)
      paired[i] = 0xFFFD;
  }
  if (paired.empty()) return {};
  // With an explicit length, the size counts no terminating nul.
  const int size = WideCharToMultiByte(CP_UTF8, 0, paired.data(), int(paired.size()), nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string utf8(std::size_t(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, paired.data(), int(paired.size()), utf8.data(), size, nullptr, nullptr);
  return utf8;
}

std::wstring WideFromUtf8(std::string_view text) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  if (size <= 0) return {};
  std::wstring wide(std::size_t(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), size);
  return wide;
}

void CopyToField(std::wstring_view text, wchar_t* field, std::size_t size) {
  // A `size` of 0 would wrap around here. For two letters and a pair in a field of 4, length is 3,
  // then 2, as unit 3 is a high surrogate.
  std::size_t length = std::min(text.size(), size - 1);
  if (length > 0 && length < text.size() && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF) --length;
  text.copy(field, length);
  field[length] = L'\0';
}
