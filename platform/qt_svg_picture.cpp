/*
 * Renders SVG text to a PNG in memory, stretched to the given size on a transparent ground; `png`
 * changes only on success.
 */
#include "platform/media_module_parts.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace veltra {

bool DrawSvgAsPngWithQt(const std::string &svg, int width, int height, std::string &png)
{
    QSvgRenderer renderer(QByteArray::fromStdString(svg));
    if (!renderer.isValid() || width <= 0 || height <= 0)
        return false;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with uninitialised pixels.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return false;
    png.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return true;
}

} // namespace veltra
