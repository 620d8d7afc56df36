#pragma once
#include <string>
#include <string_view>

// Text the system gives as UTF-16, such as a volume label, as the UTF-8 the program keeps. An
// unpaired surrogate, which a file system may well hold, becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view text);
