/*
 * Finds the bracketed times in schedule lines and decides whether one of them calls for a message
 * or a blink at a given moment. Both kinds of check go through FindAlarm, which scans today's
 * lines and then tomorrow's, while InWindow judges each time found. The comparisons are made in
 * whole milliseconds of local time. Only messages need memory between ticks: the checker passes in
 * the previous tick and the last lead point shown, while a blink is judged afresh each time.
 */
#include "schedules/schedule_alarm.h"

#include <cmath>

namespace veltra {
namespace {

constexpr std::int64_t kMsPerMinute = 60'000;
constexpr std::int64_t kMsPerDay = 86'400'000;
constexpr std::int64_t kMessageWindowMs = 3'000;

// A whole number in plain decimal digits; anything else is not a number.
std::optional<int> WholeNumber(std::string_view s)
{
    // Nine digits at most, 999999999, still fit an int, so the sum below cannot overflow.
    if (s.empty() || s.size() > 9)
        return std::nullopt;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Example: [21:03] with a lead of 5 has its lead point at 20:58:00. A blink holds from there until
// just before 21:03:00. A message holds until just before 20:58:03, or until just before 20:59:00
// when the previous tick came before 20:58:00. A lead point no later than the last one shown is
// refused, so a message does not repeat in the later ticks of its window.
bool InWindow(TAlarmMode mode, std::int64_t nowMs, std::int64_t startMs, std::int64_t timeMs,
              std::optional<std::int64_t> previousTickMs, std::int64_t lastFiredStartMs)
{
    if (nowMs < startMs)
        return false;
    if (mode == TAlarmMode::Blink)
        return nowMs < timeMs;
    if (startMs <= lastFiredStartMs)
        return false;
    if (nowMs < startMs + kMessageWindowMs)
        return true;
    const bool missedByLateTick = previousTickMs && *previousTickMs < startMs;
    return missedByLateTick && nowMs < startMs + kMsPerMinute;
}

std::optional<TAlarmMatch> ScanList(TAlarmMode mode, TDateTime day, const TLineList &lines, std::int64_t nowMs,
                                    int leadMinutes, std::optional<std::int64_t> previousTickMs,
                                    std::int64_t lastFiredStartMs)
{
    const std::int64_t dayMs = ToMilliseconds(std::floor(day));
    for (const std::string &line : lines) {
        for (const TScheduledTime &t : ScheduledTimesInLine(line)) {
            const std::int64_t timeMs = dayMs + (t.Hour * 60 + t.Minute) * kMsPerMinute;
            const std::int64_t startMs = timeMs - static_cast<std::int64_t>(leadMinutes) * kMsPerMinute;
            if (InWindow(mode, nowMs, startMs, timeMs, previousTickMs, lastFiredStartMs))
                return TAlarmMatch{day, timeMs, startMs, line};
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<TScheduledTime> ParseScheduledTime(std::string_view text)
{
    const auto colon = text.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const auto h = WholeNumber(text.substr(0, colon));
    const auto m = WholeNumber(text.substr(colon + 1));
    if (!h || !m || *h > 23 || *m > 59)
        return std::nullopt;
    return TScheduledTime{*h, *m};
}

std::vector<TScheduledTime> ScheduledTimesInLine(std::string_view line)
{
    // For "[[9:30]" the first try is "[9:30", which is no time, and the second is "9:30"; both use
    // the "]" at index 6.
    std::vector<TScheduledTime> out;
    std::size_t close = 0;
    for (std::size_t open = line.find('['); open != std::string_view::npos; open = line.find('[', open + 1)) {
        // The "]" found for an earlier "[" serves every "[" before it.
        if (close <= open) {
            close = line.find(']', open + 1);
            if (close == std::string_view::npos)
                break;
        }
        if (const auto t = ParseScheduledTime(line.substr(open + 1, close - open - 1)))
            out.push_back(*t);
    }
    return out;
}

std::int64_t ToMilliseconds(TDateTime t)
{
    // Rounds, since a day fraction may lie a hair under its millisecond, and cutting it off would
    // give the one before.
    return std::llround(t * static_cast<double>(kMsPerDay));
}

std::optional<TAlarmMatch> FindAlarm(TAlarmMode mode, TDateTime today, const TLineList &todayLines,
                                     const TLineList &tomorrowLines, std::int64_t nowMs, int leadMinutes,
                                     std::optional<std::int64_t> previousTickMs, std::int64_t lastFiredStartMs)
{
    if (auto m = ScanList(mode, today, todayLines, nowMs, leadMinutes, previousTickMs, lastFiredStartMs))
        return m;
    // A time soon after midnight has its lead point on the day before: [00:05] with a lead of 10
    // starts at 23:55 today.
    return ScanList(mode, today + 1, tomorrowLines, nowMs, leadMinutes, previousTickMs, lastFiredStartMs);
}

std::optional<TAlarmMatch> TAlarmChecker::CheckMessage(TDateTime today, const TLineList &todayLines,
                                                       const TLineList &tomorrowLines, std::int64_t nowMs,
                                                       int leadMinutes)
{
    auto m = FindAlarm(TAlarmMode::Message, today, todayLines, tomorrowLines, nowMs, leadMinutes, FPreviousTickMs,
                       FLastFiredStartMs);
    if (m)
        FLastFiredStartMs = m->StartMs;
    return m;
}

std::optional<TAlarmMatch> TAlarmChecker::CheckBlink(TDateTime today, const TLineList &todayLines,
                                                     const TLineList &tomorrowLines, std::int64_t nowMs,
                                                     int leadMinutes) const
{
    return FindAlarm(TAlarmMode::Blink, today, todayLines, tomorrowLines, nowMs, leadMinutes);
}

} // namespace veltra
