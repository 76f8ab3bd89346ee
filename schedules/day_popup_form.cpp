/*
 * Shows a small window about the day under the pointer, beside that day's cell. ShowHintForm notes
 * the cell and starts the settle timer; AfterSettle checks that the pointer is still there,
 * gathers the texts, has SetContent fill and size the window, then places and shows it. HideTick
 * and HideByProgram take it away again, and HintShowTime tells them apart: 0 means there is no
 * running display time. A double-click on the description opens the addresses in it, the first at
 * once and the others by a second timer.
 */
#include "schedules/day_popup_form.h"

#include "model/day_source.h"
#include "model/month_geometry.h"
#include "platform/clock.h"
#include "platform/open_address.h"
#include "platform/qt_color.h"
#include "platform/plain_text.h"
#include "schedules/day_popup_text.h"
#include "schedules/schedule_boxes.h"
#include "schedules/schedule_store.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace veltra {
namespace {

constexpr int kSettleMs = 200;
// The description's red moved darker until it reads on the lime (2.9:1 as
// designed); the hue stays.
const TColor kLime = MakeColor(0, 255, 0);
// The result is a "#rrggbb" name, the form the style sheet in SetContent takes.
QString OnLime(TColor text)
{
    return ColorToQColor(ReadableFill(text, kLime, kBodyTextContrast)).name();
}
constexpr std::uint32_t kHideAfterMs = 3000;
constexpr int kMoreAddressesMs = 3000;
constexpr int kDescriptionWidth = 180;
// Far more than a screen holds at the popup's width; a longer text is cut
// before it is measured.
constexpr int kMaxDescriptionChars = 4000;
constexpr int kMaxDescriptionLines = 200;

TPopupRect ToPopupRect(const QRect &r)
{
    return {r.left(), r.top(), r.width(), r.height()};
}

} // namespace

THintForm::THintForm(IDaySource &days, const IMonthGeometry &months, IClock &clock)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), FDays(days), FMonths(months),
      FClock(clock)
{
    // The popup appears without taking the keyboard focus from the window in use.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Veltra day popup"));
    resize(261, 80);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // The "#Panel1" selector keeps the border and background to the frame; without it the labels
    // inside would get them too.
    Panel1->setStyleSheet(QStringLiteral("#Panel1 { background: #00FF00; border: 1px solid black; }"));
    // The texts come from the schedule files and the forecast page.
    LblTitle = NewPlainLabel(QString(), Panel1);
    LblTitle->move(8, 8);
    ImgWeather = NewPlainLabel(QString(), Panel1);
    ImgWeather->setGeometry(8, 32, 47, 30);
    ImgWeather->hide();
    LblDescription = NewPlainLabel(QString(), Panel1);
    LblDescription->setGeometry(72, 32, kDescriptionWidth, 38);
    LblDescription->setWordWrap(true);
    LblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LblDescription->installEventFilter(this);

    FSettle.setSingleShot(true);
    FSettle.setInterval(kSettleMs);
    connect(&FSettle, &QTimer::timeout, this, &THintForm::AfterSettle);
    FMoreAddresses.setSingleShot(true);
    FMoreAddresses.setInterval(kMoreAddressesMs);
    connect(&FMoreAddresses, &QTimer::timeout, this, &THintForm::OpenHeldAddressesNow);
    // Both functions are public members with these defaults, so a caller can put others in their
    // place. They are called without a check and must not be left empty.
    CursorPos = [] { return QCursor::pos(); };
    OpenAddress = [](const QString &address) { return OpenWebAddress(address); };
    // A menu opening anywhere in the program hides the popup, which would
    // otherwise lie over the menu (both stay on top).
    if (qApp)
        qApp->installEventFilter(this);
}

THintForm::~THintForm()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

// A call during the settle is ignored and does not restart it, so the wait runs from the first
// call. The cell is kept in grid coordinates for the comparison in AfterSettle.
void THintForm::ShowHintForm(int calNo)
{
    if (FSettle.isActive() || QApplication::activePopupWidget())
        return;
    const auto spot = FMonths.GridSpot(calNo, CursorPos());
    if (!spot)
        return;
    const TPopupRect cell = PopupCellRect(spot->Size.width(), spot->Size.height(), spot->Column, spot->Row);
    FCalNo = calNo;
    FCell = QRect(cell.Left, cell.Top, cell.Width, cell.Height);
    FSettle.start();
}

void THintForm::SettleNow()
{
    // Stopped first, or the timer would run AfterSettle a second time.
    FSettle.stop();
    AfterSettle();
}

void THintForm::OpenHeldAddressesNow()
{
    FMoreAddresses.stop();
    // The list is emptied before the first address opens, so a call arriving in between finds
    // nothing to open twice.
    const QStringList rest = std::exchange(FPendingAddresses, {});
    for (const QString &a : rest)
        OpenOne(a);
}

void THintForm::AfterSettle()
{
    // Asked again here because an editor or menu can have opened during the wait. EditorVisible
    // may be unset, which counts as no editor.
    if ((EditorVisible && EditorVisible()) || QApplication::activePopupWidget())
        return;
    const QPoint pointer = CursorPos();
    const auto spot = FMonths.GridSpot(FCalNo, pointer);
    if (!spot)
        return;
    // Screen to grid coordinates, as FCell is kept: with the grid at (100, 200), a pointer at
    // (130, 250) becomes (30, 50).
    const QPoint p = pointer - spot->Origin;
    if (!FCell.contains(p))
        return;
    const int day = spot->Day;
    // A cell without a day hides the popup at once instead of waiting for the tick.
    if (day <= 0) {
        LblTitle->clear();
        hide();
        HintShowTime = 0;
        return;
    }
    const TDateTime d = EncodeDate(spot->Year, spot->Month, day);
    const TDayInfo info = FDays.DayInfo(d);
    const QString title = QString::fromStdString(PopupTitle(spot->Month, day, info.Holiday, info.Rokuyo, info.Sekki));
    // The title stands for the day: while it is the same and the popup is visible, neither the
    // content nor the display time is renewed.
    if (isVisible() && LblTitle->text() == title)
        return;

    std::string dated, yearly;
    if (const TScheduleStore *store = FDays.Store()) {
        if (const auto ref = store->FindDayEntry(d))
            dated = TrimText(LinesToText(ref->Record->SL[ref->K]));
        const auto *y =
            store->FindYearlyEntry(static_cast<std::uint16_t>(spot->Month), static_cast<std::uint16_t>(day));
        if (y && !y->SL.empty())
            yearly = TrimText(LinesToText(y->SL));
    }
    // Events come below the day's own text, on a new line only when there is such text.
    if (const std::string events = PopupEventsText(FDays.DayEvents(d), d); !events.empty())
        dated = dated.empty() ? events : dated + "\r\n" + events;
    const std::string description = TrimText(PopupDescription(info.Weather, yearly, dated));
    QPixmap picture;
    // A negative index leaves the picture null, which SetContent takes as no forecast picture.
    if (info.PictureIndex >= 0)
        picture = QPixmap::fromImage(FDays.WeatherPicture(info.PictureIndex));
    // Must come before the placing below, which reads the width and height set here.
    SetContent(title, QString::fromStdString(description), picture, spot->FontFamily);

    TPopupPlaceInput in;
    in.GridLeft = spot->Origin.x();
    in.GridTop = spot->Origin.y();
    in.Cell = ToPopupRect(FCell);
    in.Width = width();
    in.Height = height();
    in.PointerY = pointer.y();
    QScreen *screen = QGuiApplication::screenAt(pointer);
    // No screen contains the pointer when it lies in a gap between monitors; the primary one is
    // used then, and a fixed 1024 by 768 if there is none.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    in.Screen = ToPopupRect(screen ? screen->geometry() : QRect(0, 0, 1024, 768));
    in.WorkArea = ToPopupRect(screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768));
    int left, top;
    PlacePopup(in, left, top);
    move(left, top);

    // Within 5 pixels on both axes of where it last appeared, the popup is filled and moved but
    // not shown. From (100, 100), a pointer at (104, 97) stops here and one at (106, 100) goes on,
    // so a popup that has timed out does not return under a resting pointer.
    const QPoint moved = pointer - OldMousePos;
    if (std::abs(moved.x()) <= 5 && std::abs(moved.y()) <= 5)
        return;
    show();
    raise();
    // 0 means "hidden by the program"; a tick count of 0 is taken as 1.
    HintShowTime = std::max<std::uint32_t>(1, FClock.TickCount());
    OldMousePos = pointer;
    emit Shown(pointer);
}

// Fonts are set before anything is measured, the text is cut to the screen's height, and the
// window is then sized around whichever labels are shown.
void THintForm::SetContent(const QString &title, const QString &description, const QPixmap &picture,
                           const QString &fontName)
{
    QFont titleFont(fontName);
    titleFont.setPointSize(11);
    titleFont.setBold(true);
    titleFont.setUnderline(true);
    QFont textFont(fontName);
    textFont.setPointSize(11);
    LblTitle->setFont(titleFont);
    LblTitle->setStyleSheet(QStringLiteral("color: black;"));
    LblDescription->setFont(textFont);
    LblDescription->setStyleSheet(description.isEmpty()
                                      ? QStringLiteral("color: white;")
                                      : QStringLiteral("color: %1;").arg(OnLime(MakeColor(255, 0, 0))));
    LblTitle->setText(title);
    LblTitle->adjustSize();
    // Named after what it says, for screen readers and window lists.
    setWindowTitle(QStringLiteral("Veltra day popup: ") + title);
    // What it says, as the window's icon name, for tools that read windows.
    setWindowIconText(description);
    FDescription = description;
    // However long the day's texts, the popup fits on the screen: what does
    // not fit is cut, marked with "…" (the editor shows it all).
    QScreen *screen = QGuiApplication::screenAt(CursorPos ? CursorPos() : QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const int screenHeight = screen ? screen->availableGeometry().height() : 768;
    // The text starts at 32 and has 5 below it; with a further 16 taken off, a work area 768 high
    // leaves 715. The height of one line is the least allowed, however low the screen.
    const QString shown = FitTextToHeight(BoundedText(description, kMaxDescriptionChars, kMaxDescriptionLines),
                                          textFont, kDescriptionWidth,
                                          std::max(screenHeight - 32 - 5 - 16, LblDescription->fontMetrics().height()));
    LblDescription->setText(shown);
    const int descHeight = description.isEmpty() ? 0 : LblDescription->heightForWidth(kDescriptionWidth);
    LblDescription->resize(kDescriptionWidth, std::max(descHeight, 0));
    // The label is as wide as its text needs, up to the wrap width.
    const int descWidth =
        std::min(kDescriptionWidth, LblDescription->fontMetrics()
                                        .boundingRect(QRect(0, 0, kDescriptionWidth, 100000), Qt::TextWordWrap, shown)
                                        .width());
    QSize client;
    const QRect t = LblTitle->geometry();
    if (!description.isEmpty() && picture.isNull()) {
        ImgWeather->hide();
        LblDescription->setGeometry(t.left(), 32, descWidth, descHeight);
        LblDescription->show();
        // QRect's right() and bottom() name the last pixel inside, hence the 1; the 5 is the
        // margin. A title at 8 and 120 wide has right() 127 and gives a client width of 133 if it
        // is the widest.
        client = QSize(std::max(t.right(), LblDescription->geometry().right()) + 1 + 5,
                       LblDescription->geometry().bottom() + 1 + 5);
    } else if (!description.isEmpty()) {
        ImgWeather->setPixmap(picture);
        ImgWeather->show();
        // The picture ends at 8 + 47 = 55, so a text at 60 leaves 5 between them.
        LblDescription->setGeometry(60, 32, descWidth, descHeight);
        LblDescription->show();
        client = QSize(std::max(t.right(), LblDescription->geometry().right()) + 1 + 5,
                       std::max(ImgWeather->geometry().bottom(), LblDescription->geometry().bottom()) + 1 + 5);
    } else {
        // Without a description a picture is not shown either; the popup shrinks to its title.
        ImgWeather->hide();
        LblDescription->hide();
        client = QSize(t.right() + 1 + 5, t.bottom() + 1 + 5);
    }
    resize(client);
    Panel1->setGeometry(0, 0, client.width(), client.height());
}

void THintForm::HideTick()
{
    if (HintShowTime == 0 || !isVisible())
        return;
    // A distance of exactly 3000 still keeps the popup; it goes on a later tick.
    if (TickDistance(FClock.TickCount(), HintShowTime) <= kHideAfterMs)
        return;
    // The start time is not renewed while the pointer is on the popup, so once the 3 seconds are
    // over it hides on the first tick after the pointer leaves.
    if (geometry().contains(CursorPos()))
        return;
    HintShowTime = 0;
    hide();
}

void THintForm::HideByProgram()
{
    // Otherwise a settle already running could bring the popup back right after it was hidden.
    // Addresses held by the other timer are not touched and still open.
    FSettle.stop();
    hide();
    HintShowTime = 0;
}

// Sees the events of the whole program through qApp as well as those of the description label. A
// menu's Show is passed on with false so that the menu still appears.
bool THintForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched != this && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->windowType() == Qt::Popup) {
        HideByProgram();
        return false;
    }
    if (watched == LblDescription && event->type() == QEvent::MouseButtonDblClick) {
        LblDescriptionDblClick();
        // The filter on qApp runs before the label's own, and true ends the event there, so one
        // double-click opens the addresses once.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void THintForm::LblDescriptionDblClick()
{
    // Addresses past the cut still open.
    const QString text = FDescription;
    if (text.isEmpty())
        return;
    QStringList found;
    for (const std::string &a : BracketedAddresses(text.toStdString()))
        found << QString::fromStdString(a);
    if (found.isEmpty())
        return;
    OpenOne(found.takeFirst());
    // The rest follow after a pause, so a browser is not handed a burst of
    // addresses while it is still starting.
    if (!found.isEmpty()) {
        // Replaces a list still waiting, and start() begins the pause anew. Of three addresses,
        // one has opened by now and two wait for the timer.
        FPendingAddresses = found;
        FMoreAddresses.start();
    }
}

void THintForm::OpenOne(const QString &address)
{
    // A false result is reported in a box naming the address, so with several addresses it is
    // clear which one failed.
    if (!OpenAddress(address))
        ShowScheduleBox(QMessageBox::Warning, address + QStringLiteral("\r\nへの接続に失敗しました。"),
                        OpenScheduleEditor());
}

} // namespace veltra
