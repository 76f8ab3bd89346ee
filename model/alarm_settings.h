// The alarm options: a message and a blinking day before a scheduled time,
// each with its lead time, and how the message reaches the person.
#pragma once

namespace veltra {

// Stored as 0, 1 and 2 (kScheduleAlarmStyle).
enum class TAlarmStyle { Box, Notification, Both };

struct TAlarmSettings {
    bool Alarm = true;  // a message before a scheduled time
    int AlarmLead = 5;  // minutes
    bool Blink = true;  // the day blinks before a scheduled time
    int BlinkLead = 60; // minutes
    TAlarmStyle Style = TAlarmStyle::Box;
    bool operator==(const TAlarmSettings &) const = default;
};

} // namespace veltra
