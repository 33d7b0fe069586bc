// Text conversion between the wide strings of the user interface and UTF-8 bytes.
#pragma once

#include <string>
#include <string_view>

std::string AfxWideToUtf8(std::wstring_view text);
// Each ill-formed sequence becomes U+FFFD, one per maximal invalid subpart, as Unicode recommends.
std::wstring AfxUtf8ToWide(std::string_view text);
