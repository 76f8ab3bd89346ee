// The one bridge between the program's 0x00BBGGRR colours and Qt's.
#pragma once

#include "platform/color_math.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

namespace veltra {

// The running desktop's colour for system colour `index`: the role of the
// toolkit's palette that plays the part the original program's desktop gave
// that index.
inline QColor DesktopSystemColor(int index)
{
    struct TRole {
        QPalette::ColorGroup Group;
        QPalette::ColorRole Role;
    };
    static constexpr TRole kRoles[kSystemColorCount] = {
        {QPalette::Active, QPalette::Button},          // scroll bar
        {QPalette::Active, QPalette::Dark},            // desktop
        {QPalette::Active, QPalette::Highlight},       // active caption
        {QPalette::Inactive, QPalette::Mid},           // inactive caption
        {QPalette::Active, QPalette::Window},          // menu
        {QPalette::Active, QPalette::Base},            // window
        {QPalette::Active, QPalette::Shadow},          // window frame
        {QPalette::Active, QPalette::WindowText},      // menu text
        {QPalette::Active, QPalette::Text},            // window text
        {QPalette::Active, QPalette::HighlightedText}, // caption text
        {QPalette::Active, QPalette::Window},          // active border
        {QPalette::Inactive, QPalette::Window},        // inactive border
        {QPalette::Active, QPalette::Mid},             // application workspace
        {QPalette::Active, QPalette::Highlight},       // highlight
        {QPalette::Active, QPalette::HighlightedText}, // highlighted text
        {QPalette::Active, QPalette::Button},          // button face
        {QPalette::Active, QPalette::Dark},            // button shadow
        {QPalette::Disabled, QPalette::Text},          // grey text
        {QPalette::Active, QPalette::ButtonText},      // button text
        {QPalette::Inactive, QPalette::WindowText},    // inactive caption text
        {QPalette::Active, QPalette::Light},           // button highlight
        {QPalette::Active, QPalette::Shadow},          // 3D dark shadow
        {QPalette::Active, QPalette::Midlight},        // 3D light
        {QPalette::Active, QPalette::ToolTipText},     // tooltip text
        {QPalette::Active, QPalette::ToolTipBase},     // tooltip background
        {QPalette::Active, QPalette::Base},            // (unused)
        {QPalette::Active, QPalette::Link},            // hot-tracked item
        {QPalette::Active, QPalette::Highlight},       // active caption's gradient
        {QPalette::Inactive, QPalette::Mid},           // inactive caption's gradient
        {QPalette::Active, QPalette::Highlight},       // menu highlight
        {QPalette::Active, QPalette::Window},          // menu bar
    };
    const TRole &r = kRoles[index];
    return QGuiApplication::palette().color(r.Group, r.Role);
}

// A system colour comes out as the desktop's; its stored value is left as it
// is for the settings to keep.
inline QColor ColorToQColor(TColor c)
{
    if (IsSystemColor(c))
        return DesktopSystemColor(c & 0xFF);
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}
inline TColor QColorToColor(const QColor &c)
{
    return MakeColor(c.red(), c.green(), c.blue());
}

} // namespace veltra
