// The one bridge between the program's 0x00BBGGRR colours and Qt's.
#pragma once

#include "platform/color_math.h"

#include <QColor>

namespace veltra {

inline QColor ColorToQColor(TColor c)
{
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}
inline TColor QColorToColor(const QColor &c)
{
    return MakeColor(c.red(), c.green(), c.blue());
}

} // namespace veltra
