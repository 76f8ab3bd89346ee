// A label whose caption stands out in relief: copies of the text in a
// highlight and a shadow colour a pixel or two off, then the text itself.
#pragma once

#include "platform/color_math.h"

#include <QColor>
#include <QGlyphRun>
#include <QList>
#include <QRawFont>
#include <QWidget>

namespace veltra {

enum TBevelType { btLeftTop, btRightBottom, btRightTop, btLeftBottom, btNone };

// One copy of the text: its offset from the label's top-left corner and
// whether it takes the shadow (else the highlight) colour, in drawing order.
struct TBevelLayer {
    int Dx = 0, Dy = 0;
    bool Shadow = false;
    bool operator==(const TBevelLayer &) const = default;
};
std::vector<TBevelLayer> BevelLayers(TBevelType type, int bevelWidth);

// The caption with its first ampersand removed, the accelerator mark.
QString BevelText(const QString &caption);

class TBevelLabel : public QWidget {
    Q_OBJECT
public:
    explicit TBevelLabel(QWidget *parent = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString &caption);
    QColor FontColor() const { return FFontColor; }
    void SetFontColor(const QColor &color);
    void SetLabelFont(const QFont &font);

    TBevelType BevelType() const { return FBevelType; }
    void SetBevelType(TBevelType t);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int w);

    // Sizes the label to its caption, as an auto-sized label does.
    void AdjustToCaption();

    // An outline round the caption in place of the relief, for a caption
    // over a see-through header.
    bool Outline() const { return FOutline; }
    void SetOutline(bool outline);

signals:
    void MousePressed(QMouseEvent *event);
    void MouseMoved(QMouseEvent *event);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    // The caption shaped once per caption and font: the clock gets a new
    // caption every second and paints it in several layers.
    void Shape();

    QString FCaption;
    QList<QGlyphRun> FGlyphs;
    QString FShapedCaption;
    QFont FShapedFont;
    // The digits, the colon and the blank in the current font, and their
    // baseline, for captions made of nothing else.
    QRawFont FDigitFont;
    qreal FDigitBaseline = 0;
    qreal FDigitAscent = 0;
    qreal FGlyphsAscent = 0;
    int FTextWidth = 0;
    QColor FFontColor{0, 128, 128};
    TBevelType FBevelType = btRightBottom;
    int FBevelWidth = 2;
    bool FOutline = false;
};

} // namespace veltra
