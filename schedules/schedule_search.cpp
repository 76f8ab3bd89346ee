/*
 * Turns a search text into words, finds the schedule lines and other programs' events that hold
 * them all, and puts the hits in order. Lines and words both go through FoldCase before a plain
 * substring search, so letter case is ignored just as far as FoldChar maps it. The two searches
 * take the words as SearchWords gives them and fold them themselves. SortSearchHits orders a list
 * from either search by a text key, not by the day value.
 */
#include "schedules/schedule_search.h"

#include "schedules/day_popup_text.h"
#include "schedules/schedule_editor_content.h"
#include "schedules/schedule_store.h"
#include "platform/utf8.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace veltra {
namespace {

constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";

char32_t FoldChar(char32_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c + 0x20;
    // 0xD7 is the multiplication sign, which sits among the capitals; adding 0x20 would turn it
    // into the division sign.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 0x20;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2)
        return c + 0x20;
    if (c >= 0x410 && c <= 0x42F)
        return c + 0x20;
    // These capitals lie 0x50 below their small letters, not 0x20: 0x401 becomes 0x451.
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    if (c >= 0xFF21 && c <= 0xFF3A)
        return c + 0x20;
    return c;
}

bool ContainsAll(const std::string &foldedLine, const std::vector<std::string> &foldedWords)
{
    return std::all_of(foldedWords.begin(), foldedWords.end(),
                       [&](const std::string &w) { return foldedLine.find(w) != std::string::npos; });
}

// An empty cell is quoted too and comes out as two quotes. The cell say "hi" becomes "say ""hi""".
std::string CommaCell(const std::string &cell)
{
    if (cell.find_first_of(" ,\"") == std::string::npos && !cell.empty())
        return cell;
    std::string out = "\"";
    for (char c : cell) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

} // namespace

std::string FoldCase(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    char32_t c;
    for (std::size_t i = 0; i < s.size();) {
        // A byte that starts no character is compared as it stands.
        const std::size_t len = DecodeUtf8At(s, i, c);
        if (len == 0) {
            out += s[i++];
            continue;
        }
        AppendUtf8(out, FoldChar(c));
        i += len;
    }
    return out;
}

std::vector<std::string> SearchWords(std::string_view text)
{
    std::string t(text);
    // The search goes on from the same place, because the space just put there cannot match again.
    for (auto p = t.find(kIdeographicSpace); p != std::string::npos; p = t.find(kIdeographicSpace, p))
        t.replace(p, kIdeographicSpace.size(), " ");
    std::vector<std::string> words;
    std::size_t p = 0;
    const std::string trimmed = TrimText(t);
    while (p < trimmed.size()) {
        const auto e = trimmed.find(' ', p);
        // Two spaces in a row give an empty piece here, which is dropped.
        const std::string w = trimmed.substr(p, e == std::string::npos ? std::string::npos : e - p);
        if (!w.empty())
            words.push_back(w);
        if (e == std::string::npos)
            break;
        p = e + 1;
    }
    return words;
}

namespace {

// The words as the lines are compared: case folded once, not per line.
std::vector<std::string> FoldedWords(const std::vector<std::string> &words)
{
    std::vector<std::string> folded;
    folded.reserve(words.size());
    for (const auto &w : words)
        folded.push_back(FoldCase(w));
    return folded;
}

} // namespace

std::vector<TSearchHit> SearchSchedules(const TScheduleStore &store, const std::vector<std::string> &words,
                                        int currentYear)
{
    std::vector<TSearchHit> hits;
    // Without words ContainsAll would be true for each line, and the whole store would come back.
    if (words.empty())
        return hits;
    const std::vector<std::string> folded = FoldedWords(words);
    for (const TSchedule &r : store.Schedule) {
        for (std::size_t k = 0; k < r.Date.size(); ++k) {
            for (const std::string &line : r.SL[k]) {
                if (ContainsAll(FoldCase(line), folded))
                    hits.push_back({SlashDate(r.Date[k]), line, r.Date[k], false});
            }
        }
    }
    for (const TAllwaysSchedule &y : store.AllwaysSchedule) {
        const std::string date =
            std::to_string(currentYear) + "/" + std::to_string(y.Month) + "/" + std::to_string(y.Day);
        // The editor opens a yearly hit by its month and day; 29 February
        // of a common year is taken from the leap year before it.
        TDateTime d = 0;
        // Years are tried back to currentYear - 8, since a century year may not be a leap year:
        // from 2103 the loop passes 2100 and stops at 2096. The hit's text keeps the current year
        // all the same.
        int year = currentYear;
        while (!TryEncodeDate(year, y.Month, y.Day, d) && year > currentYear - 8)
            --year;
        for (const std::string &line : y.SL)
            if (ContainsAll(FoldCase(line), folded))
                hits.push_back({date, line, d, true});
    }
    return hits;
}

std::vector<TSearchHit> SearchEvents(const TExpansion &expansion, const std::vector<std::string> &words,
                                     TDateTime today)
{
    std::vector<TSearchHit> hits;
    if (words.empty())
        return hits;
    const std::vector<std::string> folded = FoldedWords(words);
    // Per event: the occurrence shown, and whether it is on or after today.
    std::map<std::string_view, const TEventOccurrence *> chosen;
    std::vector<std::string_view> order;
    for (const TEventOccurrence &o : expansion.Occurrences) {
        // The first occurrence met decides whether the event matches. A null pointer stays in the
        // map for one that does not, so its later occurrences are passed over. The keys are views
        // into `expansion`, which must stay unchanged meanwhile.
        auto [it, added] = chosen.try_emplace(o.Key, &o);
        if (added) {
            if (!ContainsAll(FoldCase(o.Summary + "\n" + o.Location + "\n" + o.Description), folded)) {
                it->second = nullptr;
                continue;
            }
            order.push_back(o.Key);
            continue;
        }
        // Occurrences come by start: move on while the one kept is past.
        if (it->second && std::floor(it->second->Start) < std::floor(today))
            it->second = &o;
    }
    for (const std::string_view key : order) {
        const TEventOccurrence &o = *chosen[key];
        std::string line = o.Summary;
        if (!o.AllDay) {
            // Start counts days, so its fraction times 1440 is minutes: 0.75 gives 1080, shown as
            // [18:00]. The remainder keeps a fraction that rounds up to 1440 from printing as hour
            // 24.
            const int minutes = static_cast<int>(std::lround((o.Start - std::floor(o.Start)) * 1440)) % 1440;
            char time[16];
            std::snprintf(time, sizeof time, "[%02d:%02d] ", minutes / 60, minutes % 60);
            line = time + line;
        }
        const TDateTime day = std::floor(o.Start);
        hits.push_back({SlashDate(day), std::move(line), day, false, o.Key});
    }
    return hits;
}

std::string SearchSortKey(const TSearchHit &hit)
{
    return hit.DateText + "," + CommaCell(hit.DateText) + "," + CommaCell(hit.Line);
}

void SortSearchHits(std::vector<TSearchHit> &hits, bool newestFirst)
{
    if (hits.size() < 2)
        return;
    // Each key is folded once and sorted together with its hit's index, so a hit is moved just
    // once, at the end. The reversal also turns round hits with equal keys.
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(hits.size());
    for (std::size_t i = 0; i < hits.size(); ++i)
        keys.emplace_back(FoldCase(SearchSortKey(hits[i])), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    if (newestFirst)
        std::reverse(keys.begin(), keys.end());
    std::vector<TSearchHit> sorted;
    sorted.reserve(hits.size());
    for (const auto &k : keys)
        sorted.push_back(std::move(hits[k.second]));
    hits = std::move(sorted);
}

} // namespace veltra
