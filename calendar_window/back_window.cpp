#include "calendar_window/back_window.h"

#include "calendar_window/month_window.h"

#include "platform/qt_color.h"
#include "platform/x11_desktop.h"

#include <QMouseEvent>
#include <QPainter>

namespace veltra {

TBackForm::TBackForm(int calNo, ICalendarFormHost *host) : QWidget(nullptr), Tag(calNo), FHost(host)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Veltra back %1").arg(calNo));
    setMouseTracking(true);
    // A plain colour needs no window-sized image in the program: on X the
    // server fills the window itself (twelve months kept 4 MiB of such
    // images); elsewhere the toolkit paints it as usual.
    FServerFilled = X11Available();
    if (FServerFilled) {
        setAttribute(Qt::WA_PaintOnScreen);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    resize(294, 246);
    SetColor(0xFFFFFF);
}

void TBackForm::SetAlphaBlendValue(int alpha)
{
    FAlpha = std::clamp(alpha, 0, 255);
    // _NET_WM_WINDOW_OPACITY: blended by a compositing manager, ignored (the
    // window stays opaque) without one.
    setWindowOpacity(FAlpha / 255.0);
}

void TBackForm::SetColor(TColor color)
{
    FColor = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ColorToQColor(color));
    setPalette(pal);
    if (FServerFilled) {
        X11SetWindowBackground(this, ColorToQColor(color).rgb());
        return;
    }
    update();
}

QPaintEngine *TBackForm::paintEngine() const
{
    return FServerFilled ? nullptr : QWidget::paintEngine();
}

void TBackForm::paintEvent(QPaintEvent *)
{
    if (FServerFilled)
        return;
    QPainter(this).fillRect(rect(), palette().color(QPalette::Window));
}

void TBackForm::showEvent(QShowEvent *event)
{
    // Before the map: the first picture of the window is already its colour.
    if (FServerFilled)
        X11SetWindowBackground(this, palette().color(QPalette::Window).rgb());
    QWidget::showEvent(event);
}

bool TBackForm::InHeader(const QPoint &p) const
{
    return CalForm && QRect(0, 0, CalForm->Panel->width(), CalForm->Panel->height()).contains(p);
}

bool TBackForm::InGrid(const QPoint &p) const
{
    return CalForm && CalForm->Calendar->geometry().contains(p);
}

void TBackForm::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        FPressed = true;
    if (CalForm && InHeader(p))
        CalForm->PanelMouseDown(event->button(), event->globalPosition().toPoint());
}

void TBackForm::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !FPressed || !CalForm || !FHost || FHost->IsStart())
        return;
    FPressed = false;
    const QPoint p = event->position().toPoint();
    if (InGrid(p)) {
        FHost->SetActiveCalFormNo(Tag);
        CalForm->Calendar->setFocus();
        // A click on a see-through part of a day cell is a click on the day.
        FHost->OnCalendarClickEvent(CalForm, p - CalForm->Calendar->pos());
    }
    if (InHeader(p)) {
        FHost->SetActiveCalFormNo(Tag);
        CalForm->Panel->setFocus();
    }
    FHost->OnFormActivateEvent(CalForm);
}

void TBackForm::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (CalForm && InGrid(p))
        CalForm->CalendarDblClick(p - CalForm->Calendar->pos());
}

void TBackForm::mouseMoveEvent(QMouseEvent *event)
{
    if (!CalForm || !FHost)
        return;
    const QPoint p = event->position().toPoint();
    if (InHeader(p))
        CalForm->PanelMouseMove(event->buttons(), event->globalPosition().toPoint());
    else if (!FHost->IsStart() && !FHost->IsEditorVisible())
        FHost->ShowHintForm(Tag);
}

void TBackForm::enterEvent(QEnterEvent *event)
{
    if (CalForm && InHeader(event->position().toPoint()))
        CalForm->PanelMouseEnter(event->globalPosition().toPoint());
}

void TBackForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        emit Activated(Tag);
    QWidget::changeEvent(event);
}

} // namespace veltra
