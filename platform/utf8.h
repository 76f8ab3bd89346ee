// UTF-8, the program's own text encoding: one encoder and one decoder for
// every part that works on characters rather than bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veltra {

// Appends `c` encoded as UTF-8; the caller passes a scalar value.
void AppendUtf8(std::string &out, char32_t c);

// Length of the well-formed UTF-8 sequence at `s[i]` (no overlongs, no
// surrogates, nothing above U+10FFFF), 0 when there is none; its character
// goes to `c`.
std::size_t DecodeUtf8At(std::string_view s, std::size_t i, char32_t &c);

// True when the text is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

// Invalid sequences become U+FFFD.
std::string SanitizeUtf8(std::string_view text);

// ASCII letters lowered; every other byte stays, so UTF-8 text stays whole.
std::string AsciiLower(std::string_view text);

// The value of a hexadecimal digit of either case; -1 for any other byte.
inline int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Texts from web pages and the summary are measured in characters, not bytes.
// Invalid sequences become U+FFFD, so a page in another encoding still gives
// lines (in which no Japanese marker matches).
std::u32string Utf8ToWide(std::string_view utf8);
// Surrogates and values above U+10FFFF become U+FFFD.
std::string WideToUtf8(std::u32string_view wide);

} // namespace veltra
