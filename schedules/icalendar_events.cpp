// Other programs' events over libical: an import taken apart one event per
// UID, occurrences of the days being shown, edits written back into the
// object. Part of the iCalendar module (see icalendar_module.h).
//
// Everything here reads objects from outside, so every loop is bounded by
// the caller's TIcsBudget. Two of libical's own loops have no bound of their
// own and are guarded before libical is let near them: a time zone's rules
// are expanded from their first year to the year asked for (a rule
// FREQ=SECONDLY from the year 1 never ends), and a recurrence is stepped one
// occurrence at a time from its start (an event every second since 1900).
#include "schedules/icalendar_module.h"

#include <libical/ical.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <set>

namespace veltra {
namespace {

struct TComponentFree {
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
using TComponentPtr = std::unique_ptr<icalcomponent, TComponentFree>;

using TClock = std::chrono::steady_clock;

std::string AsText(icalcomponent *c)
{
    char *text = icalcomponent_as_ical_string_r(c);
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

// libical keeps one place in a component's properties and one in its
// components, which every look-up of a property (a summary, a start) moves:
// a loop over them must not call anything that looks one up. Loops go over
// these copies instead.
std::vector<icalproperty *> Properties(icalcomponent *c, icalproperty_kind kind)
{
    std::vector<icalproperty *> out;
    for (icalproperty *p = icalcomponent_get_first_property(c, kind); p; p = icalcomponent_get_next_property(c, kind))
        out.push_back(p);
    return out;
}

std::optional<std::string> XValue(icalcomponent *event, std::string_view name)
{
    for (icalproperty *p : Properties(event, ICAL_X_PROPERTY)) {
        const char *n = icalproperty_get_x_name(p);
        if (n && name == n) {
            const char *v = icalproperty_get_x(p);
            return std::string(v ? v : "");
        }
    }
    return std::nullopt;
}

std::string OneLine(const char *text)
{
    std::string s = text ? text : "";
    for (char &c : s)
        if (c == '\r' || c == '\n')
            c = ' ';
    return s;
}

// The name an event is told by in a message.
std::string Named(icalcomponent *event)
{
    const std::string summary = OneLine(icalcomponent_get_summary(event));
    if (!summary.empty())
        return summary;
    const char *uid = icalcomponent_get_uid(event);
    return uid && *uid ? uid : "(名前のない予定)";
}

// The top level's calendars: one VCALENDAR, or several in a row.
std::vector<icalcomponent *> Calendars(icalcomponent *root)
{
    std::vector<icalcomponent *> out;
    if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
        out.push_back(root);
        return out;
    }
    for (icalcomponent *c = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT))
        out.push_back(c);
    return out;
}

std::vector<icalcomponent *> Children(icalcomponent *parent, icalcomponent_kind kind)
{
    std::vector<icalcomponent *> out;
    for (icalcomponent *c = icalcomponent_get_first_component(parent, kind); c;
         c = icalcomponent_get_next_component(parent, kind))
        out.push_back(c);
    return out;
}

const char *TzidOf(icalcomponent *zone)
{
    icalproperty *p = icalcomponent_get_first_property(zone, ICAL_TZID_PROPERTY);
    return p ? icalproperty_get_tzid(p) : nullptr;
}

template <typename T> int CountBy(const T *values, int size)
{
    int n = 0;
    while (n < size && values[n] != ICAL_RECURRENCE_ARRAY_MAX)
        ++n;
    return n;
}

// Time zones change their offsets a few times a year; what a zone's rule
// may do is kept to what real zones need, so that libical's expansion of
// the zone, from each observance's first year to the year asked for, in one
// call that cannot be interrupted, stays short: a few microseconds a step,
// a step a year of a yearly rule. A zone written from the year 1601 (as some
// programs write every zone) to the year 9999 is some 17,000 steps.
constexpr int kMaxZoneObservances = 1000;
constexpr int kMaxZoneDates = 5000;
constexpr std::int64_t kMaxZoneSteps = 50000;

// With `untilYear`, also whether expanding the zone to that year costs more
// than it may.
std::optional<std::string> ZoneProblem(icalcomponent *zone, std::optional<int> untilYear = std::nullopt)
{
    int observances = 0, dates = 0;
    std::int64_t steps = 0;
    for (icalcomponent *part : Children(zone, ICAL_ANY_COMPONENT)) {
        if (++observances > kMaxZoneObservances)
            return "変わり目が多すぎます";
        dates += static_cast<int>(Properties(part, ICAL_RDATE_PROPERTY).size());
        if (dates > kMaxZoneDates)
            return "変わり目が多すぎます";
        for (icalproperty *p : Properties(part, ICAL_RRULE_PROPERTY)) {
            const icalrecurrencetype rule = icalproperty_get_rrule(p);
            if (rule.freq != ICAL_YEARLY_RECURRENCE && rule.freq != ICAL_MONTHLY_RECURRENCE)
                return "変わり目の規則が細かすぎます";
            if (CountBy(rule.by_second, ICAL_BY_SECOND_SIZE) || CountBy(rule.by_minute, ICAL_BY_MINUTE_SIZE) ||
                CountBy(rule.by_hour, ICAL_BY_HOUR_SIZE) || CountBy(rule.by_year_day, ICAL_BY_YEARDAY_SIZE) ||
                CountBy(rule.by_week_no, ICAL_BY_WEEKNO_SIZE) || CountBy(rule.by_day, ICAL_BY_DAY_SIZE) > 7 ||
                CountBy(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE) > 7)
                return "変わり目の規則が細かすぎます";
            if (untilYear) {
                const icaltimetype from = icalcomponent_get_dtstart(part);
                const int years = *untilYear - (icaltime_is_null_time(from) ? 0 : from.year) + 1;
                steps += std::max(0, years) * (rule.freq == ICAL_MONTHLY_RECURRENCE ? 12 : 1);
                if (steps > kMaxZoneSteps)
                    return "変わり目の計算が多すぎます";
            }
        }
    }
    return std::nullopt;
}

// libical looks for a rule's next occurrence one step of its frequency at a
// time, inside one call that cannot be interrupted: a rule every second or
// minute filtered to a month or a day of the year (FREQ=SECONDLY;BYMONTH=2;
// BYMONTHDAY=30 never matches) would step for ever. Filters that leave at
// most a week between matches are let through; a step of an hour takes a
// few million steps to reach the end of libical's years whatever the filter,
// except by the week of the year or the day of the year, which are refused.
std::optional<std::string> RuleProblem(const icalrecurrencetype &rule)
{
    const bool byMonthOrDay =
        CountBy(rule.by_month, ICAL_BY_MONTH_SIZE) || CountBy(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE);
    const bool byYear =
        CountBy(rule.by_year_day, ICAL_BY_YEARDAY_SIZE) || CountBy(rule.by_week_no, ICAL_BY_WEEKNO_SIZE);
    switch (rule.freq) {
    case ICAL_SECONDLY_RECURRENCE:
    case ICAL_MINUTELY_RECURRENCE:
        if (byMonthOrDay || byYear)
            return "繰り返しの規則が細かすぎます";
        break;
    case ICAL_HOURLY_RECURRENCE:
        if (byYear)
            return "繰り返しの規則が細かすぎます";
        break;
    case ICAL_NO_RECURRENCE:
        return "繰り返しの規則を読めません";
    default:
        break;
    }
    return std::nullopt;
}

std::optional<std::string> RulesProblem(icalcomponent *event)
{
    for (icalproperty *p : Properties(event, ICAL_RRULE_PROPERTY))
        if (auto why = RuleProblem(icalproperty_get_rrule(p)))
            return why;
    return std::nullopt;
}

// Every TZID an event's properties name.
void NamedZones(icalcomponent *c, std::set<std::string> &out)
{
    for (icalproperty *p : Properties(c, ICAL_ANY_PROPERTY))
        if (icalparameter *tz = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER))
            if (const char *id = icalparameter_get_tzid(tz))
                out.insert(id);
    for (icalcomponent *sub : Children(c, ICAL_ANY_COMPONENT))
        NamedZones(sub, out);
}

// The zone problems of the time zones `events` name, as a reason to skip.
std::optional<TEventSkip> ZoneSkip(icalcomponent *calendar, const std::vector<icalcomponent *> &events,
                                   std::optional<int> untilYear = std::nullopt)
{
    std::set<std::string> zones;
    for (icalcomponent *e : events)
        NamedZones(e, zones);
    for (icalcomponent *z : Children(calendar, ICAL_VTIMEZONE_COMPONENT)) {
        const char *id = TzidOf(z);
        if (!id || !zones.count(id))
            continue;
        if (auto why = ZoneProblem(z, untilYear)) {
            return TEventSkip{Named(events.front()), "時間帯 " + std::string(id) + " の" + *why, ""};
        }
    }
    return std::nullopt;
}

std::uint64_t Fnv1a(std::string_view text)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

const char *ProdidOf(icalcomponent *calendar)
{
    icalproperty *p = icalcomponent_get_first_property(calendar, ICAL_PRODID_PROPERTY);
    return p ? icalproperty_get_prodid(p) : nullptr;
}

TComponentPtr NewCalendar(icalcomponent *from)
{
    TComponentPtr cal(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(cal.get(), icalproperty_new_version("2.0"));
    const char *prodid = from ? ProdidOf(from) : nullptr;
    icalcomponent_add_property(cal.get(),
                               icalproperty_new_prodid(prodid && *prodid ? prodid : "-//Veltra//Veltra events//JA"));
    return cal;
}

TComponentPtr ParseCalendars(std::string_view text, std::vector<icalcomponent *> &calendars)
{
    const std::string copy(text);
    TComponentPtr root(icalparser_parse_string(copy.c_str()));
    if (!root)
        throw TIcsError("iCalendar のデータではありません");
    calendars = Calendars(root.get());
    if (calendars.empty())
        throw TIcsError("VCALENDAR がありません");
    return root;
}

std::string StamplessText(icalcomponent *event)
{
    const TComponentPtr copy(icalcomponent_new_clone(event));
    while (icalproperty *p = icalcomponent_get_first_property(copy.get(), ICAL_DTSTAMP_PROPERTY)) {
        icalcomponent_remove_property(copy.get(), p);
        icalproperty_free(p);
    }
    return AsText(copy.get());
}

TIcsSplit Split(std::string_view text, const TIcsBudget &budget)
{
    const auto deadline = TClock::now() + budget.Deadline;
    std::vector<icalcomponent *> calendars;
    const TComponentPtr root = ParseCalendars(text, calendars);
    TIcsSplit out;
    TComponentPtr own;
    for (icalcomponent *cal : calendars) {
        std::vector<std::string> order;
        std::map<std::string, std::vector<icalcomponent *>> byUid;
        for (icalcomponent *e : Children(cal, ICAL_VEVENT_COMPONENT)) {
            if (const auto kind = XValue(e, "X-VELTRA-KIND")) {
                // The timed events of an entry's lines are copies of its
                // text and come back with it.
                if (*kind == "alarm")
                    continue;
                if (*kind == "day" || *kind == "yearly") {
                    if (!own)
                        own = NewCalendar(nullptr);
                    icalcomponent_add_component(own.get(), icalcomponent_new_clone(e));
                    ++out.Read;
                    ++out.OwnEntries;
                    continue;
                }
            }
            const char *uid = icalcomponent_get_uid(e);
            // Without a UID (old exports), the event's own text names it,
            // less the stamp of the export: importing the same event again
            // finds it.
            std::string key = uid && *uid ? std::string(uid) : "no-uid-" + std::to_string(Fnv1a(StamplessText(e)));
            auto [it, added] = byUid.try_emplace(key);
            if (added)
                order.push_back(key);
            it->second.push_back(e);
        }
        for (const std::string &uid : order) {
            std::vector<icalcomponent *> &events = byUid[uid];
            ++out.Read;
            // The series first, its moved occurrences after it.
            std::stable_partition(events.begin(), events.end(), [](icalcomponent *e) {
                return !icalcomponent_get_first_property(e, ICAL_RECURRENCEID_PROPERTY);
            });
            if (TClock::now() > deadline) {
                out.Skipped.push_back({Named(events.front()), "時間内に読み終わりませんでした", ""});
                continue;
            }
            if (std::any_of(events.begin(), events.end(),
                            [](icalcomponent *e) { return icaltime_is_null_time(icalcomponent_get_dtstart(e)); })) {
                out.Skipped.push_back({Named(events.front()), "開始日時がありません", ""});
                continue;
            }
            if (auto skip = ZoneSkip(cal, events)) {
                out.Skipped.push_back(std::move(*skip));
                continue;
            }
            if (auto why = RulesProblem(events.front())) {
                out.Skipped.push_back({Named(events.front()), *why, ""});
                continue;
            }
            TComponentPtr one = NewCalendar(cal);
            std::set<std::string> zones;
            for (icalcomponent *e : events)
                NamedZones(e, zones);
            for (icalcomponent *z : Children(cal, ICAL_VTIMEZONE_COMPONENT))
                if (const char *id = TzidOf(z); id && zones.count(id))
                    icalcomponent_add_component(one.get(), icalcomponent_new_clone(z));
            for (icalcomponent *e : events) {
                icalcomponent *copy = icalcomponent_new_clone(e);
                if (!icalcomponent_get_first_property(copy, ICAL_UID_PROPERTY))
                    icalcomponent_add_property(copy, icalproperty_new_uid(uid.c_str()));
                icalcomponent_add_component(one.get(), copy);
            }
            std::string ics = AsText(one.get());
            if (ics.size() > budget.MaxObjectBytes) {
                out.Skipped.push_back({Named(events.front()), "大きすぎます", ""});
                continue;
            }
            out.Events.push_back({"ics:" + uid, TEventOrigin::Imported, "", "", uid, std::move(ics)});
        }
    }
    if (own)
        out.OwnIcs = AsText(own.get());
    return out;
}

// ---- Expansion ----

std::int64_t DaysFromCivil(int y, int m, int d)
{
    // Howard Hinnant's days_from_civil: days since 1970-01-01.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = static_cast<int>(y - era * 400);
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

constexpr std::int64_t kUnixDay0 = 25569; // 1970-01-01 as a TDateTime

TDateTime DayOfDate(icaltimetype t)
{
    return static_cast<TDateTime>(DaysFromCivil(t.year, t.month, t.day) + kUnixDay0);
}

// Seconds since 1970 of a time in the machine's local zone.
std::int64_t LocalToInstant(int y, int m, int d, int hh, int mm, int ss)
{
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d;
    tm.tm_hour = hh;
    tm.tm_min = mm;
    tm.tm_sec = ss;
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

std::int64_t LocalMidnight(TDateTime day)
{
    int y, m, d;
    DecodeDate(day, y, m, d);
    return LocalToInstant(y, m, d, 0, 0, 0);
}

TDateTime LocalOf(std::int64_t instant)
{
    const std::time_t t = static_cast<std::time_t>(instant);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return 0;
    return static_cast<TDateTime>(DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) + kUnixDay0) +
           (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0;
}

bool IsUtc(icaltimetype t)
{
    return t.zone == icaltimezone_get_utc_timezone();
}

// A timed value's instant: in its zone, or the machine's when floating.
std::int64_t Instant(icaltimetype t)
{
    if (t.is_date)
        return LocalToInstant(t.year, t.month, t.day, 0, 0, 0);
    if (t.zone)
        return static_cast<std::int64_t>(
            icaltime_as_timet_with_zone(t, const_cast<icaltimezone *>(static_cast<const icaltimezone *>(t.zone))));
    return LocalToInstant(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

// The zone a property's TZID names: the calendar's own VTIMEZONE first,
// libical's built-in one otherwise.
const icaltimezone *ZoneOf(icalproperty *p, icalcomponent *calendar)
{
    icalparameter *tz = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
    const char *id = tz ? icalparameter_get_tzid(tz) : nullptr;
    if (!id)
        return nullptr;
    if (icaltimezone *z = icalcomponent_get_timezone(calendar, id))
        return z;
    return icaltimezone_get_builtin_timezone_from_tzid(id);
}

// A date or date-time value of `p` with its zone; a floating one takes
// `floatingZone` (the series' own), as RFC 5545 has EXDATE and RECURRENCE-ID
// follow DTSTART.
icaltimetype ValueWithZone(icaltimetype t, icalproperty *p, icalcomponent *calendar, const icaltimezone *floatingZone)
{
    if (t.is_date || IsUtc(t) || icaltime_is_utc(t)) {
        if (!t.is_date)
            t.zone = icaltimezone_get_utc_timezone();
        return t;
    }
    if (const icaltimezone *z = ZoneOf(p, calendar))
        t.zone = z;
    else
        t.zone = floatingZone;
    return t;
}

bool SameOccurrence(icaltimetype a, icaltimetype b)
{
    if (a.is_date || b.is_date)
        return a.year == b.year && a.month == b.month && a.day == b.day;
    return Instant(a) == Instant(b);
}

std::string ValueText(icaltimetype t)
{
    const char *s = icaltime_as_ical_string(t);
    return s ? s : "";
}

std::optional<int> AlarmLead(icalcomponent *event)
{
    icalcomponent *alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT);
    if (!alarm)
        return std::nullopt;
    icalproperty *p = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
    if (!p)
        return std::nullopt;
    if (icalparameter *related = icalproperty_get_first_parameter(p, ICAL_RELATED_PARAMETER))
        if (icalparameter_get_related(related) == ICAL_RELATED_END)
            return std::nullopt;
    const icaltriggertype trigger = icalproperty_get_trigger(p);
    if (!icaltime_is_null_time(trigger.time))
        return std::nullopt;
    const int seconds = icaldurationtype_as_int(trigger.duration);
    if (seconds > 0)
        return std::nullopt;
    return -seconds / 60;
}

// How long an event lasts: seconds for a timed one, days for an all-day one.
struct TLength {
    std::int64_t Seconds = 0;
    int Days = 1;
};

TLength LengthOf(icalcomponent *event, icaltimetype start)
{
    TLength length;
    const icaltimetype end = icalcomponent_get_dtend(event);
    if (icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY) && !icaltime_is_null_time(end)) {
        if (start.is_date) {
            length.Days = static_cast<int>(std::max<std::int64_t>(
                1, DaysFromCivil(end.year, end.month, end.day) - DaysFromCivil(start.year, start.month, start.day)));
        } else {
            icaltimetype e = end;
            if (!e.zone && !icaltime_is_utc(e))
                e.zone = start.zone;
            length.Seconds = std::max<std::int64_t>(0, Instant(e) - Instant(start));
        }
    } else if (icalproperty *p = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
        const int seconds = icaldurationtype_as_int(icalproperty_get_duration(p));
        if (start.is_date)
            length.Days = std::max(1, seconds / 86400);
        else
            length.Seconds = std::max(0, seconds);
    }
    // Far beyond any real event; a longer one is treated as this long so
    // that the day arithmetic below stays in range.
    constexpr std::int64_t kMaxDays = 3660;
    length.Days = static_cast<int>(std::min<std::int64_t>(length.Days, kMaxDays));
    length.Seconds = std::min(length.Seconds, kMaxDays * 86400);
    return length;
}

// `instant` as a wall time of `like`'s zone (or the machine's when
// floating), in `like`'s form.
icaltimetype WallTime(std::int64_t instant, icaltimetype like)
{
    icaltimetype t;
    if (like.zone) {
        t = icaltime_from_timet_with_zone(static_cast<std::time_t>(instant), 0,
                                          const_cast<icaltimezone *>(static_cast<const icaltimezone *>(like.zone)));
    } else {
        const std::time_t tt = static_cast<std::time_t>(instant);
        std::tm local{};
        localtime_r(&tt, &local);
        t = icaltime_null_time();
        t.year = local.tm_year + 1900;
        t.month = local.tm_mon + 1;
        t.day = local.tm_mday;
        t.hour = local.tm_hour;
        t.minute = local.tm_min;
        t.second = local.tm_sec;
    }
    t.zone = like.zone;
    if (like.is_date) {
        t.is_date = 1;
        t.hour = t.minute = t.second = 0;
    }
    return t;
}

// The date of a DTSTART, DTEND, RECURRENCE-ID or UNTIL value: its first
// eight digits.
std::optional<TDateTime> ValueDate(std::string_view value)
{
    if (value.size() < 8)
        return std::nullopt;
    int parts[3] = {0, 0, 0};
    const int widths[3] = {4, 2, 2};
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < widths[i]; ++k, ++at) {
            if (value[at] < '0' || value[at] > '9')
                return std::nullopt;
            parts[i] = parts[i] * 10 + (value[at] - '0');
        }
    }
    TDateTime day;
    if (!TryEncodeDate(parts[0], parts[1], parts[2], day))
        return std::nullopt;
    return day;
}

// Whether a glance at the text shows that none of the object's occurrences
// can touch first..last: each event in it single, or repeating until before
// the first day, and its dates away from the days asked. Most of a large
// calendar is events of other days; reading each of them with libical for
// every month shown would cost most of the deadline. Anything unusual
// (RDATE, DURATION, an unreadable date) says no, and is read in full.
bool PlainlyOutside(std::string_view ics, TDateTime first, TDateTime last)
{
    // Zones put a time up to a day either side of its local date.
    constexpr int kMargin = 2;
    std::string text;
    text.reserve(ics.size());
    for (std::size_t i = 0; i < ics.size(); ++i) {
        // Unfolding: a line break followed by a blank goes on the line before.
        if (ics[i] == '\r' && i + 2 < ics.size() && ics[i + 1] == '\n' && (ics[i + 2] == ' ' || ics[i + 2] == '\t')) {
            i += 2;
            continue;
        }
        if (ics[i] == '\n' && i + 1 < ics.size() && (ics[i + 1] == ' ' || ics[i + 1] == '\t')) {
            ++i;
            continue;
        }
        text += ics[i];
    }
    bool inEvent = false, sawEvent = false;
    std::optional<TDateTime> start, end;
    bool repeating = false;
    std::optional<TDateTime> until;
    auto eventOutside = [&] {
        if (!start)
            return false;
        const TDateTime to = end ? std::max(*end, *start) : *start + 1;
        if (repeating) {
            if (!until)
                return *start > last + kMargin;
            return *start > last + kMargin || *until + (to - *start) < first - kMargin;
        }
        return *start > last + kMargin || to < first - kMargin;
    };
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        if (eol == std::string::npos)
            eol = text.size();
        std::string_view line(text.data() + pos, eol - pos);
        pos = eol + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        auto named = [&](std::string_view name) {
            return line.size() > name.size() && line.substr(0, name.size()) == name &&
                   (line[name.size()] == ':' || line[name.size()] == ';');
        };
        auto value = [&] {
            const std::size_t colon = line.rfind(':');
            return colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1);
        };
        if (line == "BEGIN:VEVENT") {
            inEvent = sawEvent = true;
            start.reset();
            end.reset();
            until.reset();
            repeating = false;
        } else if (line == "END:VEVENT") {
            if (!eventOutside())
                return false;
            inEvent = false;
        } else if (!inEvent) {
            continue;
        } else if (line.substr(0, 6) == "BEGIN:") {
            // A VALARM's properties are not the event's; skip to its end.
            const std::string endLine = "END:" + std::string(line.substr(6));
            const std::size_t close = text.find(endLine, pos);
            if (close == std::string::npos)
                return false;
            pos = close + endLine.size();
        } else if (named("RDATE") || named("DURATION") || named("EXRULE")) {
            return false;
        } else if (named("RRULE")) {
            repeating = true;
            const std::size_t at = line.find("UNTIL=");
            if (at == std::string_view::npos)
                until.reset();
            else if (!(until = ValueDate(line.substr(at + 6))))
                return false;
            if (at == std::string_view::npos && line.find("COUNT=") != std::string_view::npos)
                return false; // how far a count reaches needs the rule worked out
        } else if (named("DTSTART") || named("RECURRENCE-ID")) {
            const auto day = ValueDate(value());
            if (!day)
                return false;
            // A moved occurrence counts where it was and where it went.
            start = start ? std::min(*start, *day) : *day;
            if (named("RECURRENCE-ID"))
                end = end ? std::max(*end, *day + 1) : *day + 1;
        } else if (named("DTEND")) {
            const auto day = ValueDate(value());
            if (!day)
                return false;
            end = end ? std::max(*end, *day) : *day;
        }
    }
    return sawEvent && !inEvent;
}

class TExpander {
public:
    TExpander(TExpansion &out, TDateTime first, TDateTime last, const TIcsBudget &budget)
        : FOut(out), FFirst(std::floor(first)), FLast(std::floor(last)), FBudget(budget),
          FDeadline(TClock::now() + budget.Deadline)
    {
    }

    void Event(const TStoredEvent &stored)
    {
        if (FTimedOut || TClock::now() > FDeadline) {
            FTimedOut = true;
            FOut.Skipped.push_back(
                {stored.Uid.empty() ? stored.Key : stored.Uid, "時間内に展開し終わりませんでした", stored.Key});
            return;
        }
        if (stored.Ics.size() > FBudget.MaxObjectBytes) {
            FOut.Skipped.push_back({stored.Uid.empty() ? stored.Key : stored.Uid, "大きすぎます", stored.Key});
            return;
        }
        if (PlainlyOutside(stored.Ics, FFirst, FLast))
            return;
        const std::size_t mark = FOut.Occurrences.size();
        auto why = Expand(stored);
        if (!why && FOut.Occurrences.size() - mark > static_cast<std::size_t>(FBudget.MaxOccurrencesPerEvent))
            why = "繰り返しが多すぎます";
        if (why) {
            FOut.Occurrences.resize(mark);
            FOut.Skipped.push_back({FName.empty() ? stored.Key : FName, *why, stored.Key});
        }
    }

private:
    TExpansion &FOut;
    TDateTime FFirst, FLast;
    const TIcsBudget &FBudget;
    TClock::time_point FDeadline;
    bool FTimedOut = false;
    std::string FName;

    // The reason the event is left out, if it is.
    std::optional<std::string> Expand(const TStoredEvent &stored)
    {
        FName.clear();
        std::vector<icalcomponent *> calendars;
        TComponentPtr root;
        try {
            root = ParseCalendars(stored.Ics, calendars);
        } catch (const TIcsError &) {
            return "読めません";
        }
        icalcomponent *cal = calendars.front();
        std::vector<icalcomponent *> events = Children(cal, ICAL_VEVENT_COMPONENT);
        if (events.empty())
            return "予定がありません";
        icalcomponent *master = nullptr;
        std::vector<icalcomponent *> moved;
        for (icalcomponent *e : events) {
            if (icalcomponent_get_first_property(e, ICAL_RECURRENCEID_PROPERTY))
                moved.push_back(e);
            else if (!master)
                master = e;
        }
        FName = Named(master ? master : events.front());
        // Every time converted lies before the year after the last day.
        if (auto skip = ZoneSkip(cal, events, YearOf(FLast) + 1))
            return skip->Why;

        std::vector<icaltimetype> movedIds;
        for (icalcomponent *e : moved) {
            icalproperty *p = icalcomponent_get_first_property(e, ICAL_RECURRENCEID_PROPERTY);
            const icaltimetype start = master ? icalcomponent_get_dtstart(master) : icaltimetype{};
            movedIds.push_back(ValueWithZone(icalproperty_get_recurrenceid(p), p, cal, start.zone));
        }
        const bool recurring = master && (icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY) ||
                                          icalcomponent_get_first_property(master, ICAL_RDATE_PROPERTY));
        if (master) {
            if (auto why = Series(stored, cal, master, movedIds, recurring))
                return why;
        }
        for (std::size_t i = 0; i < moved.size(); ++i) {
            const char *status = nullptr;
            if (icalproperty *s = icalcomponent_get_first_property(moved[i], ICAL_STATUS_PROPERTY))
                status = icalproperty_get_value_as_string(s);
            if (status && std::string_view(status) == "CANCELLED")
                continue;
            const icaltimetype start = icalcomponent_get_dtstart(moved[i]);
            if (icaltime_is_null_time(start))
                continue;
            auto length = LengthOf(moved[i], start);
            if (!icalcomponent_get_first_property(moved[i], ICAL_DTEND_PROPERTY) &&
                !icalcomponent_get_first_property(moved[i], ICAL_DURATION_PROPERTY) && master)
                length = LengthOf(master, icalcomponent_get_dtstart(master));
            Emit(stored, moved[i], start, length, ValueText(movedIds[i]), true);
        }
        return std::nullopt;
    }

    std::optional<std::string> Series(const TStoredEvent &stored, icalcomponent *cal, icalcomponent *master,
                                      const std::vector<icaltimetype> &movedIds, bool recurring)
    {
        const icaltimetype start = icalcomponent_get_dtstart(master);
        if (icaltime_is_null_time(start) || !icaltime_is_valid_time(start))
            return "開始日時がありません";
        const TLength length = LengthOf(master, start);
        if (!recurring) {
            Emit(stored, master, start, length, "", false);
            return std::nullopt;
        }
        std::vector<icaltimetype> excluded;
        for (icalproperty *p : Properties(master, ICAL_EXDATE_PROPERTY))
            excluded.push_back(ValueWithZone(icalproperty_get_exdate(p), p, cal, start.zone));
        auto counts = [&](icaltimetype t) {
            auto same = [&](icaltimetype x) { return SameOccurrence(x, t); };
            return std::none_of(excluded.begin(), excluded.end(), same) &&
                   std::none_of(movedIds.begin(), movedIds.end(), same);
        };
        const std::size_t mark = FOut.Occurrences.size();
        auto tooMany = [&] {
            return FOut.Occurrences.size() - mark > static_cast<std::size_t>(FBudget.MaxOccurrencesPerEvent);
        };
        int steps = 0;
        auto spent = [&] { return ++steps > FBudget.MaxRuleStepsPerEvent || ((steps & 255) == 0 && OutOfTime()); };

        // The series' first occurrence is its start, whether or not the
        // rule would give it.
        const bool startShown = counts(start) && Emit(stored, master, start, length, ValueText(start), true);
        const TDateTime startDay = std::floor(start.is_date ? DayOfDate(start) : LocalOf(Instant(start)));

        for (icalproperty *p : Properties(master, ICAL_RRULE_PROPERTY)) {
            const icalrecurrencetype rule = icalproperty_get_rrule(p);
            if (auto why = RuleProblem(rule))
                return why;
            std::unique_ptr<icalrecur_iterator, void (*)(icalrecur_iterator *)> it(icalrecur_iterator_new(rule, start),
                                                                                   icalrecur_iterator_free);
            if (!it)
                return "繰り返しの規則を読めません";
            // A rule without a count gives the same occurrences from any
            // later point: start there, not at a start decades back.
            const bool canSkip = rule.count == 0;
            const bool belowDay = rule.freq == ICAL_SECONDLY_RECURRENCE || rule.freq == ICAL_MINUTELY_RECURRENCE ||
                                  rule.freq == ICAL_HOURLY_RECURRENCE;
            // The earliest start whose occurrence can reach the first day.
            const std::int64_t reach = LocalMidnight(FFirst) - (start.is_date ? 86400LL * length.Days : length.Seconds);
            const icaltimetype from = WallTime(reach, start);
            if (canSkip && icaltime_compare(from, start) > 0)
                icalrecur_iterator_set_start(it.get(), from);
            TDateTime lastDay = startShown ? startDay : -1e9;
            for (;;) {
                if (spent())
                    return steps > FBudget.MaxRuleStepsPerEvent ? "繰り返しの計算が多すぎます"
                                                                : "時間内に展開し終わりませんでした";
                icaltimetype t = icalrecur_iterator_next(it.get());
                if (icaltime_is_null_time(t))
                    break;
                t.zone = start.zone;
                t.is_date = start.is_date;
                const TDateTime day = std::floor(t.is_date ? DayOfDate(t) : LocalOf(Instant(t)));
                if (day > FLast)
                    break;
                if (icaltime_compare(t, start) == 0 || !counts(t))
                    continue;
                // One occurrence a day is all a day shows; the rest of the
                // day's occurrences of a rule finer than a day are passed
                // over, not stepped through.
                if (belowDay && day == lastDay)
                    continue;
                const bool emitted = Emit(stored, master, t, length, ValueText(t), true);
                if (emitted)
                    lastDay = day;
                if (tooMany())
                    return "繰り返しが多すぎます";
                // Past a day shown, or short of the days asked: on to where
                // the next occurrence that matters can start.
                if (belowDay && canSkip && (emitted || day < FFirst)) {
                    const std::int64_t next = emitted ? LocalMidnight(day + 1) : reach;
                    if (next > Instant(t))
                        icalrecur_iterator_set_start(it.get(), WallTime(next, start));
                }
            }
        }
        for (icalproperty *p : Properties(master, ICAL_RDATE_PROPERTY)) {
            if (spent())
                return "繰り返しの計算が多すぎます";
            const icaldatetimeperiodtype rdate = icalproperty_get_rdate(p);
            icaltimetype t = icaltime_is_null_time(rdate.time) ? rdate.period.start : rdate.time;
            if (icaltime_is_null_time(t))
                continue;
            t = ValueWithZone(t, p, cal, start.zone);
            if (icaltime_compare(t, start) == 0 || !counts(t))
                continue;
            Emit(stored, master, t, length, ValueText(t), true);
            if (tooMany())
                return "繰り返しが多すぎます";
        }
        return std::nullopt;
    }

    bool OutOfTime()
    {
        FTimedOut = FTimedOut || TClock::now() > FDeadline;
        return FTimedOut;
    }

    // Adds the occurrence starting at `start` when it touches the days asked.
    bool Emit(const TStoredEvent &stored, icalcomponent *event, icaltimetype start, const TLength &length,
              std::string recurrenceId, bool recurring)
    {
        TEventOccurrence o;
        o.AllDay = start.is_date;
        if (o.AllDay) {
            o.Start = DayOfDate(start);
            o.End = o.Start + length.Days;
        } else {
            const std::int64_t at = Instant(start);
            o.Start = LocalOf(at);
            o.End = LocalOf(at + length.Seconds);
        }
        const bool touches = o.Start < FLast + 1 && (o.End > FFirst || (o.End <= o.Start && o.Start >= FFirst));
        if (!touches)
            return false;
        o.Key = stored.Key;
        o.Recurring = recurring;
        if (recurring)
            o.RecurrenceId = std::move(recurrenceId);
        o.Summary = OneLine(icalcomponent_get_summary(event));
        if (const char *location = icalcomponent_get_location(event))
            o.Location = location;
        if (const char *description = icalcomponent_get_description(event))
            o.Description = description;
        o.AlarmLeadMinutes = AlarmLead(event);
        FOut.Occurrences.push_back(std::move(o));
        return true;
    }
};

TExpansion Expand(const std::vector<const TStoredEvent *> &events, TDateTime first, TDateTime last,
                  const TIcsBudget &budget)
{
    TExpansion out;
    TExpander expander(out, first, last, budget);
    for (const TStoredEvent *e : events)
        expander.Event(*e);
    std::stable_sort(out.Occurrences.begin(), out.Occurrences.end(),
                     [](const TEventOccurrence &a, const TEventOccurrence &b) {
                         return a.Start != b.Start ? a.Start < b.Start : a.Key < b.Key;
                     });
    return out;
}

// ---- Editing ----

const char *ZoneName(const icaltimetype &t)
{
    if (!t.zone || IsUtc(t))
        return nullptr;
    return icaltimezone_get_tzid(const_cast<icaltimezone *>(static_cast<const icaltimezone *>(t.zone)));
}

// Replaces `kind` of `event` by `t`, written in its zone's wall time with
// that zone's TZID, as the object's maker wrote it.
void SetTime(icalcomponent *event, icalproperty_kind kind, icaltimetype t)
{
    while (icalproperty *old = icalcomponent_get_first_property(event, kind)) {
        icalcomponent_remove_property(event, old);
        icalproperty_free(old);
    }
    const char *zone = ZoneName(t);
    const bool utc = !t.is_date && IsUtc(t);
    t.zone = utc ? icaltimezone_get_utc_timezone() : nullptr;
    icalproperty *p = kind == ICAL_DTSTART_PROPERTY        ? icalproperty_new_dtstart(t)
                      : kind == ICAL_DTEND_PROPERTY        ? icalproperty_new_dtend(t)
                      : kind == ICAL_RECURRENCEID_PROPERTY ? icalproperty_new_recurrenceid(t)
                                                           : icalproperty_new_exdate(t);
    if (zone)
        icalproperty_add_parameter(p, icalparameter_new_tzid(zone));
    icalcomponent_add_property(event, p);
}

void RemoveAll(icalcomponent *event, icalproperty_kind kind)
{
    while (icalproperty *p = icalcomponent_get_first_property(event, kind)) {
        icalcomponent_remove_property(event, p);
        icalproperty_free(p);
    }
}

// A local TDateTime as a value like `like`: its zone's wall time, or a date.
icaltimetype ValueOfLocal(TDateTime local, bool allDay, icaltimetype like)
{
    if (allDay) {
        int y, m, d;
        DecodeDate(std::floor(local), y, m, d);
        icaltimetype t = icaltime_null_date();
        t.year = y;
        t.month = m;
        t.day = d;
        t.is_date = 1;
        return t;
    }
    int y, m, d;
    DecodeDate(std::floor(local), y, m, d);
    const int seconds = static_cast<int>(std::lround((local - std::floor(local)) * 86400));
    const std::int64_t instant = LocalToInstant(y, m, d, seconds / 3600, seconds / 60 % 60, seconds % 60);
    icaltimetype shape = like;
    shape.is_date = 0;
    if (like.is_date)
        shape.zone = icaltimezone_get_utc_timezone(); // a date had no zone; UTC says the time plainly
    return WallTime(instant, shape);
}

void Bump(icalcomponent *event)
{
    icalproperty *p = icalcomponent_get_first_property(event, ICAL_SEQUENCE_PROPERTY);
    const int sequence = p ? icalproperty_get_sequence(p) : 0;
    RemoveAll(event, ICAL_SEQUENCE_PROPERTY);
    icalcomponent_add_property(event, icalproperty_new_sequence(sequence + 1));
}

// The changes of `edit` to `event`, whose occurrence `edit` shows started at
// `originalStart` (its own value): the start moves by what the person moved
// the occurrence by.
void Apply(icalcomponent *event, const TEventEdit &edit)
{
    if (edit.Summary) {
        RemoveAll(event, ICAL_SUMMARY_PROPERTY);
        icalcomponent_add_property(event, icalproperty_new_summary(edit.Summary->c_str()));
    }
    if (edit.Description) {
        RemoveAll(event, ICAL_DESCRIPTION_PROPERTY);
        if (!edit.Description->empty())
            icalcomponent_add_property(event, icalproperty_new_description(edit.Description->c_str()));
    }
    if (edit.Start || edit.End || edit.AllDay) {
        const TEventOccurrence &o = edit.Occurrence;
        const bool allDay = edit.AllDay.value_or(o.AllDay);
        const TDateTime newStart = edit.Start.value_or(o.Start);
        TDateTime newEnd = edit.End.value_or(o.End + (newStart - o.Start));
        if (allDay && newEnd <= std::floor(newStart))
            newEnd = std::floor(newStart) + 1;
        const icaltimetype start = icalcomponent_get_dtstart(event);
        // The event's own start moves as the occurrence moved; for an
        // occurrence of a series the two are the same.
        const TDateTime shift = newStart - o.Start;
        const TDateTime ownStart = (start.is_date ? DayOfDate(start) : LocalOf(Instant(start))) + shift;
        const icaltimetype s = ValueOfLocal(ownStart, allDay, start);
        const icaltimetype e = ValueOfLocal(ownStart + (newEnd - newStart), allDay, start);
        RemoveAll(event, ICAL_DURATION_PROPERTY);
        SetTime(event, ICAL_DTSTART_PROPERTY, s);
        SetTime(event, ICAL_DTEND_PROPERTY, e);
    }
    Bump(event);
}

// A series moved in time keeps its removed and its moved occurrences: their
// EXDATE and RECURRENCE-ID name the occurrences by their old starts, and
// move with them.
void ShiftOccurrenceNames(icalcomponent *master, const std::vector<icalcomponent *> &moved, icaltimetype before,
                          icaltimetype after)
{
    if (before.is_date != after.is_date)
        return; // a date names the day whatever the time; a time kept as it was
    const std::int64_t seconds = before.is_date ? 86400 * (DaysFromCivil(after.year, after.month, after.day) -
                                                           DaysFromCivil(before.year, before.month, before.day))
                                                : Instant(after) - Instant(before);
    if (seconds == 0)
        return;
    auto shifted = [&](icaltimetype t) {
        if (t.is_date)
            icaltime_adjust(&t, static_cast<int>(seconds / 86400), 0, 0, 0);
        else
            icaltime_adjust(&t, 0, 0, 0, static_cast<int>(seconds));
        return t;
    };
    for (icalproperty *p : Properties(master, ICAL_EXDATE_PROPERTY))
        icalproperty_set_exdate(p, shifted(icalproperty_get_exdate(p)));
    for (icalcomponent *e : moved)
        if (icalproperty *p = icalcomponent_get_first_property(e, ICAL_RECURRENCEID_PROPERTY))
            icalproperty_set_recurrenceid(p, shifted(icalproperty_get_recurrenceid(p)));
}

std::string Edit(const std::string &ics, const TEventEdit &edit)
{
    std::vector<icalcomponent *> calendars;
    const TComponentPtr root = ParseCalendars(ics, calendars);
    icalcomponent *cal = calendars.front();
    icalcomponent *master = nullptr;
    std::vector<icalcomponent *> moved;
    for (icalcomponent *e : Children(cal, ICAL_VEVENT_COMPONENT)) {
        if (icalcomponent_get_first_property(e, ICAL_RECURRENCEID_PROPERTY))
            moved.push_back(e);
        else if (!master)
            master = e;
    }
    const TEventOccurrence &o = edit.Occurrence;
    if (!o.Recurring || !edit.OnlyThisOccurrence) {
        if (edit.Delete)
            return "";
        if (!master)
            throw TIcsError("予定がありません");
        const icaltimetype before = icalcomponent_get_dtstart(master);
        Apply(master, edit);
        if (o.Recurring && edit.Start)
            ShiftOccurrenceNames(master, moved, before, icalcomponent_get_dtstart(master));
        return AsText(root.get());
    }
    if (!master)
        throw TIcsError("繰り返しの元の予定がありません");
    const icaltimetype start = icalcomponent_get_dtstart(master);
    icaltimetype id = icaltime_from_string(o.RecurrenceId.c_str());
    if (icaltime_is_null_time(id))
        throw TIcsError("その回が見つかりません");
    if (!id.is_date && !icaltime_is_utc(id))
        id.zone = start.zone;
    icalcomponent *target = nullptr;
    for (icalcomponent *e : moved) {
        icalproperty *p = icalcomponent_get_first_property(e, ICAL_RECURRENCEID_PROPERTY);
        if (SameOccurrence(ValueWithZone(icalproperty_get_recurrenceid(p), p, cal, start.zone), id))
            target = e;
    }
    if (edit.Delete) {
        if (target) {
            icalcomponent_remove_component(cal, target);
            icalcomponent_free(target);
        }
        SetTime(master, ICAL_EXDATE_PROPERTY, id);
        Bump(master);
        return AsText(root.get());
    }
    if (!target) {
        // A moved occurrence starts as a copy of the series at its time.
        target = icalcomponent_new_clone(master);
        for (const icalproperty_kind kind : {ICAL_RRULE_PROPERTY, ICAL_RDATE_PROPERTY, ICAL_EXDATE_PROPERTY,
                                             ICAL_EXRULE_PROPERTY, ICAL_RECURRENCEID_PROPERTY})
            RemoveAll(target, kind);
        const TLength length = LengthOf(master, start);
        SetTime(target, ICAL_RECURRENCEID_PROPERTY, id);
        SetTime(target, ICAL_DTSTART_PROPERTY, id);
        icaltimetype end = id;
        if (id.is_date)
            icaltime_adjust(&end, length.Days, 0, 0, 0);
        else
            icaltime_adjust(&end, 0, 0, 0, static_cast<int>(length.Seconds));
        RemoveAll(target, ICAL_DURATION_PROPERTY);
        SetTime(target, ICAL_DTEND_PROPERTY, end);
        icalcomponent_add_component(cal, target);
    }
    Apply(target, edit);
    return AsText(root.get());
}

} // namespace

const TIcalendarEventsPart *IcalendarEventsPart()
{
    static const TIcalendarEventsPart part{Split, Expand, Edit};
    return &part;
}

} // namespace veltra
