#include "platform/bevel_label.h"
#include "platform/qt_color.h"
#include "platform/text_outline.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace veltra {
// Later entries are painted over earlier ones, and paintEvent puts the caption itself on top. For
// btRightBottom with b = 2 the list is a highlight at (-1, -1), then shadows at (1, 1) and (2, 2).
std::vector<TBevelLayer> BevelLayers(TBevelType type, int b)
{
    std::vector<TBevelLayer> layers;
    switch (type) {
    case btLeftTop:
        for (int k = b; k >= 1; --k)
            layers.push_back({-k, -k, true});
        layers.push_back({1, 1, false});
        break;
    case btRightBottom:
        layers.push_back({-1, -1, false});
        for (int k = 1; k <= b; ++k)
            layers.push_back({k, k, true});
        break;
    case btRightTop:
        for (int k = b; k >= 1; --k)
            layers.push_back({k, -k, true});
        layers.push_back({-1, 1, false});
        break;
    case btLeftBottom:
        layers.push_back({1, -1, false});
        for (int k = 1; k <= b; ++k)
            layers.push_back({-k, k, true});
        break;
    case btNone:
        break;
    }
    return layers;
}

QString BevelText(const QString &caption)
{
    QString text = caption;
    const qsizetype amp = text.indexOf(QLatin1Char('&'));
    if (amp >= 0)
        text.remove(amp, 1);
    return text;
}

TBevelLabel::TBevelLabel(QWidget *parent) : QWidget(parent)
{
    QFont f = font();
    f.setPointSize(20);
    f.setBold(true);
    setFont(f);
    resize(125, 26);
    setAttribute(Qt::WA_TranslucentBackground, false);
}

void TBevelLabel::SetCaption(const QString &caption)
{
    if (caption == FCaption)
        return;
    FCaption = caption;
    AdjustToCaption();
    update();
}

void TBevelLabel::SetFontColor(const QColor &color)
{
    if (color == FFontColor)
        return;
    FFontColor = color;
    update();
}

void TBevelLabel::SetLabelFont(const QFont &f)
{
    setFont(f);
    AdjustToCaption();
    update();
}

void TBevelLabel::SetBevelType(TBevelType t)
{
    if (t != FBevelType) {
        FBevelType = t;
        update();
    }
}

void TBevelLabel::SetBevelWidth(int w)
{
    if (w == FBevelWidth)
        return;
    // A width of 0 is stored as 1, so BevelWidth() then gives back 1.
    FBevelWidth = w == 0 ? 1 : w;
    update();
}

void TBevelLabel::SetOutline(bool outline)
{
    if (outline == FOutline)
        return;
    FOutline = outline;
    update();
}

namespace {

// The empty check is needed because all_of is true for an empty range. "12:34:56" passes, "12:34
// PM" does not. The accepted characters are those of the sample string in Shape.
bool ClockText(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(':') || c == QLatin1Char(' ');
    });
}

} // namespace

void TBevelLabel::Shape()
{
    const QString text = BevelText(FCaption);
    // Has to come before FShapedFont is overwritten, or a font change would go unnoticed and the
    // old digits would stay in use.
    if (FShapedFont != font())
        FDigitFont = QRawFont();
    FShapedCaption = FCaption;
    FShapedFont = font();
    // The clock's new caption each second is placed glyph by glyph from the
    // font's advances: digits, colons and blanks neither kern nor join, and
    // shaping them was a quarter of what the clock cost.
    if (ClockText(text)) {
        if (!FDigitFont.isValid()) {
            QTextLayout sample(QStringLiteral("0123456789: "), font());
            sample.beginLayout();
            const QTextLine line = sample.createLine();
            sample.endLayout();
            const QList<QGlyphRun> runs = sample.glyphRuns();
            // One raw font can serve the quick path only if the whole sample came out as a single
            // run; otherwise FDigitFont stays invalid and the full layout below does the work.
            if (runs.size() == 1 && !runs[0].positions().isEmpty()) {
                FDigitFont = runs[0].rawFont();
                FDigitBaseline = runs[0].positions().first().y();
                FDigitAscent = line.ascent();
            }
        }
        const QList<quint32> glyphs = FDigitFont.isValid() ? FDigitFont.glyphIndexesForString(text) : QList<quint32>();
        // Glyph index 0 stands for a character the font lacks; the full layout below can take it
        // from another font.
        if (!glyphs.isEmpty() && !glyphs.contains(0u)) {
            const QList<QPointF> advances = FDigitFont.advancesForGlyphIndexes(glyphs);
            QList<QPointF> positions;
            // Each glyph starts where the advances before it end: advances of 10, 10 and 4 give x
            // = 0, 10 and 20 and a text width of 24.
            qreal x = 0;
            for (const QPointF &advance : advances) {
                positions.append(QPointF(x, FDigitBaseline));
                x += advance.x();
            }
            QGlyphRun run;
            run.setRawFont(FDigitFont);
            run.setGlyphIndexes(glyphs);
            run.setPositions(positions);
            FGlyphs = {run};
            FGlyphsAscent = FDigitAscent;
            FTextWidth = qRound(x);
            return;
        }
    }
    QTextLayout layout(text, font());
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    FGlyphs = layout.glyphRuns();
    FGlyphsAscent = line.isValid() ? line.ascent() : 0;
    FTextWidth = line.isValid() ? qRound(line.horizontalAdvance()) : 0;
}

void TBevelLabel::AdjustToCaption()
{
    Shape();
    const QFontMetrics fm(font());
    // The relief reaches BevelWidth pixels past the text; leave room for it.
    resize(FTextWidth + FBevelWidth, fm.height() + FBevelWidth);
}

void TBevelLabel::paintEvent(QPaintEvent *)
{
    // A font set on the widget directly is seen here.
    if (FShapedCaption != FCaption || FShapedFont != font())
        Shape();
    QPainter p(this);
    // The runs were laid out with the line's top at 0; the text stands on
    // the font's own baseline, as drawn text does.
    const qreal top = QFontMetrics(font()).ascent() - FGlyphsAscent;
    const auto drawAt = [&](qreal dx, qreal dy) {
        for (const QGlyphRun &run : FGlyphs)
            p.drawGlyphRun(QPointF(dx, top + dy), run);
    };
    // A disabled label looks engraved, grey text over a white copy one pixel down and right; font
    // colour, outline and bevel play no part.
    if (!isEnabled()) {
        p.setPen(Qt::white);
        drawAt(0, 0);
        p.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
        drawAt(-1, -1);
        return;
    }
    if (FOutline) {
        // The relief's half-dark copy would sit between text and outline
        // and take away the contrast the outline is for.
        DrawTextOutline(p, FFontColor, drawAt);
        p.setPen(FFontColor);
        drawAt(0, 0);
        return;
    }
    // With the default colour (0, 128, 128) the shadow is (0, 64, 64) and the highlight (127, 191,
    // 191), halves being cut off.
    const TColor c = QColorToColor(FFontColor);
    // The relief is the caption's colour blended half-way to black and to white.
    const TColor shadow = MixColor(c, 0x000000);
    const TColor highlight = MixColor(c, 0xFFFFFF);
    for (const TBevelLayer &layer : BevelLayers(FBevelType, FBevelWidth)) {
        p.setPen(ColorToQColor(layer.Shadow ? shadow : highlight));
        drawAt(layer.Dx, layer.Dy);
    }
    p.setPen(FFontColor);
    drawAt(0, 0);
}

void TBevelLabel::mousePressEvent(QMouseEvent *event)
{
    // The event is valid only during this call, so receivers need a direct connection, not a
    // queued one.
    emit MousePressed(event);
}

void TBevelLabel::mouseMoveEvent(QMouseEvent *event)
{
    emit MouseMoved(event);
}

} // namespace veltra
