// What the settings note when there is nobody to tell.
#pragma once

#include <QLoggingCategory>

namespace veltra {

// Its own category, so that QT_LOGGING_RULES can quiet or show it alone.
inline const QLoggingCategory &SettingsLog()
{
    static const QLoggingCategory category("veltra.settings");
    return category;
}

} // namespace veltra
