/*
 * Draws a one-line caption with a relief: the text is painted several times, slightly displaced,
 * in a shadow and a highlight colour, and once more in the font colour on top. BevelLayers decides
 * the displaced copies and their order, and paintEvent walks that list. Caption and font changes
 * also resize the widget, so code that places the label can measure it straight afterwards.
 */
#include "calendar_window/bevel_label.h"

#include <QMouseEvent>
#include <QPainter>

namespace veltra {
namespace {

QColor ToQColor(TColor c)
{
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

TColor FromQColor(const QColor &c)
{
    return MakeColor(c.red(), c.green(), c.blue());
}

} // namespace

// The copies are listed in painting order, later ones covering earlier ones. The shadow is a run
// of b copies on the named side, the highlight one copy a pixel to the opposite side. btLeftTop
// with b = 2 gives shadow at (-2,-2) and (-1,-1), then highlight at (1,1); btNone gives an empty
// list.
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

// Only the first ampersand goes: "A&B&C" is drawn as "AB&C".
QString BevelText(const QString &caption)
{
    QString text = caption;
    const int amp = text.indexOf(QLatin1Char('&'));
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

// Has no early return for an equal font, and resizes before it returns; the caption fitting in
// TCalendarWindows reads width() right after this call.
void TBevelLabel::SetLabelFont(const QFont &f)
{
    setFont(f);
    AdjustToCaption();
    update();
}

void TBevelLabel::SetHighLightColor(TColor c)
{
    if (c != FHighLight) {
        FHighLight = c;
        update();
    }
}

void TBevelLabel::SetShadowColor(TColor c)
{
    if (c != FShadow) {
        FShadow = c;
        update();
    }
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
    FBevelWidth = w == 0 ? 1 : w;
    update();
}

void TBevelLabel::SetColorBrend(bool b)
{
    if (b != FColorBrend) {
        FColorBrend = b;
        update();
    }
}

void TBevelLabel::AdjustToCaption()
{
    const QFontMetrics fm(font());
    // The relief reaches BevelWidth pixels past the text; leave room for it.
    resize(fm.horizontalAdvance(BevelText(FCaption)) + FBevelWidth, fm.height() + FBevelWidth);
}

void TBevelLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(font());
    // drawText takes the baseline, so the ascent puts the undisplaced text at the top edge of the
    // widget.
    const int baseline = QFontMetrics(font()).ascent();
    const QString text = BevelText(FCaption);
    if (!isEnabled()) {
        p.setPen(Qt::white);
        p.drawText(0, baseline, text);
        p.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
        p.drawText(-1, baseline - 1, text);
        return;
    }
    const TColor c = FromQColor(FFontColor);
    // With FColorBrend set, both relief colours are mixed with the font colour and so change with
    // SetFontColor.
    const TColor shadow = FColorBrend ? MixColor(c, FShadow) : FShadow;
    const TColor highlight = FColorBrend ? MixColor(c, FHighLight) : FHighLight;
    for (const TBevelLayer &layer : BevelLayers(FBevelType, FBevelWidth)) {
        p.setPen(ToQColor(layer.Shadow ? shadow : highlight));
        p.drawText(layer.Dx, baseline + layer.Dy, text);
    }
    p.setPen(FFontColor);
    p.drawText(0, baseline, text);
}

// The event lives only for this call, so a receiver must be connected directly, not queued.
void TBevelLabel::mousePressEvent(QMouseEvent *event)
{
    emit MousePressed(event);
}

void TBevelLabel::mouseMoveEvent(QMouseEvent *event)
{
    emit MouseMoved(event);
}

} // namespace veltra
