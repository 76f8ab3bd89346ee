// Code page 932 (the Japanese Windows "ANSI" code page) at the edges of the
// program: old settings, schedule texts and font names were written in it.
#pragma once

#include "platform/utf8.h"

#include <optional>
#include <string>
#include <string_view>

namespace veltra {

// nullopt when the bytes are not valid code page 932.
std::optional<std::string> Cp932ToUtf8(std::string_view cp932);

// Never fails: every byte that does not start a valid character becomes U+FFFD.
std::string Cp932ToUtf8Lossy(std::string_view cp932);

// nullopt when the text is not valid UTF-8 or holds a character that code
// page 932 cannot give back unchanged (emoji, many accented letters, rare
// kanji, and the few characters that would come back as a look-alike).
std::optional<std::string> Utf8ToCp932(std::string_view utf8);

} // namespace veltra
