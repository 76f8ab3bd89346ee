// The alarm options: the message and the blinking before a scheduled time.
#pragma once

namespace veltra {

// How the message before a scheduled time reaches the person.
enum class TAlarmStyle { Box, Notification, Both };

struct TAlarmSettings {
    bool Alarm = true;  // a message before a scheduled time
    int AlarmLead = 5;  // minutes
    bool Blink = true;  // the day blinks before a scheduled time
    int BlinkLead = 60; // minutes
    TAlarmStyle Style = TAlarmStyle::Box;
};

} // namespace veltra
