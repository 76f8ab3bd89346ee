// Times written in schedule lines, and when they call for a message or for
// the day's cell to blink.
#pragma once

#include "platform/date_time.h"
#include "schedules/schedule_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltra {

struct TScheduledTime {
    int Hour = 0;
    int Minute = 0;
    bool operator==(const TScheduledTime &) const = default;
};

// The text between "[" and "]": hours, ":", minutes on the 24-hour clock.
// [9:5] is 09:05; [24:00], [12:60], [21:03:00] and [21-03] are no time.
std::optional<TScheduledTime> ParseScheduledTime(std::string_view text);

// Every time of a line, left to right. Only the first "]" after a "[" can
// close a time, since any later one would put a "]" inside it.
std::vector<TScheduledTime> ScheduledTimesInLine(std::string_view line);

// Local time as milliseconds since 1899-12-30 00:00, so windows compare
// exactly rather than through day fractions.
std::int64_t ToMilliseconds(TDateTime t);

enum class TAlarmMode { Message, Blink };

struct TAlarmMatch {
    TDateTime Day = 0;        // the day the line belongs to
    std::int64_t TimeMs = 0;  // the scheduled time
    std::int64_t StartMs = 0; // the time less the lead
    std::string Line;         // the whole schedule line
};

// The first time, today's lines before tomorrow's, whose window holds `nowMs`.
// A message's window is the 3 seconds from the lead point; `lateUntilMs`
// widens it to the lead point's whole minute for a tick that came late (see
// TAlarmChecker). A blink's window runs from the lead point to the time.
std::optional<TAlarmMatch> FindAlarm(TAlarmMode mode, TDateTime today, const TLineList &todayLines,
                                     const TLineList &tomorrowLines, std::int64_t nowMs, int leadMinutes,
                                     std::optional<std::int64_t> previousTickMs = std::nullopt,
                                     std::int64_t lastFiredStartMs = INT64_MIN);

// The two checks of the clock tick, with the memory they need between ticks.
//
// A tick may come late (a busy machine, a resume from suspend) and skip the
// 3-second window of a message; such a message still shows in the first tick
// after its lead point as long as that tick is within the lead point's
// minute. Each lead point shows its message once: two windows never overlap,
// since lead points fall on whole minutes and a window is at most a minute.
class TAlarmChecker {
public:
    std::optional<TAlarmMatch> CheckMessage(TDateTime today, const TLineList &todayLines,
                                            const TLineList &tomorrowLines, std::int64_t nowMs, int leadMinutes);
    std::optional<TAlarmMatch> CheckBlink(TDateTime today, const TLineList &todayLines, const TLineList &tomorrowLines,
                                          std::int64_t nowMs, int leadMinutes) const;
    // Called once at the end of every tick, whatever the checks did.
    void EndTick(std::int64_t nowMs) { FPreviousTickMs = nowMs; }

private:
    std::optional<std::int64_t> FPreviousTickMs;
    std::int64_t FLastFiredStartMs = INT64_MIN;
};

} // namespace veltra
