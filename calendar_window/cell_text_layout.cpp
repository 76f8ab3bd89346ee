/*
 * Decides which lines of text stand under a day number and at what size, from the space given and
 * the widths and pitches its caller measures. FitCellText trims the names and tries three stages,
 * each giving up more than the one before: whole names, names broken in two, then cut names at the
 * smallest size. The first stage that works returns its lines. The stages share helpers that find
 * by bisection how much of a text fits and keep surrogate pairs whole. Nothing is kept between
 * calls.
 */
#include "calendar_window/cell_text_layout.h"

#include <algorithm>

namespace veltra {
namespace {

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

// Longest start of text no wider than width, never ending inside a
// surrogate pair. Widths grow with the length, so bisection finds it.
std::size_t FittingPrefix(const std::u16string &text, int width,
                          const std::function<int(const std::u16string &)> &measure)
{
    std::size_t lo = 0, hi = text.size();
    while (lo < hi) {
        // Rounded up, so that lo = mid moves on even when one step is left; rounded down, lo 3 and
        // hi 4 would give mid 3 for ever. With characters 10 wide and a width of 35, a text of six
        // tries 3, 5 and 4 and ends at 3.
        const std::size_t mid = lo + (hi - lo + 1) / 2;
        if (measure(text.substr(0, mid)) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    if (lo > 0 && lo < text.size() && IsHighSurrogate(text[lo - 1]))
        --lo;
    return lo;
}

std::u16string TrimBlanks(std::u16string s)
{
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\u3000'; };
    while (!s.empty() && blank(s.back()))
        s.pop_back();
    std::size_t b = 0;
    while (b < s.size() && blank(s[b]))
        ++b;
    return s.substr(b);
}

// A name too wide for one line as two lines: at the last blank that keeps
// the first line narrow enough, else wherever the width runs out (Japanese
// breaks between any two characters).
bool BreakInTwo(const std::u16string &name, int width, const std::function<int(const std::u16string &)> &measure,
                std::u16string &first, std::u16string &rest)
{
    const std::size_t k = FittingPrefix(name, width, measure);
    if (k == 0)
        return false;
    // The search includes index k, since a blank there leaves exactly k characters on the first
    // line. If the rest is too wide after the blank, the break at k is tried: at 10 a character
    // and a width of 40, "a bcdefg" leaves 60 after its blank but splits into "a bc" and "defg".
    const std::size_t blank = name.find_last_of(u" \u3000", k);
    for (const std::size_t at : {blank, k}) {
        if (at == std::u16string::npos || at == 0 || at > k)
            continue;
        first = TrimBlanks(name.substr(0, at));
        rest = TrimBlanks(name.substr(at));
        if (!first.empty() && measure(rest) <= width)
            return true;
    }
    return false;
}

std::u16string Joined(const std::vector<std::u16string> &names)
{
    std::u16string out;
    for (const auto &n : names) {
        if (!out.empty())
            out += u' ';
        out += n;
    }
    return out;
}

} // namespace

std::u16string Ellipsize(const std::u16string &text, int width,
                         const std::function<int(const std::u16string &)> &measure)
{
    if (measure(text) <= width)
        return text;
    const std::u16string dots(1, kEllipsis);
    // The search below starts from lo = 0, the ellipsis alone, so that has to fit first.
    // FitCellText drops the empty result at its end.
    if (measure(dots) > width)
        return {};
    std::size_t lo = 0, hi = text.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo + 1) / 2;
        if (measure(text.substr(0, mid) + dots) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    if (lo > 0 && IsHighSurrogate(text[lo - 1]))
        --lo;
    return TrimBlanks(text.substr(0, lo)) + dots;
}

std::vector<TCellTextLine> FitCellText(const std::vector<std::u16string> &allNames, const TCellTextSpace &space,
                                       const TTextWidth &width, const TLinePitch &pitch)
{
    std::vector<std::u16string> names;
    for (const auto &n : allNames) {
        std::u16string t = TrimBlanks(n);
        if (!t.empty())
            names.push_back(std::move(t));
    }
    if (names.empty() || space.Width <= 0 || space.BaseSize <= 0)
        return {};
    const int base = space.BaseSize;
    // A floor above the base size drops to the base, so the loops below run at least once: base 4
    // with floor 7 tries size 4 alone.
    const int floor = std::clamp(space.FloorSize, 1, base);
    const std::u16string joined = Joined(names);
    const auto fitsLines = [&](std::size_t count, int size) {
        return static_cast<long long>(count) * pitch(size) <= space.Height;
    };

    // Whole names first: on one line, or one name a line.
    for (int size = base; size >= floor; --size) {
        if (!fitsLines(1, size))
            continue;
        if (width(joined, size) <= space.Width)
            return {{joined, size}};
        // Checked in the same pass, so one name a line at a larger size wins over all names joined
        // at a smaller one.
        if (names.size() > 1 && fitsLines(names.size(), size) &&
            std::all_of(names.begin(), names.end(),
                        [&](const std::u16string &n) { return width(n, size) <= space.Width; })) {
            std::vector<TCellTextLine> lines;
            lines.reserve(names.size());
            for (const auto &n : names)
                lines.push_back({n, size});
            return lines;
        }
    }

    // Then a long name on two lines.
    for (int size = base; size >= floor; --size) {
        const auto measure = [&](const std::u16string &t) { return width(t, size); };
        std::vector<TCellTextLine> lines;
        bool ok = true;
        for (const auto &n : names) {
            if (measure(n) <= space.Width) {
                lines.push_back({n, size});
                continue;
            }
            std::u16string first, rest;
            if (!BreakInTwo(n, space.Width, measure, first, rest)) {
                ok = false;
                break;
            }
            lines.push_back({first, size});
            lines.push_back({rest, size});
        }
        if (ok && fitsLines(lines.size(), size))
            return lines;
    }

    // Last resort at the floor size: as many lines as the height holds.
    const auto measure = [&](const std::u16string &t) { return width(t, floor); };
    // Whole lines: a height of 25 at a pitch of 10 gives 2. A pitch of zero gives no room instead
    // of a division by zero.
    const int room = pitch(floor) > 0 ? space.Height / pitch(floor) : 0;
    if (room <= 0)
        return {};
    std::vector<TCellTextLine> lines;
    if (names.size() <= static_cast<std::size_t>(room)) {
        // Lines left after one per name go to the wide names in order: 2 names in 3 lines leave
        // one, and the first wide name that can be split takes it.
        int spare = room - static_cast<int>(names.size());
        for (const auto &n : names) {
            std::u16string first, rest;
            if (measure(n) > space.Width && spare > 0 && BreakInTwo(n, space.Width, measure, first, rest)) {
                lines.push_back({first, floor});
                lines.push_back({rest, floor});
                --spare;
            } else if (measure(n) > space.Width && spare > 0 && FittingPrefix(n, space.Width, measure) > 0) {
                const std::size_t k = FittingPrefix(n, space.Width, measure);
                lines.push_back({n.substr(0, k), floor});
                lines.push_back({Ellipsize(n.substr(k), space.Width, measure), floor});
                --spare;
            } else {
                lines.push_back({Ellipsize(n, space.Width, measure), floor});
            }
        }
    } else {
        // More names than lines: they run on as one text, broken where the width ends, and the
        // last line takes the ellipsis if too much is left.
        std::u16string rest = joined;
        for (int i = 0; i < room && !rest.empty(); ++i) {
            if (i == room - 1 || measure(rest) <= space.Width) {
                lines.push_back({Ellipsize(rest, space.Width, measure), floor});
                break;
            }
            const std::size_t k = FittingPrefix(rest, space.Width, measure);
            if (k == 0)
                break;
            lines.push_back({TrimBlanks(rest.substr(0, k)), floor});
            rest = TrimBlanks(rest.substr(k));
        }
    }
    std::erase_if(lines, [](const TCellTextLine &l) { return l.Text.empty(); });
    return lines;
}

} // namespace veltra
