#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Text the system gives as UTF-16, such as a volume label, as the UTF-8 the program keeps. An
// unpaired surrogate, which a file system may well hold, becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view text);

// The program's UTF-8 as the UTF-16 the system takes; a byte that is no UTF-8 becomes U+FFFD.
std::wstring WideFromUtf8(std::string_view text);

// Copies `text` into a fixed field of the system's, such as NOTIFYICONDATAW's, as much of it as fits
// before the terminating nul: at most size - 1 units, cut before a surrogate pair that would not
// fit whole. `size` is the field's, nul included, and at least 1.
void CopyToField(std::wstring_view text, wchar_t* field, std::size_t size);
