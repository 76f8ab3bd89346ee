// The iCalendar work itself, over libical. It lives in a module of its own
// (see icalendar_module.h): libical is loaded only by a calendar that
// exports, imports or syncs its schedules.
#include "schedules/icalendar_module.h"
#include "schedules/schedule_alarm.h"

#include <libical/ical.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace veltra {
namespace {

// The value decides how an event is read back: "day" and "yearly" go to OwnDay, "alarm" is passed
// over, and an event with another value or none is handled as a foreign one. Files already written
// carry these names and values, so changing them here would turn old exports into foreign events.
constexpr const char *kKind = "X-VELTRA-KIND";
// The number of lines tells a day with no lines (0) from a day with one empty line (1), which
// JoinLines turns into the same empty text.
constexpr const char *kLines = "X-VELTRA-LINES";
constexpr const char *kMark = "X-VELTRA-MARK";
constexpr const char *kColour = "X-VELTRA-COLOR";
// The day's personal holiday override: "1" a holiday, "0" not a holiday.
constexpr const char *kHoliday = "X-VELTRA-HOLIDAY";
// The zone of every time in a line: the program's times are Japan's.
constexpr const char *kZone = "Asia/Tokyo";
// The text in base64, for a text that a TEXT value cannot carry: readers
// strip white space at the ends, and control characters are not allowed.
constexpr const char *kExactText = "X-VELTRA-TEXT";

// Hostile rules (FREQ=SECONDLY for decades) must not keep an import busy.
constexpr int kMaxOccurrencesPerEvent = 100000;

// Freeing a component also frees the properties and components added to it. So a calendar is held
// by this pointer, while what is added to it stays a raw pointer that the calendar then owns.
struct TComponentFree {
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
using TComponentPtr = std::unique_ptr<icalcomponent, TComponentFree>;

icaltimetype DateValue(int y, int m, int d)
{
    icaltimetype t = icaltime_null_date();
    t.year = y;
    t.month = m;
    t.day = d;
    t.is_date = 1;
    return t;
}

void AddX(icalcomponent *event, const char *name, const std::string &value)
{
    icalproperty *p = icalproperty_new_x(value.c_str());
    icalproperty_set_x_name(p, name);
    icalcomponent_add_property(event, p);
}

// Gives nullopt when the event has no such property, and an empty string when it has one without a
// value. If the name occurs twice, the first one counts.
std::optional<std::string> GetX(icalcomponent *event, const char *name)
{
    for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_X_PROPERTY)) {
        const char *n = icalproperty_get_x_name(p);
        if (n && std::string_view(n) == name) {
            const char *v = icalproperty_get_x(p);
            return std::string(v ? v : "");
        }
    }
    return std::nullopt;
}

std::int32_t NumberOr(const std::optional<std::string> &text, std::int32_t fallback)
{
    if (!text || text->empty())
        return fallback;
    char *end = nullptr;
    const long v = std::strtol(text->c_str(), &end, 10);
    // The whole text has to be a number: "12" gives 12, while "12a" stops at the "a" and gives the
    // fallback.
    if (*end != '\0' || v < INT32_MIN || v > INT32_MAX)
        return fallback;
    return static_cast<std::int32_t>(v);
}

// The newline goes between lines and not after the last, so that SplitLines gives the same lines
// back: {"a", "", "b"} becomes "a\n\nb". An empty list and a list with one empty line both become
// "".
std::string JoinLines(const TLineList &lines)
{
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i)
            out += '\n';
        out += lines[i];
    }
    return out;
}

// Apart from zero, the count does not limit the result: zero gives no lines, anything else splits
// at each newline and gives at least one line. "a\n" gives "a" and "".
TLineList SplitLines(std::string_view text, std::size_t count)
{
    TLineList lines;
    if (count == 0)
        return lines;
    std::size_t from = 0;
    for (;;) {
        const auto at = text.find('\n', from);
        lines.emplace_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos)
            break;
        from = at + 1;
    }
    return lines;
}

bool IsControl(char c)
{
    // The cast is needed because char may be signed: the bytes of a Japanese character in UTF-8
    // are 0x80 and above, would then be negative, and would pass for control characters. A newline
    // counts as a control here, so callers that want to keep it test for it first.
    return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F;
}

bool SurvivesTextValue(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    if (!text.empty() && (blank(text.front()) || blank(text.back())))
        return false;
    // A newline is fine because a TEXT value carries it escaped. A carriage return is not, and
    // sends the text to the exact copy.
    return std::none_of(text.begin(), text.end(), [](char c) { return c != '\n' && IsControl(c); });
}

// What other programs are shown: TEXT allows no control characters.
std::string WithoutControls(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (c == '\n' || !IsControl(c))
            out += c;
    return out;
}

// Strips just spaces and tabs, so a newline or a full-width space at the ends stays.
std::string Trimmed(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

// Texts that say the same once what a TEXT value or another program may
// have done to them is undone: line ends, blanks at the ends of lines,
// empty lines at the end, control characters.
std::string Plain(std::string_view text)
{
    // The result is good for comparing and not for storing, since it loses indents as well: "a
    // \r\n b\n\n" comes out as "a\nb".
    std::string out;
    std::size_t from = 0;
    for (;;) {
        auto at = text.find('\n', from);
        std::string_view line = text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        out += Trimmed(WithoutControls(line));
        out += '\n';
        if (at == std::string_view::npos)
            break;
        from = at + 1;
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Bits gather in acc and leave six at a time from the top; older bits that fall off the left have
// been written already. For "a" (0x61) the first six bits are 24, "Y"; the two left over are
// shifted up to 16, "Q"; with padding that makes "YQ==".
std::string ToBase64(std::string_view bytes)
{
    std::string out;
    std::uint32_t acc = 0;
    int bits = 0;
    for (unsigned char c : bytes) {
        acc = (acc << 8) | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += kBase64[(acc >> bits) & 0x3F];
        }
    }
    if (bits > 0)
        out += kBase64[(acc << (6 - bits)) & 0x3F];
    while (out.size() % 4)
        out += '=';
    return out;
}

// The reverse of ToBase64: each character adds six bits, and a byte leaves as soon as eight are
// there. "YQ==" gives 24 * 64 + 16 = 1552, and 1552 >> 4 is 97, "a"; the four bits left over are
// padding and are dropped.
std::optional<std::string> FromBase64(std::string_view text)
{
    std::string out;
    std::uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=')
            break;
        const auto v = kBase64.find(c);
        // A character outside the alphabet, white space included, makes the whole text unreadable;
        // OwnDay then falls back on the description.
        if (v == std::string_view::npos)
            return std::nullopt;
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

// The caller owns the event until it adds it to a calendar. The stamp is written in UTC, whatever
// zone the event's own times are in.
icalcomponent *NewEvent(const std::string &uid, std::time_t stamp)
{
    icalcomponent *event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    icalcomponent_add_property(event, icalproperty_new_uid(uid.c_str()));
    icalcomponent_add_property(
        event, icalproperty_new_dtstamp(icaltime_from_timet_with_zone(stamp, 0, icaltimezone_get_utc_timezone())));
    return event;
}

// What other programs show as the entry's title: its first line that says
// something, else what the day carries. Never empty: a calendar without a
// title shows nothing to tap.
std::string EntrySummary(const TLineList &lines, std::int32_t mark, std::optional<bool> holiday)
{
    for (const auto &line : lines) {
        std::string shown = Trimmed(WithoutControls(line));
        if (!shown.empty())
            return shown;
    }
    static constexpr const char *kMarks[] = {"○", "□", "△", "X", "◇"};
    // Marks count from 1 and the table from 0, so mark 3 shows "△". Any other number, 0 included,
    // falls through to the holiday and then to the general word.
    if (mark >= 1 && mark <= 5)
        return kMarks[mark - 1];
    if (holiday)
        return *holiday ? "休日" : "休日ではない日";
    return "予定";
}

// The entry itself: an all-day event holding the whole text.
icalcomponent *EntryEvent(const std::string &uid, std::time_t stamp, icaltimetype day, bool yearly,
                          const TLineList &lines, std::int32_t mark, std::int32_t colour, std::optional<bool> holiday)
{
    icalcomponent *event = NewEvent(uid, stamp);
    icalcomponent_add_property(event, icalproperty_new_dtstart(day));
    // DTEND is the first day no longer covered, so a one-day entry on 31 December ends on 1
    // January.
    icalcomponent_add_property(event, icalproperty_new_dtend(icaltime_add(day, icaldurationtype_from_int(86400))));
    if (yearly)
        icalcomponent_add_property(event, icalproperty_new_rrule(icalrecurrencetype_from_string("FREQ=YEARLY")));
    const std::string text = JoinLines(lines);
    icalcomponent_add_property(event, icalproperty_new_summary(EntrySummary(lines, mark, holiday).c_str()));
    if (!lines.empty())
        icalcomponent_add_property(event, icalproperty_new_description(WithoutControls(text).c_str()));
    // The exact copy goes along only when the description would lose something. Most readers show
    // the description, so it is written in any case where there are lines.
    if (!SurvivesTextValue(text))
        AddX(event, kExactText, ToBase64(text));
    // Transparent keeps an all-day entry from marking the whole day as busy in other calendars.
    icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
    AddX(event, kKind, yearly ? "yearly" : "day");
    AddX(event, kLines, std::to_string(lines.size()));
    AddX(event, kMark, std::to_string(mark));
    AddX(event, kColour, std::to_string(colour));
    if (holiday)
        AddX(event, kHoliday, *holiday ? "1" : "0");
    return event;
}

// One standard rule with the same offset before and after, +9 hours, gives a zone without summer
// time. The caller owns the component until it is added to a calendar.
icalcomponent *JapanZone()
{
    icalcomponent *zone = icalcomponent_new(ICAL_VTIMEZONE_COMPONENT);
    icalcomponent_add_property(zone, icalproperty_new_tzid(kZone));
    icalcomponent *standard = icalcomponent_new(ICAL_XSTANDARD_COMPONENT);
    icaltimetype start = icaltime_null_time();
    start.year = 1970;
    start.month = 1;
    start.day = 1;
    icalcomponent_add_property(standard, icalproperty_new_dtstart(start));
    icalcomponent_add_property(standard, icalproperty_new_tzoffsetfrom(9 * 3600));
    icalcomponent_add_property(standard, icalproperty_new_tzoffsetto(9 * 3600));
    icalcomponent_add_property(standard, icalproperty_new_tzname("JST"));
    icalcomponent_add_component(zone, standard);
    return zone;
}

// Each time in a line, for calendars that only show and ring timed events,
// in Japan's time with the alarm at the program's lead. Marked as derived,
// so that reading the file back does not add the line a second time. The
// n-th has the UID uidStem + "-at-" + n + "@veltra".
std::vector<icalcomponent *> TimedEvents(const std::string &uidStem, std::time_t stamp, icaltimetype day, bool yearly,
                                         const TLineList &lines, int leadMinutes)
{
    // The events are raw pointers that belong to the caller until added to a calendar. A line with
    // two times yields two events with the same title.
    std::vector<icalcomponent *> out;
    for (const auto &line : lines) {
        for (const auto &time : ScheduledTimesInLine(line)) {
            icaltimetype at = day;
            at.is_date = 0;
            at.hour = time.Hour;
            at.minute = time.Minute;
            at.second = 0;
            // The number runs on over the entry's lines: with two times in the first line and one
            // in the second, they are 0, 1 and 2. Adding a time further up therefore shifts the
            // UIDs of those below it.
            icalcomponent *event = NewEvent(uidStem + "-at-" + std::to_string(out.size()) + "@veltra", stamp);
            icalproperty *start = icalproperty_new_dtstart(at);
            // The time is written as wall-clock time with the zone's name beside it, so the
            // calendar that receives this event must also hold JapanZone().
            icalproperty_add_parameter(start, icalparameter_new_tzid(kZone));
            icalcomponent_add_property(event, start);
            if (yearly)
                icalcomponent_add_property(event,
                                           icalproperty_new_rrule(icalrecurrencetype_from_string("FREQ=YEARLY")));
            std::string shown = Trimmed(WithoutControls(line));
            if (shown.empty())
                shown = "予定";
            icalcomponent_add_property(event, icalproperty_new_summary(shown.c_str()));
            AddX(event, kKind, "alarm");
            icalcomponent *alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
            icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
            icalcomponent_add_property(alarm, icalproperty_new_description(shown.c_str()));
            icaltriggertype trigger{};
            // A null time makes libical write the trigger as a duration relative to the start, not
            // as a fixed moment.
            trigger.time = icaltime_null_time();
            // Before the start is negative: a lead of 10 minutes gives -600 seconds. A negative
            // lead counts as 0 and rings at the time itself.
            trigger.duration = icaldurationtype_from_int(-std::max(0, leadMinutes) * 60);
            icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
            icalcomponent_add_component(event, alarm);
            out.push_back(event);
        }
    }
    return out;
}

// The format may use up to three int conversions; arguments it does not use are ignored. Output
// longer than the buffer is cut off.
std::string Digits(const char *format, int a, int b = 0, int c = 0)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, format, a, b, c);
    return buf;
}

// Local date and time of an event's start or end; floating times are local
// already.
struct TLocal {
    TDateTime Day = 0;
    int Hour = 0, Minute = 0;
    std::int64_t Seconds = 0; // of the day
};

// Times with a zone or in UTC go through time_t into the machine's zone: 20:00 UTC on 1 May
// becomes 05:00 on 2 May with Seconds 18000 on a machine set to Japan's time. The result is empty
// when the conversion fails or the date does not exist.
std::optional<TLocal> ToLocal(icaltimetype t)
{
    int y = t.year, m = t.month, d = t.day, hh = t.hour, mm = t.minute, ss = t.second;
    // An all-day date must stay out of the conversion, as a shift between zones could move it to a
    // neighbouring day.
    if (!t.is_date && (t.zone || icaltime_is_utc(t))) {
        const std::time_t tt = icaltime_as_timet_with_zone(t, t.zone ? t.zone : icaltimezone_get_utc_timezone());
        std::tm local{};
        if (!localtime_r(&tt, &local))
            return std::nullopt;
        y = local.tm_year + 1900;
        m = local.tm_mon + 1;
        d = local.tm_mday;
        hh = local.tm_hour;
        mm = local.tm_min;
        ss = local.tm_sec;
    }
    TLocal out;
    if (!TryEncodeDate(y, m, d, out.Day))
        return std::nullopt;
    out.Hour = hh;
    out.Minute = mm;
    out.Seconds = hh * 3600 + mm * 60 + ss;
    return out;
}

// A title becomes one line of a day, so line breaks turn into blanks; a missing title becomes an
// empty string.
std::string OneLine(const char *text)
{
    std::string s = text ? text : "";
    for (auto &c : s)
        if (c == '\r' || c == '\n')
            c = ' ';
    return s;
}

// One of this program's entries as another program may have left it. The
// X- copy is exact, but a person who changed the title or the description
// in another calendar meant that: a changed description is the new text, a
// changed title the new first line.
TImportedDay OwnDay(icalcomponent *event)
{
    TImportedDay day;
    day.Exact = true;
    // 0 for the mark and -1 for the colour are the values that TReader::Own takes as "nothing
    // set", so the fallbacks must agree with its test.
    day.MarkNo = NumberOr(GetX(event, kMark), 0);
    day.DayBackColor = NumberOr(GetX(event, kColour), -1);
    // Any value other than "0" or "1" leaves the day without an override, which is not the same as
    // "not a holiday".
    if (const auto holiday = GetX(event, kHoliday); holiday && (*holiday == "0" || *holiday == "1"))
        day.Holiday = *holiday == "1";
    const auto count = NumberOr(GetX(event, kLines), -1);
    const char *description = icalcomponent_get_description(event);
    const std::string written = description ? description : "";
    std::optional<std::string> exact;
    if (const auto x = GetX(event, kExactText))
        exact = FromBase64(*x);
    std::string text = written;
    bool asWritten = true;
    if (exact) {
        // The exact copy counts only while the description still says the same. If " a" came back
        // as "a", both are "a" once plain and the blank is restored; if it came back as "b",
        // someone edited it and "b" stands.
        if (Plain(written) == Plain(WithoutControls(*exact)))
            text = *exact;
        else
            asWritten = false;
    }
    std::size_t lines = count < 0 ? (text.empty() ? 0 : 1) : static_cast<std::size_t>(count);
    // The stored count belongs to the text as written, so it is set aside once the description was
    // changed. A count of 0 beside a text that is not empty is overruled too, or SplitLines would
    // drop the text.
    if (!asWritten || (lines == 0 && !text.empty()))
        lines = text.empty() ? 0 : 1;
    day.Lines = SplitLines(text, lines);

    // The titles this program wrote for the text (older versions: the first
    // line as it stood); any other is the person's.
    const std::string summary = Trimmed(OneLine(icalcomponent_get_summary(event)));
    // Keeps the lines of the exact copy even when the description has replaced them. A title still
    // made from the old text is then recognised, and does not overwrite the first line of the
    // newly edited description.
    const TLineList asRead = exact ? SplitLines(*exact, std::max<std::size_t>(lines, 1)) : day.Lines;
    const std::string oldTitle = day.Lines.empty() ? "" : Trimmed(WithoutControls(day.Lines.front()));
    const std::string oldExactTitle = asRead.empty() ? "" : Trimmed(WithoutControls(asRead.front()));
    // A title matching none of the known ones replaces the first line: with "Dentist" and "bring
    // card", a title changed to "Doctor" gives "Doctor" and "bring card". On a day without lines
    // it becomes the first line, while a missing title equals the empty oldTitle and adds nothing.
    if (summary != EntrySummary(day.Lines, day.MarkNo, day.Holiday) &&
        summary != EntrySummary(asRead, day.MarkNo, day.Holiday) && summary != oldTitle && summary != oldExactTitle) {
        if (day.Lines.empty())
            day.Lines.push_back(summary);
        else
            day.Lines.front() = summary;
    }
    return day;
}

// Collects the events of one or more calendars into a single TIcsContents, which must outlive the
// reader. The window from first to last bounds foreign events; the program's own entries are
// stored whatever their date.
class TReader {
public:
    TReader(TIcsContents &out, TDateTime first, TDateTime last) : FOut(out), FFirst(first), FLast(last) {}

    void Event(icalcomponent *event)
    {
        const auto kind = GetX(event, kKind);
        // Derived events are left out before any check of their start, so they do not add to
        // EventsSkipped.
        if (kind && *kind == "alarm")
            return;
        const icaltimetype start = icalcomponent_get_dtstart(event);
        if (icaltime_is_null_time(start) || !icaltime_is_valid_time(start)) {
            ++FOut.EventsSkipped;
            return;
        }
        if (kind && (*kind == "day" || *kind == "yearly"))
            Own(event, start, *kind == "yearly");
        else
            Foreign(event, start);
    }

private:
    TIcsContents &FOut;
    TDateTime FFirst, FLast;

    void Own(icalcomponent *event, icaltimetype start, bool yearly)
    {
        TImportedDay day = OwnDay(event);
        TImportedDay *slot = nullptr;
        if (yearly) {
            // The year in the event is ignored. Month and day are checked against the base year,
            // the one yearly entries are written with.
            if (!IsValidDate(kYearlyBaseYear, start.month, start.day)) {
                ++FOut.EventsSkipped;
                return;
            }
            slot = &FOut.Yearly[{static_cast<std::uint16_t>(start.month), static_cast<std::uint16_t>(start.day)}];
        } else {
            TDateTime d;
            if (!TryEncodeDate(start.year, start.month, start.day, d)) {
                ++FOut.EventsSkipped;
                return;
            }
            slot = &FOut.Days[d];
        }
        // A slot with nothing in it takes the whole day over. If something is there already, for
        // instance a foreign event's line, only the lines are added, so two events on one day do
        // not lose each other's text.
        if (slot->Lines.empty() && slot->MarkNo == 0 && slot->DayBackColor == -1)
            *slot = std::move(day);
        else
            slot->Lines.insert(slot->Lines.end(), day.Lines.begin(), day.Lines.end());
    }

    void Foreign(icalcomponent *event, icaltimetype start)
    {
        const std::string summary = OneLine(icalcomponent_get_summary(event));
        if (summary.empty()) {
            ++FOut.EventsSkipped;
            return;
        }
        // A title that names a time itself needs no "[09:05] " in front, since the alarm already
        // finds the time in it.
        const bool hasTime = !ScheduledTimesInLine(summary).empty();
        const icaltimetype end = icalcomponent_get_dtend(event);
        // Seconds from start to end; all-day events at least one day.
        std::int64_t span = 0;
        if (!icaltime_is_null_time(end)) {
            if (start.is_date) {
                span = static_cast<std::int64_t>(icaltime_as_timet(end)) - icaltime_as_timet(start);
            } else {
                // A floating start is counted as if in UTC and a floating end takes the start's
                // zone. With both floating, the same shift applies to each and cancels out in the
                // difference.
                const auto *zs = start.zone ? start.zone : icaltimezone_get_utc_timezone();
                const auto *ze = end.zone ? end.zone : zs;
                span = static_cast<std::int64_t>(icaltime_as_timet_with_zone(end, ze)) -
                       icaltime_as_timet_with_zone(start, zs);
            }
        }
        if (start.is_date)
            span = std::max<std::int64_t>(span, 86400);
        // An end before the start counts as no length, so the event still appears on its start
        // day.
        span = std::max<std::int64_t>(span, 0);

        std::vector<icaltimetype> excluded;
        for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY))
            excluded.push_back(icalproperty_get_exdate(p));
        // An exclusion that is a bare date removes whatever starts on that date; when both have a
        // time, the moments have to be equal.
        auto isExcluded = [&](icaltimetype t) {
            return std::any_of(excluded.begin(), excluded.end(), [&](icaltimetype x) {
                if (x.is_date || t.is_date)
                    return x.year == t.year && x.month == t.month && x.day == t.day;
                return icaltime_compare(x, t) == 0;
            });
        };

        bool placed = false;
        icalproperty *rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
        if (!rule) {
            placed = Place(start, span, summary, hasTime);
        } else {
            icalrecur_iterator *it = icalrecur_iterator_new(icalproperty_get_rrule(rule), start);
            if (!it) {
                ++FOut.EventsSkipped;
                return;
            }
            // The limit counts occurrences produced, not placed: the rule runs from the event's
            // own start, so those before the window use it up as well.
            for (int n = 0; n < kMaxOccurrencesPerEvent; ++n) {
                icaltimetype t = icalrecur_iterator_next(it);
                if (icaltime_is_null_time(t))
                    break;
                t.zone = start.zone;
                const auto local = ToLocal(t);
                // Occurrences come in order of time, so the first one after the window ends the
                // loop. One that starts before the window is still passed to Place, because its
                // length may reach into it.
                if (!local || local->Day > FLast)
                    break;
                if (!isExcluded(t))
                    placed = Place(t, span, summary, hasTime) || placed;
            }
            icalrecur_iterator_free(it);
        }
        // Counted once per event, also when it is sound but has no occurrence inside the window.
        if (!placed)
            ++FOut.EventsSkipped;
    }

    // The occurrence's lines on each day it touches within the window: the
    // start day's with the time, so that the alarm watches it.
    bool Place(icaltimetype start, std::int64_t span, const std::string &summary, bool hasTime)
    {
        const auto from = ToLocal(start);
        if (!from)
            return false;
        TDateTime lastDay = from->Day;
        if (span > 0) {
            const std::int64_t endSeconds = from->Seconds + span; // from the start day's midnight
            // An end at midnight belongs to the day before.
            const std::int64_t wholeDays = (endSeconds - 1) / 86400;
            lastDay = from->Day + static_cast<double>(wholeDays);
        }
        bool placed = false;
        // If the occurrence lies wholly outside the window, begin is after end, the loop does not
        // run and the result is false.
        const TDateTime begin = std::max(from->Day, FFirst), end = std::min(lastDay, FLast);
        for (TDateTime d = begin; d <= end; d += 1) {
            std::string line = summary;
            // Only the day it starts on gets the time, for example "[09:05] Meeting"; a day the
            // event merely continues into would otherwise ring as well.
            if (!start.is_date && d == from->Day && !hasTime)
                line = "[" + Digits("%02d:%02d", from->Hour, from->Minute) + "] " + summary;
            FOut.Days[d].Lines.push_back(std::move(line));
            placed = true;
        }
        return placed;
    }
};

std::string AsText(icalcomponent *cal)
{
    // The variant ending in _r hands over memory that the caller must free, hence the copy into a
    // string first.
    char *text = icalcomponent_as_ical_string_r(cal);
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

TComponentPtr NewCalendar()
{
    TComponentPtr cal(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(cal.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(cal.get(), icalproperty_new_prodid("-//Veltra//Veltra schedules//JA"));
    return cal;
}

// The entry's UID without its "@veltra", and its day as the events carry it.
std::pair<std::string, icaltimetype> EntryStemAndDay(const TIcsEntry &entry)
{
    // The stem depends on nothing but the date, such as "yearly-0503" or "day-20240503", so each
    // export of a day has the same UID and ReadEntry can find the entry by it.
    if (entry.Yearly)
        return {"yearly-" + Digits("%02d%02d", entry.Month, entry.Day),
                DateValue(kYearlyBaseYear, entry.Month, entry.Day)};
    return {"day-" + Digits("%04d%02d%02d", entry.Year, entry.Month, entry.Day),
            DateValue(entry.Year, entry.Month, entry.Day)};
}

std::string CalendarIcs(const std::vector<TIcsEntry> &entries, int leadMinutes, std::time_t stamp)
{
    TComponentPtr cal = NewCalendar();
    icalcomponent_add_property(cal.get(), icalproperty_new_calscale("GREGORIAN"));
    // The zone is added once, before the first timed event, and not at all when no line holds a
    // time.
    bool zoned = false;
    for (const TIcsEntry &entry : entries) {
        const auto [stem, day] = EntryStemAndDay(entry);
        // entry.Lines is dereferenced unchecked, here and in the two functions below, so it must
        // point to a list even when the day has no lines.
        icalcomponent_add_component(cal.get(), EntryEvent(stem + "@veltra", stamp, day, entry.Yearly, *entry.Lines,
                                                          entry.Mark, entry.Colour, entry.Holiday));
        for (icalcomponent *timed : TimedEvents(stem, stamp, day, entry.Yearly, *entry.Lines, leadMinutes)) {
            if (!zoned) {
                icalcomponent_add_component(cal.get(), JapanZone());
                zoned = true;
            }
            icalcomponent_add_component(cal.get(), timed);
        }
    }
    return AsText(cal.get());
}

// Holds the all-day entry alone; its timed events come from TimedIcs.
std::string OneEntryIcs(const TIcsEntry &entry, std::time_t stamp)
{
    TComponentPtr cal = NewCalendar();
    const auto [stem, day] = EntryStemAndDay(entry);
    icalcomponent_add_component(cal.get(), EntryEvent(stem + "@veltra", stamp, day, entry.Yearly, *entry.Lines,
                                                      entry.Mark, entry.Colour, entry.Holiday));
    return AsText(cal.get());
}

std::vector<std::string> TimedIcs(const TIcsEntry &entry, int leadMinutes, std::time_t stamp)
{
    std::vector<std::string> out;
    const auto [stem, day] = EntryStemAndDay(entry);
    for (icalcomponent *timed : TimedEvents(stem, stamp, day, entry.Yearly, *entry.Lines, leadMinutes)) {
        // Each timed event has a UID of its own and gets a complete calendar, zone included, so
        // that each text stands by itself. The n-th text is the event with "-at-" n in its UID.
        TComponentPtr cal = NewCalendar();
        icalcomponent_add_component(cal.get(), JapanZone());
        icalcomponent_add_component(cal.get(), timed);
        out.push_back(AsText(cal.get()));
    }
    return out;
}

// The calendars of a text: the root itself or the ones it holds.
std::vector<icalcomponent *> Calendars(icalcomponent *root)
{
    // The pointers belong to root and are valid only as long as it lives.
    std::vector<icalcomponent *> calendars;
    if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
        calendars.push_back(root);
    } else {
        for (icalcomponent *c = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT); c;
             c = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT))
            calendars.push_back(c);
    }
    return calendars;
}

// One resource of this program read back: no rule is expanded and no zone
// converted, so the work is that of parsing the text.
std::optional<TImportedDay> ReadEntry(std::string_view text, const TIcsEntry &which)
{
    // The parser needs text that ends in a null character, which a string_view does not promise.
    const std::string copy(text);
    TComponentPtr root(icalparser_parse_string(copy.c_str()));
    // An empty optional means the text is no calendar at all. A calendar without a fitting event
    // gives a day without lines instead, so callers must keep the two apart.
    if (!root)
        return std::nullopt;
    const auto calendars = Calendars(root.get());
    if (calendars.empty())
        return std::nullopt;
    const auto [stem, unused] = EntryStemAndDay(which);
    icalcomponent *plain = nullptr;
    for (icalcomponent *cal : calendars) {
        for (icalcomponent *e = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); e;
             e = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT)) {
            const icaltimetype start = icalcomponent_get_dtstart(e);
            const bool sameDay =
                start.month == which.Month && start.day == which.Day && (which.Yearly || start.year == which.Year);
            const auto kind = GetX(e, kKind);
            // An event that still has our kind wins at once, even if a plain one came earlier; the
            // plain one is only remembered until all events have been seen.
            if (kind && *kind == (which.Yearly ? "yearly" : "day") && sameDay)
                return OwnDay(e);
            const char *uid = icalcomponent_get_uid(e);
            // The UID counts as well as the day, so an entry that another program moved to a
            // different date is still found. The first such event is kept.
            if (!kind && !plain && (sameDay || (uid && std::string_view(uid) == stem + "@veltra")))
                plain = e;
        }
    }
    TImportedDay day;
    day.Exact = true;
    // Rewritten by a program that dropped our properties: its title and
    // description are what is left of the text.
    if (plain) {
        const char *description = icalcomponent_get_description(plain);
        const std::string summary = Trimmed(OneLine(icalcomponent_get_summary(plain)));
        // There is no line count to go by here, and any count other than 0 makes SplitLines take
        // the whole text.
        if (description && *description)
            day.Lines = SplitLines(description, 1);
        else if (!summary.empty())
            day.Lines = {summary};
    }
    // A resource that no longer speaks of its day says the day is empty.
    return day;
}

TIcsContents ReadCalendar(std::string_view text, TDateTime first, TDateTime last)
{
    const std::string copy(text);
    TComponentPtr root(icalparser_parse_string(copy.c_str()));
    // Unlike ReadEntry, which returns nothing, unreadable data raises an error here.
    if (!root)
        throw TIcsError("no iCalendar data");
    const std::vector<icalcomponent *> calendars = Calendars(root.get());
    if (calendars.empty())
        throw TIcsError("no VCALENDAR in the data");
    TIcsContents out;
    TReader reader(out, first, last);
    for (icalcomponent *cal : calendars) {
        // libical keeps its place in such a walk inside the component itself, so the events are
        // gathered first and read once the walk is over.
        std::vector<icalcomponent *> events;
        for (icalcomponent *e = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); e;
             e = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT))
            events.push_back(e);
        for (icalcomponent *e : events)
            reader.Event(e);
    }
    return out;
}

} // namespace
} // namespace veltra

// C linkage keeps the name unmangled, so that it can be looked up by name once the module is
// loaded.
extern "C" const veltra::TIcalendarModule *VeltraIcalendarModule()
{
    // The functions are given by position and must follow the order of the members in
    // TIcalendarModule. Being static, the table is built on the first call and the pointer stays
    // good for later ones.
    static const veltra::TIcalendarModule module{veltra::CalendarIcs,  veltra::OneEntryIcs,
                                                 veltra::ReadCalendar, veltra::IcalendarEventsPart(),
                                                 veltra::TimedIcs,     veltra::ReadEntry};
    return &module;
}
