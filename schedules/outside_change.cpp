/*
 * Joins two versions of an entry through a set of the lines met so far, so that a line from the
 * file comes in only once and only if the editor's text lacks it.
 */
#include "schedules/outside_change.h"

#include "schedules/schedule_text.h"

#include <set>

namespace veltra {

std::string KeepBothTexts(std::string_view editorText, std::string_view diskText)
{
    TLineList lines = TextToLines(editorText);
    std::set<std::string> seen(lines.begin(), lines.end());
    TLineList added;
    for (auto &line : TextToLines(diskText))
        if (line.find_first_not_of(" \t\u3000") != std::string::npos && seen.insert(line).second)
            added.push_back(std::move(line));
    if (!added.empty()) {
        lines.emplace_back(kOutsideChangeMark);
        lines.insert(lines.end(), added.begin(), added.end());
    }
    std::string out = LinesToText(lines);
    // Takes off the last line's CR LF; an empty text has none.
    if (out.size() >= 2)
        out.resize(out.size() - 2);
    return out;
}

} // namespace veltra
