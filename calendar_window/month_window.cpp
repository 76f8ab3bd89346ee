#include "calendar_window/month_window.h"
#include "platform/plain_text.h"
#include "platform/text_outline.h"

#include "calendar_window/back_window.h"
#include "calendar_window/window_layout.h"
#include "platform/x11_compositor.h"
#include "platform/x11_desktop.h"
#include "platform/free_memory.h"

#include <QApplication>
#include <QBackingStore>
#include <QGuiApplication>
#include <QImage>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolTip>
#include <QWindow>

namespace veltra {
namespace {

void SetBackground(QWidget *w, const QColor &c)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, c);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// Flat and unpadded: the button is sized from its caption's font, and a
// themed button's padding would leave the caption no room. Painted here
// rather than by a style sheet, which would put every widget of the window
// through the style-sheet machinery.
class THeaderButton : public QPushButton {
public:
    THeaderButton(const QString &caption, QWidget *parent, const QColor &color)
        : QPushButton(caption, parent), FColor(color)
    {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor face = isDown()       ? QColor(0xd8, 0xd8, 0xd8)
                            : underMouse() ? QColor(Qt::white)
                                           : QColor(0xf0, 0xf0, 0xf0);
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.setBrush(face);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(FColor);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QColor FColor;
};

QPushButton *SmallButton(const QString &caption, QWidget *parent, const QColor &color)
{
    return new THeaderButton(caption, parent, color);
}

QLineEdit *NumberField(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setValidator(new QIntValidator(0, 9999, e));
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setFrame(false);
    e->setTextMargins(1, 0, 2, 0);
    return e;
}

} // namespace

// The header's "年" and "月へ", outlined as the caption is.
class TOutlinedLabel : public QLabel {
public:
    using QLabel::QLabel;
    void SetOutline(bool outline)
    {
        if (outline != FOutline) {
            FOutline = outline;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (!FOutline) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter p(this);
        p.setFont(font());
        const QColor color = palette().color(QPalette::WindowText);
        const QRect r = contentsRect();
        const int flags = static_cast<int>(alignment());
        DrawTextOutline(p, color, [&](int dx, int dy) { p.drawText(r.translated(dx, dy), flags, text()); });
        p.setPen(color);
        p.drawText(r, flags, text());
    }

private:
    bool FOutline = false;
};

namespace {

TOutlinedLabel *FieldLabel(const QString &text, QWidget *parent)
{
    auto *l = new TOutlinedLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setAttribute(Qt::WA_TranslucentBackground);
    // Room for the outline, which reaches two pixels past the text.
    l->setContentsMargins(2, 0, 2, 0);
    return l;
}

} // namespace

QRegion RegionUnlikeColor(const QImage &image, QRgb key)
{
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    key |= 0xFF000000u;
    QList<QRect> rects;
    for (int y = 0; y < img.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        int x = 0;
        while (x < img.width()) {
            while (x < img.width() && (line[x] | 0xFF000000u) == key)
                ++x;
            const int start = x;
            while (x < img.width() && (line[x] | 0xFF000000u) != key)
                ++x;
            if (x > start)
                rects.append(QRect(start, y, x - start, 1));
        }
    }
    // One-row runs in scan order are already the banded form setRects wants,
    // which avoids a union per run.
    QRegion region;
    region.setRects(rects.constData(), static_cast<int>(rects.size()));
    return region;
}

TplCalendarForm::TplCalendarForm(int calNo, ICalendarFormHost *host) : QWidget(nullptr), Tag(calNo), FHost(host)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // The month windows are never the active window, and Qt shows tool tips
    // of inactive windows only when asked to.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // With a compositor the window gets an alpha channel (this has to be
    // chosen before the native window exists); without one, the colour key.
    FAlphaWindow = X11CompositorActive();
    if (FAlphaWindow)
        setAttribute(Qt::WA_TranslucentBackground);
    // A month's paint buffer is its size times four bytes, the larger part
    // of an idle calendar's memory with twelve months; most months repaint
    // only when the day changes or the pointer passes over them.
    FReleaseBuffer.setSingleShot(true);
    FReleaseBuffer.setInterval(10000);
    connect(&FReleaseBuffer, &QTimer::timeout, this, &TplCalendarForm::ReleasePaintBuffer);
    setWindowTitle(QStringLiteral("Veltra month %1").arg(calNo));
    resize(275, 283);
    if (!FAlphaWindow)
        SetBackground(this, ColorToQColor(FColor));

    Panel = new THeaderPanel(this);
    Panel->setGeometry(0, 0, 259, 31);
    SetBackground(Panel, ColorToQColor(FPanelColor));
    FPanelFont.setBold(true);
    FPanelFont.setPixelSize(19);

    BevelLabel1 = new TBevelLabel(Panel);
    BevelLabel1->setGeometry(48, 0, 164, 33);
    BevelLblTime = new TBevelLabel(Panel);
    BevelLblTime->setGeometry(60, 1, 72, 19);
    BevelLblTime->SetCaption(QStringLiteral("00:00:00"));
    BevelLblTime->hide();

    PanelBeforeAfter = new QWidget(Panel);
    BtnBeforeMonth = SmallButton(QStringLiteral("<"), PanelBeforeAfter, Qt::red);
    BtnBeforeMonth->setToolTip(QStringLiteral("前月へ"));
    BtnAfterMonth = SmallButton(QStringLiteral(">"), PanelBeforeAfter, Qt::red);
    BtnAfterMonth->setToolTip(QStringLiteral("翌月へ"));

    PanelYearMonth = new QWidget(Panel);
    LEYear = NumberField(PanelYearMonth);
    FLblYear = FieldLabel(QStringLiteral("年"), PanelYearMonth);
    LEMonth = NumberField(PanelYearMonth);
    FLblMonth = FieldLabel(QStringLiteral("月へ"), PanelYearMonth);
    SetEntryFieldColor(FColor);

    PanelGo = new QWidget(Panel);
    BtnGo = SmallButton(QStringLiteral("GO"), PanelGo, Qt::black);

    Calendar = new TplCalendarFormCalendar(this);
    Calendar->FCalForm = this;
    Calendar->CalNo = calNo;
    Calendar->SetHost(host);
    Calendar->setGeometry(0, 31, width(), height() - 31);
    Calendar->SetClearBackground(FAlphaWindow);
    // The header controls are laid out when the month gets its font: measured
    // in the default one they would load a face (and its fallback) that no
    // month shows.
    ShowMonthPlaceholders();

    connect(Panel, &THeaderPanel::Pressed, this,
            [this](QMouseEvent *e) { PanelMouseDown(e->button(), e->globalPosition().toPoint()); });
    connect(Panel, &THeaderPanel::Moved, this,
            [this](QMouseEvent *e) { PanelMouseMove(e->buttons(), e->globalPosition().toPoint()); });
    connect(Panel, &THeaderPanel::Released, this, [this](QMouseEvent *e) {
        if (FManualMove)
            mouseReleaseEvent(e);
        else if (e->button() == Qt::LeftButton && FHost)
            FHost->OnCalendarPanelClickEvent(this);
    });
    connect(Panel, &THeaderPanel::Entered, this, [this] { PanelMouseEnter(QCursor::pos()); });
    for (TBevelLabel *label : {BevelLabel1, BevelLblTime}) {
        connect(label, &TBevelLabel::MousePressed, this,
                [this](QMouseEvent *e) { PanelMouseDown(e->button(), e->globalPosition().toPoint()); });
        connect(label, &TBevelLabel::MouseMoved, this,
                [this](QMouseEvent *e) { PanelMouseMove(e->buttons(), e->globalPosition().toPoint()); });
    }
    connect(BtnBeforeMonth, &QPushButton::clicked, this, &TplCalendarForm::BtnBeforeMonthClick);
    connect(BtnAfterMonth, &QPushButton::clicked, this, &TplCalendarForm::BtnAfterMonthClick);
    connect(BtnGo, &QPushButton::clicked, this, &TplCalendarForm::BtnGoClick);
    connect(Calendar, &TplCalendarFormCalendar::CellClicked, this, [this](const QPoint &p) {
        if (FHost && !FHost->IsStart())
            FHost->OnCalendarClickEvent(this, p);
    });
    connect(Calendar, &TplCalendarFormCalendar::CellDoubleClicked, this, &TplCalendarForm::CalendarDblClick);
    connect(Calendar, &TplCalendarFormCalendar::HoverMoved, this, [this](const QPoint &p) {
        if (!FHost || FHost->IsStart())
            return;
        // Small jitters of the hand do not open the popup again.
        const QPoint d = Calendar->mapToGlobal(p) - FHost->LastHintMousePos();
        if (std::abs(d.x()) <= 5 && std::abs(d.y()) <= 5)
            return;
        if (!FHost->IsEditorVisible() && p.y() >= 0)
            FHost->ShowHintForm(Tag);
    });
    connect(Calendar, &TplCalendarFormCalendar::Painted, this, &TplCalendarForm::ScheduleShapeUpdate);
    connect(Calendar, &TplCalendarFormCalendar::DateChanged, this, &TplCalendarForm::ShowMonthPlaceholders);

    FShapeTimer.setSingleShot(true);
    FShapeTimer.setInterval(0);
    connect(&FShapeTimer, &QTimer::timeout, this, &TplCalendarForm::UpdateShape);
}

void TplCalendarForm::SetColor(TColor color)
{
    FColor = color;
    if (!FAlphaWindow)
        SetBackground(this, ColorToQColor(color));
    Calendar->SetColor(color);
    ScheduleShapeUpdate();
}

void TplCalendarForm::SetPanelColor(TColor color)
{
    FPanelColor = color;
    SetBackground(Panel, ColorToQColor(color));
    ScheduleShapeUpdate();
}

void TplCalendarForm::SetTextOutline(bool outline)
{
    Calendar->SetTextOutline(outline);
    BevelLabel1->SetOutline(outline);
    BevelLblTime->SetOutline(outline);
    FLblYear->SetOutline(outline);
    FLblMonth->SetOutline(outline);
    ScheduleShapeUpdate();
}

void TplCalendarForm::SetPanelFont(const QFont &font, const QColor &color)
{
    FPanelFont = font;
    FPanelFontColor = color;
    BevelLabel1->SetLabelFont(font);
    BevelLabel1->SetFontColor(color);
    BevelLblTime->SetFontColor(color);
    LayoutHeaderControls();
}

void TplCalendarForm::SetEntryFieldColor(TColor color)
{
    const QColor bg = color == 15793151 ? QColor(0xff, 0xff, 0xff) : QColor(0xff, 0xfb, 0xf0);
    for (QLineEdit *e : {LEYear, LEMonth}) {
        QPalette pal = e->palette();
        pal.setColor(QPalette::Base, bg);
        pal.setColor(QPalette::Text, Qt::black);
        e->setPalette(pal);
    }
}

int TplCalendarForm::HeaderHeight() const
{
    return Panel->height();
}

void TplCalendarForm::LayoutForSize(bool autoGridFont)
{
    const int cw = width(), ch = height();
    QFont gridFont = Calendar->GridFont();
    if (autoGridFont)
        gridFont.setPointSize(std::max(1, GridFontSizeFor(cw, ch)));
    Calendar->SetGridFont(gridFont);
    FPanelFont.setPointSize(std::max(1, HeaderFontSizeFor(gridFont.pointSize())));
    BevelLabel1->SetLabelFont(FPanelFont);
    const int headerHeight = QFontMetrics(FPanelFont).height() + 10;
    Panel->setGeometry(0, 0, cw, headerHeight);
    LayoutHeaderControls();
    if (Tag >= 2) {
        QFont timeFont = FPanelFont;
        timeFont.setPointSize(std::max(1, RoundHalfEven(FPanelFont.pointSize() * 0.6)));
        BevelLblTime->SetLabelFont(timeFont);
    }
    const TRect g = GridRectFor(cw, ch, headerHeight);
    Calendar->setGeometry(g.Left, g.Top, g.Width, g.Height);
    ScheduleShapeUpdate();
}

void TplCalendarForm::LayoutHeaderControls()
{
    // Everything is measured from the header: two rows of controls on the
    // right (the year and month boxes above "GO"), the month buttons on the
    // left, their text a size that fills a row the way the caption fills
    // the header.
    const int headerHeight = Panel->height();
    const int row = std::max(11, (headerHeight - 6) / 2);
    QFont f = FPanelFont;
    f.setBold(true);
    f.setPixelSize(std::max(9, row * 7 / 10));
    const QFontMetrics fm(f);
    const int pad = std::max(2, fm.averageCharWidth() / 2);

    const int side = std::min(headerHeight - 4, row + 4);
    for (QPushButton *b : {BtnBeforeMonth, BtnAfterMonth, BtnGo})
        b->setFont(f);
    BtnBeforeMonth->setGeometry(0, 0, side, side);
    BtnAfterMonth->setGeometry(side + 2, 0, side, side);
    PanelBeforeAfter->setGeometry(2, (headerHeight - side) / 2, 2 * side + 2, side);

    // The boxes only ever hold digits: the desktop's own face, which the
    // program's other text loads anyway, spares a second weight of a
    // Japanese face whose weights are files of their own (about 2 MiB held
    // by every running calendar).
    QFont fieldFont = QApplication::font();
    fieldFont.setPixelSize(f.pixelSize());
    fieldFont.setBold(false);
    const QFontMetrics ffm(fieldFont);
    for (QLineEdit *e : {LEYear, LEMonth})
        e->setFont(fieldFont);
    for (QLabel *l : {FLblYear, FLblMonth}) {
        l->setFont(f);
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, FPanelFontColor);
        l->setPalette(pal);
        l->adjustSize();
    }
    // A line edit keeps 2 pixels each side besides its text margins; a pixel
    // short, the grey year it shows when empty turned into "20…".
    const QMargins tm = LEYear->textMargins();
    const int inner = std::max(2 * pad, tm.left() + tm.right() + 2 * 2 + 2);
    const int yearW = ffm.horizontalAdvance(QStringLiteral("0000")) + inner;
    const int monthW = ffm.horizontalAdvance(QStringLiteral("00")) + inner;
    // A face with tall line spacing needs a little more than the row for
    // "年" and "月へ"; the labels get it, reaching into the gaps around the
    // row, and the boxes stay centred on them.
    const int labelH = std::max({row, FLblYear->height(), FLblMonth->height()});
    const int boxY = (labelH - row) / 2;
    int x = 0;
    LEYear->setGeometry(x, boxY, yearW, row);
    x += yearW + 1;
    FLblYear->setGeometry(x, 0, FLblYear->width(), labelH);
    x += FLblYear->width() + pad;
    LEMonth->setGeometry(x, boxY, monthW, row);
    x += monthW + 1;
    FLblMonth->setGeometry(x, 0, FLblMonth->width(), labelH);
    x += FLblMonth->width();
    const int top = std::max(1, (headerHeight - 2 * row - 2) / 2);
    PanelYearMonth->setGeometry(Panel->width() - x - 4, top - boxY, x, labelH);

    const int goW = fm.horizontalAdvance(QStringLiteral("GO")) + 4 * pad;
    BtnGo->setGeometry(0, 0, goW, row);
    PanelGo->setGeometry(Panel->width() - goW - 4, top + row + 2, goW, row);
}

void TplCalendarForm::ShowMonthPlaceholders()
{
    // Empty boxes say which month is on show: what "GO" needs is then plain.
    LEYear->setPlaceholderText(QString::number(Calendar->Year()));
    LEMonth->setPlaceholderText(QString::number(Calendar->Month()));
}

void TplCalendarForm::PlaceClockLabel(const QString &timeText)
{
    BevelLblTime->SetCaption(QStringLiteral("00:00:00"));
    BevelLblTime->move(Panel->width() - BevelLblTime->width() - 10, BevelLblTime->y());
    BevelLblTime->SetCaption(timeText);
    BevelLblTime->move(BevelLblTime->x(), (Panel->height() - BevelLblTime->height()) / 2);
}

void TplCalendarForm::SetNavigationVisible(bool visible)
{
    PanelBeforeAfter->setVisible(visible);
    PanelYearMonth->setVisible(visible);
    PanelGo->setVisible(visible);
    if (visible) {
        // Above the caption label, which may reach under them.
        PanelBeforeAfter->raise();
        PanelYearMonth->raise();
        PanelGo->raise();
    }
}

void TplCalendarForm::PanelMouseDown(Qt::MouseButton button, const QPoint &globalPos)
{
    if (!FHost || FHost->IsStart() || FHost->IsEditorVisible())
        return;
    FHost->SetActiveCalFormNo(Tag);
    FHost->OnFormActivateEvent(this);
    BringToFront();
    // Some managers never focus a dock on a click, nor when asked: the other
    // program's window then stays the active one, activating it again
    // changes nothing the program could hear of, and the month stayed in
    // front. Taken here, the focus is lost again in a way the program sees.
    X11TakeFocus(this);
    if (button == Qt::LeftButton) {
        Panel->setFocus();
        MouseDownPos = globalPos;
        FDragArmed = true;
    } else if (button == Qt::RightButton) {
        FHost->ShowHeaderPopup(this, globalPos);
    }
}

void TplCalendarForm::PanelMouseEnter(const QPoint &globalPos)
{
    if (!FHost || FHost->IsStart() || FHost->IsEditorVisible())
        return;
    FHost->OnFormActivateEvent(this);
    FHost->ShowSizeHint(this, globalPos);
}

void TplCalendarForm::PanelMouseMove(Qt::MouseButtons buttons, const QPoint &globalPos)
{
    if (!FHost || FHost->IsStart() || FHost->IsEditorVisible())
        return;
    if (FManualMove) {
        move(globalPos - FManualOffset);
        return;
    }
    const QPoint d = globalPos - MouseDownPos;
    if (FDragArmed && (buttons & Qt::LeftButton) && (std::abs(d.x()) > 4 || std::abs(d.y()) > 4)) {
        FDragArmed = false;
        FHost->HideSizeHint();
        // The window follows the pointer by our own moves rather than the
        // window manager's: we then see every position, so the back window
        // keeps up during the drag, and we see the release that ends it.
        // Managers differ in what they report during their own moves and
        // whether the release reaches the client at all.
        FManualMove = true;
        FManualOffset = MouseDownPos - pos();
        grabMouse();
        move(globalPos - FManualOffset);
    }
    if (PanelYearMonth->isVisible() && PanelYearMonth->geometry().contains(Panel->mapFromGlobal(globalPos)))
        FHost->HideSizeHint();
}

void TplCalendarForm::mouseMoveEvent(QMouseEvent *event)
{
    if (FManualMove) {
        // A release that went elsewhere (a grab taken by another program)
        // must not leave the window glued to the pointer.
        if (!(event->buttons() & Qt::LeftButton)) {
            EndManualMove();
        } else {
            move(event->globalPosition().toPoint() - FManualOffset);
        }
    }
    QWidget::mouseMoveEvent(event);
}

void TplCalendarForm::mouseReleaseEvent(QMouseEvent *event)
{
    if (FManualMove && event->button() == Qt::LeftButton)
        EndManualMove();
    QWidget::mouseReleaseEvent(event);
}

void TplCalendarForm::EndManualMove()
{
    FManualMove = false;
    releaseMouse();
    FinishDrag();
}

void TplCalendarForm::FinishDrag()
{
    Panel->setFocus();
    if (!FHost)
        return;
    const QRect area = FHost->WorkArea();
    const TRect r = ClampToWorkArea({x(), y(), width(), height()}, {area.x(), area.y(), area.width(), area.height()});
    if (r.Left != x() || r.Top != y())
        move(r.Left, r.Top);
}

void TplCalendarForm::CalendarDblClick(const QPoint &gridPos)
{
    if (!FHost || FHost->IsStart() || FHost->IsEditorVisible())
        return;
    if (Calendar->DayAtPoint(gridPos) > 0)
        return;
    FHost->SetActiveCalFormNo(Tag);
    FHost->ToggleTransparent(Tag);
}

void TplCalendarForm::BtnBeforeMonthClick()
{
    if (!FHost || FHost->IsStart() || FHost->IsEditorVisible())
        return;
    FHost->NavigateTo(IncMonth(FirstDayOfMonth(Calendar->Date()), -1));
}

void TplCalendarForm::BtnAfterMonthClick()
{
    if (!FHost || FHost->IsStart() || FHost->IsEditorVisible())
        return;
    FHost->NavigateTo(IncMonth(FirstDayOfMonth(Calendar->Date()), 1));
}

void TplCalendarForm::BtnGoClick()
{
    if (!FHost || FHost->IsStart() || FHost->IsEditorVisible())
        return;
    TDateTime first = 0;
    if (!GoMonth(LEYear->text().toStdString(), LEMonth->text().toStdString(), Calendar->Year(), Calendar->Month(),
                 first)) {
        FHost->ShowMessage(QStringLiteral("年月は半角整数で正しく入力してください。"));
        return;
    }
    FHost->NavigateTo(first);
    Calendar->setFocus();
}

void TplCalendarForm::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (FHost && !FHost->IsStart() && BackForm)
        BackForm->move(pos());
}

void TplCalendarForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ScheduleShapeUpdate();
}

void TplCalendarForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Exposures come to the native window, not to the widget.
    if (QWindow *window = windowHandle())
        window->installEventFilter(this);
    ScheduleShapeUpdate();
}

bool TplCalendarForm::event(QEvent *event)
{
    // Every repaint of the window goes through an update request.
    if (event->type() == QEvent::UpdateRequest) {
        FBufferReleased = false;
        FReleaseBuffer.start();
    }
    return QWidget::event(event);
}

bool TplCalendarForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose && watched == windowHandle()) {
        // With nothing to repaint, the toolkit answers an exposure from the
        // buffer alone, which no longer holds the month: marked dirty, the
        // whole month is painted into a buffer of its size first.
        if (FBufferReleased)
            update();
        FBufferReleased = false;
        FReleaseBuffer.start();
    }
    return QWidget::eventFilter(watched, event);
}

void TplCalendarForm::ReleasePaintBuffer()
{
    // The clock's month repaints every second: its buffer would be made
    // anew and the whole month painted each time.
    if (!isVisible() || FBufferReleased || (BevelLblTime && BevelLblTime->isVisible()))
        return;
    QBackingStore *store = backingStore();
    if (!store)
        return;
    // The toolkit keeps one buffer per window for its lifetime; a buffer
    // smaller than the window makes its next paint a whole one, at the
    // right size again.
    store->resize(QSize(1, 1));
    FBufferReleased = true;
    ReleaseFreeMemory();
}

void TplCalendarForm::hideEvent(QHideEvent *event)
{
    // Tips shown over this window are windows of their own and would outlive
    // it on screen.
    QToolTip::hideText();
    QWidget::hideEvent(event);
}

void TplCalendarForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && FHost && !FHost->IsStart()) {
        if (isActiveWindow()) {
            FHost->OnFormActivateEvent(this);
            if (!FHost->IsEditorVisible())
                BringToFront();
        } else
            FHost->OnFormDeactivateEvent(this);
    }
    QWidget::changeEvent(event);
}

void TplCalendarForm::BringToFront()
{
    // The back window first, so that the month ends directly above it.
    if (BackForm)
        X11LiftDesktopWindow(BackForm);
    X11LiftDesktopWindow(this);
}

void TplCalendarForm::ScheduleShapeUpdate()
{
    if (!FRenderingShape && !FAlphaWindow)
        FShapeTimer.start();
}

void TplCalendarForm::UpdateShape()
{
    // The alpha channel already lets the back window show through.
    if (FAlphaWindow || width() <= 0 || height() <= 0)
        return;
    QImage image(size(), QImage::Format_RGB32);
    // Fonts are sized in points: the image takes the screen's resolution so
    // that its text lands where it does on screen.
    image.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
    image.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
    // Paint everything, not just what the current shape lets through, over
    // the background colour: clipped to the old shape, the rest of the image
    // kept whatever memory it was given, and the shape kept ghosts of old
    // days while new ones stayed cut out.
    const QRgb key = ColorToQColor(FColor).rgb();
    image.fill(key);
    FRenderingShape = true;
    render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask);
    FRenderingShape = false;
    const QRegion shape = RegionUnlikeColor(image, key);
    if (shape == FShape && !mask().isEmpty())
        return;
    // Only where the shape changed is there anything new to show.
    const QRegion changed = mask().isEmpty() ? QRegion(rect()) : FShape.xored(shape);
    FShape = shape;
    if (shape.isEmpty())
        setMask(QRegion(0, 0, 1, 1)); // an empty mask would mean no mask at all
    else
        setMask(shape);
    update(changed);
}

} // namespace veltra
