/*
 * Splits UTF-32 text into copied lines and substitutes substrings in place, each in one forward
 * pass.
 */
#include "weather_speech/wide_text.h"

namespace veltra {

std::vector<std::u32string> SplitWideLines(std::u32string_view text)
{
    std::vector<std::u32string> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == U'\r' || text[i] == U'\n') {
            lines.emplace_back(text.substr(start, i - start));
            // Without this step, "a\r\nb" would yield an empty line between "a" and "b".
            if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n')
                ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

void ReplaceAll(std::u32string &text, std::u32string_view from, std::u32string_view to)
{
    // An empty pattern matches at every position, so the loop would never end.
    if (from.empty())
        return;
    std::size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::u32string::npos) {
        text.replace(pos, from.size(), to);
        // Skips the inserted text, so replacing "a" with "aa" terminates.
        pos += to.size();
    }
}

} // namespace veltra
