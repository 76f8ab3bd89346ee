// A thin outline round text drawn over a see-through background, so that it
// reads on any wallpaper: the text drawn a pixel off in eight directions and
// two pixels off across and down, in the outline colour, under the text
// itself. A one-pixel ring alone left the smoothed edge pixels half text,
// half wallpaper; the second step puts a whole outline pixel beside each. Every outlined text of the
// month windows comes through here; the copies reuse the caller's laid-out
// glyphs, so an outline costs no shaping.
#pragma once

#include "platform/color_math.h"
#include "platform/qt_color.h"

#include <QPainter>

namespace veltra {

// Calls drawAt(dx, dy) for each copy of the outline with the painter's pen
// in the outline colour of `text`; the caller then draws the text itself.
template <class DrawAt> void DrawTextOutline(QPainter &painter, const QColor &text, DrawAt &&drawAt)
{
    static constexpr int kOffsets[12][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0},  {-1, 1},
                                            {0, 1},   {1, 1},  {-2, 0}, {2, 0},  {0, -2}, {0, 2}};
    const QPen pen = painter.pen();
    painter.setPen(ColorToQColor(OutlineColor(QColorToColor(text))));
    for (const auto &o : kOffsets)
        drawAt(o[0], o[1]);
    painter.setPen(pen);
}

} // namespace veltra
