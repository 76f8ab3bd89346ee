// The back window: a borderless rectangle in the month's background colour
// lying directly beneath its month window. Its opacity is the month's
// background opacity; mouse input that falls through the month window's
// see-through pixels arrives here and goes on to the month window's logic.
#pragma once

#include "platform/color_math.h"

#include <QPointer>
#include <QWidget>

namespace veltra {

class ICalendarFormHost;
class TplCalendarForm;

class TBackForm : public QWidget {
    Q_OBJECT
public:
    TBackForm(int calNo, ICalendarFormHost *host);

    int Tag = 0;
    QPointer<TplCalendarForm> CalForm;

    // 0 fully see-through ... 255 opaque.
    int AlphaBlendValue() const { return FAlpha; }
    void SetAlphaBlendValue(int alpha);
    TColor Color() const { return FColor; }
    void SetColor(TColor color);

signals:
    void Activated(int calNo);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    QPaintEngine *paintEngine() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool InHeader(const QPoint &p) const;
    bool InGrid(const QPoint &p) const;

    ICalendarFormHost *FHost;
    int FAlpha = 255;
    TColor FColor = 0xFFFFFF;
    bool FPressed = false;
    // The X server paints the window: the program keeps no image of it.
    bool FServerFilled = false;
};

} // namespace veltra
