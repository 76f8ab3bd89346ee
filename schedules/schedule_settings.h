// What the schedule windows read of the settings: the weekly holidays the
// editor shows and the alarm options the tick follows. The program answers
// from its settings; a test puts a stand-in.
#pragma once

#include "model/alarm_settings.h"
#include "schedules/schedule_editor_content.h"

namespace veltra {

class IScheduleSettings {
public:
    virtual ~IScheduleSettings() = default;

    virtual TWeeklyHolidays WeeklyHolidays() const = 0;
    virtual TAlarmSettings AlarmSettings() const = 0;
};

} // namespace veltra
