// A font record of the font files and the Qt font it stands for. Header
// only, so the settings core itself stays without Qt's GUI module.
#pragma once

#include "platform/qt_color.h"
#include "settings/font_file.h"

#include <QColor>
#include <QFont>
#include <QFontDatabase>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace veltra {

// Whether a face of that name is installed, under any of its names: the font
// list names a face in the language of the running locale ("IPA Pゴシック"
// under a Japanese one, "IPAPGothic" otherwise) and a record may hold either.
inline bool FaceIsInstalled(const std::string &name)
{
    return QFontDatabase::hasFamily(QString::fromStdString(name));
}

// The records fonts were made from, latest last, so that a font that comes
// back unchanged gives its record back whole: the character set (Tahoma's 0
// stays 0), a system colour, the face in the language it was written in.
inline std::vector<std::pair<QFont, TFontFileRecord>> &FontOrigins()
{
    static std::vector<std::pair<QFont, TFontFileRecord>> origins;
    return origins;
}

inline QFont FontFromRecord(const TFontFileRecord &r)
{
    QFont f(QString::fromStdString(r.Name));
    if (r.Size > 0)
        f.setPointSize(r.Size);
    f.setBold(r.Style & fsBold);
    f.setItalic(r.Style & fsItalic);
    f.setUnderline(r.Style & fsUnderline);
    f.setStrikeOut(r.Style & fsStrikeOut);
    auto &origins = FontOrigins();
    std::erase_if(origins, [&](const auto &o) { return o.first == f && o.second == r; });
    // A month window's header and the calendar font of each month, and a
    // few picked in the dialog.
    constexpr std::size_t kKept = 64;
    if (origins.size() >= kKept)
        origins.erase(origins.begin());
    origins.emplace_back(f, r);
    return f;
}

inline TFontFileRecord RecordFromFont(const QFont &f, const QColor &color)
{
    const auto &origins = FontOrigins();
    for (auto o = origins.rbegin(); o != origins.rend(); ++o) {
        // A record without a size gets the one the toolkit gave.
        if (o->first == f && ColorToQColor(o->second.Color) == color && o->second.Size > 0)
            return o->second;
    }
    TFontFileRecord r;
    r.Name = f.family().toStdString();
    // The program's text is Japanese; a face read with another character
    // set keeps it.
    r.Charset = 128;
    for (auto o = origins.rbegin(); o != origins.rend(); ++o) {
        if (o->second.Name == r.Name) {
            r.Charset = o->second.Charset;
            break;
        }
    }
    r.Size = f.pointSize() > 0 ? f.pointSize() : 9;
    r.Style = static_cast<std::uint8_t>((f.bold() ? fsBold : 0) | (f.italic() ? fsItalic : 0) |
                                        (f.underline() ? fsUnderline : 0) | (f.strikeOut() ? fsStrikeOut : 0));
    r.Color = QColorToColor(color);
    return r;
}

} // namespace veltra
