// What the controller notes on its way: a failed step it goes on without.
#pragma once

#include <QLoggingCategory>

namespace veltra {

// Its own category, so that QT_LOGGING_RULES can quiet or show it alone.
inline const QLoggingCategory &AppLog()
{
    static const QLoggingCategory category("veltra.app");
    return category;
}

} // namespace veltra
