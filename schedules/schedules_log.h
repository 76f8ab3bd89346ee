// What the schedule windows note when there is nobody to tell.
#pragma once

#include <QLoggingCategory>

namespace veltra {

// Its own category, so that QT_LOGGING_RULES can quiet or show it alone.
inline const QLoggingCategory &SchedulesLog()
{
    static const QLoggingCategory category("veltra.schedules");
    return category;
}

} // namespace veltra
