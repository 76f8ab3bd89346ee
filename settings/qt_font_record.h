// A font record of the font files and the Qt font it stands for. Header
// only, so the settings core itself stays without Qt's GUI module.
#pragma once

#include "platform/qt_color.h"
#include "settings/font_file.h"

#include <QColor>
#include <QFont>

namespace veltra {

inline QFont FontFromRecord(const TFontFileRecord &r)
{
    QFont f(QString::fromStdString(r.Name));
    if (r.Size > 0)
        f.setPointSize(r.Size);
    f.setBold(r.Style & fsBold);
    f.setItalic(r.Style & fsItalic);
    f.setUnderline(r.Style & fsUnderline);
    f.setStrikeOut(r.Style & fsStrikeOut);
    return f;
}

inline TFontFileRecord RecordFromFont(const QFont &f, const QColor &color)
{
    TFontFileRecord r;
    r.Name = f.family().toStdString();
    r.Charset = 128; // the program's text is Japanese
    r.Size = f.pointSize() > 0 ? f.pointSize() : 9;
    r.Style = static_cast<std::uint8_t>((f.bold() ? fsBold : 0) | (f.italic() ? fsItalic : 0) |
                                        (f.underline() ? fsUnderline : 0) | (f.strikeOut() ? fsStrikeOut : 0));
    r.Color = QColorToColor(color);
    return r;
}

} // namespace veltra
