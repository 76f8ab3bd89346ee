// Texts from web pages and the summary are measured in characters, not
// bytes: "within 100 characters" and "parts of 64 characters" mean what a
// person counts. The cores work on UTF-32 and convert at their edges.
#pragma once

#include "platform/utf8.h"

#include <string>
#include <string_view>
#include <vector>

namespace veltra {

// Splits at CR LF, a lone CR and a lone LF. A final line break does not
// start another line, and an empty text has no lines.
std::vector<std::u32string> SplitWideLines(std::u32string_view text);

// Every occurrence of `from` replaced by `to`, scanning left to right.
void ReplaceAll(std::u32string &text, std::u32string_view from, std::u32string_view to);

} // namespace veltra
