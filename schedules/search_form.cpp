/*
 * Finds schedule lines and other programs' events that match the typed words, and passes a chosen
 * one on by signal. The button and the Enter key both run BtnSearchClick, which gathers the hits
 * in FHits, sorts them and rewrites the grid. Grid row i stands for FHits[i], so FillGrid must
 * follow every change to FHits before a double click looks a row up. Changing the sort order
 * reorders the hits already held without searching again.
 */
#include "schedules/search_form.h"
#include "platform/plain_text.h"

#include "schedules/schedule_boxes.h"
#include "model/day_source.h"
#include "model/month_geometry.h"
#include "platform/clock.h"
#include "schedules/schedule_store.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>

#include <cmath>

namespace veltra {
namespace {

// Sized in pixels, not points, to fit the fixed pixel coordinates of the layout.
QFont PixelFont(int pixels, bool bold = false)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

} // namespace

TSearchScheduleForm::TSearchScheduleForm(const IDaySource &days, const IMonthGeometry &months, IMonthChoice &choice,
                                         IClock &clock)
    : QDialog(nullptr), FDays(days), FMonths(months), FChoice(choice), FClock(clock)
{
    setWindowTitle(QStringLiteral("予定の検索"));
    setWindowFlags(Qt::Dialog | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    // The children are placed at fixed coordinates and would not follow a resize.
    setFixedSize(740, 463);
    // Pale green with dark text, whatever the program's theme says.
    setObjectName(QStringLiteral("TSearchScheduleForm"));
    // The # selectors match the object name set just above, so the two must change together.
    setStyleSheet(QStringLiteral("#TSearchScheduleForm { background: #C0DCC0; }"
                                 "#TSearchScheduleForm > QLabel, QGroupBox, QRadioButton { color: black; }"));

    QLabel *label = NewPlainLabel(QStringLiteral("検索文字:"), this);
    label->setFont(PixelFont(13, true));
    label->adjustSize();
    // Sets the label's right edge at x = 84, four pixels before the field; a label 60 wide starts
    // at 24. The width is only right after adjustSize.
    label->move(84 - label->width(), 12);
    LESearchText = new QLineEdit(this);
    LESearchText->setGeometry(88, 8, 561, 24);
    LESearchText->setFont(PixelFont(13));
    LESearchText->installEventFilter(this);
    BtnSearch = new QPushButton(QStringLiteral("検索"), this);
    BtnSearch->setGeometry(655, 8, 75, 25);
    BtnSearch->setFont(PixelFont(11, true));
    // Push buttons in a QDialog are auto-default otherwise, and Enter pressed in another control
    // could start a search. Enter in the text field is handled by eventFilter.
    BtnSearch->setAutoDefault(false);
    QLabel *hint = NewPlainLabel(
        QStringLiteral("(複数の語句をスペースで区切ればそれらの語句をすべて含む予定のみ表示します。)"), this);
    hint->setStyleSheet(QStringLiteral("color: red;"));
    hint->move(88, 40);
    hint->adjustSize();

    RadioGroupSortMode = new QGroupBox(QStringLiteral("並び順"), this);
    RadioGroupSortMode->setGeometry(8, 65, 185, 49);
    auto *row = new QHBoxLayout(RadioGroupSortMode);
    // The group box keeps room for its title itself.
    row->setContentsMargins(8, 2, 8, 2);
    SortButtons = new QButtonGroup(this);
    const char *items[] = {"古い順", "新しい順"};
    for (int i = 0; i < 2; ++i) {
        auto *b = new QRadioButton(QString::fromUtf8(items[i]), RadioGroupSortMode);
        // The id is the sort order: 0 oldest first, 1 newest first. The sorting code tests
        // checkedId() for 1.
        SortButtons->addButton(b, i);
        row->addWidget(b);
    }
    SortButtons->button(0)->setChecked(true);
    // As large as the choices and their marks need with the face in use;
    // the designed 185 x 49 cut them in half with taller faces.
    RadioGroupSortMode->resize(RadioGroupSortMode->sizeHint().expandedTo(RadioGroupSortMode->size()));
    // QRect::bottom() is top + height - 1, so a group 49 high gives 65 + 49 - 1 + 7 = 120. The
    // grid's height is 449 less this, which keeps its lower edge in place when the group grows.
    const int listTop = RadioGroupSortMode->geometry().bottom() + 7;

    StringGridSearchResult = new QTableWidget(0, 2, this);
    StringGridSearchResult->setGeometry(8, listTop, 716, 449 - listTop);
    StringGridSearchResult->setFont(PixelFont(13));
    StringGridSearchResult->setHorizontalHeaderLabels({QStringLiteral("年月日"), QStringLiteral("予定")});
    StringGridSearchResult->verticalHeader()->hide();
    StringGridSearchResult->verticalHeader()->setDefaultSectionSize(24);
    StringGridSearchResult->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGridSearchResult->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGridSearchResult->setWordWrap(false);
    const int dateWidth =
        QFontMetrics(StringGridSearchResult->font()).horizontalAdvance(QStringLiteral("2016/01/01")) + 30;
    StringGridSearchResult->setColumnWidth(0, dateWidth);
    // The lines get what the dates leave: with a date column of 110, 716 - 110 - 10 = 596.
    StringGridSearchResult->setColumnWidth(1, StringGridSearchResult->width() - dateWidth - 10);
    StringGridSearchResult->setToolTip(QStringLiteral("ダブルクリックでその日の予定を開きます。"));

    connect(BtnSearch, &QPushButton::clicked, this, &TSearchScheduleForm::BtnSearchClick);
    // idClicked comes from the user's clicks only; the setChecked above would not raise it.
    connect(SortButtons, &QButtonGroup::idClicked, this, &TSearchScheduleForm::RadioGroupSortModeClick);
    connect(StringGridSearchResult, &QTableWidget::cellDoubleClicked, this,
            [this](int hitRow, int) { OpenHit(hitRow); });
}

void TSearchScheduleForm::ShowCentred()
{
    // Without a screen the window is still shown, just not moved. Adding g.left() and g.top()
    // keeps it centred on a primary screen that does not start at 0, 0.
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect g = s->geometry();
        const QSize outer = frameGeometry().size();
        move(g.left() + (g.width() - outer.width()) / 2, g.top() + (g.height() - outer.height()) / 2);
    }
    show();
    // show() does nothing for a window already visible, so raising and activating bring it forward
    // in that case.
    raise();
    activateWindow();
    LESearchText->setFocus();
}

void TSearchScheduleForm::BtnSearchClick()
{
    const QString typed = LESearchText->text();
    const auto words = SearchWords(typed.toStdString());
    // Without a word to look for, the earlier hits and the grid stay as they are.
    if (words.empty())
        return;
    // May be null, in which case only the events are searched.
    const TScheduleStore *store = FDays.Store();
    // Other programs' events as far as the months show them.
    TExpansion events;
    events.Occurrences = FDays.ShownEvents();
    // Dated and yearly records both count as lines. The "nothing registered" box needs the events
    // to be empty as well, and it leaves the earlier hits standing.
    const bool noLines = !store || (store->ScheduleCount == 0 && store->AllwaysScheduleCount == 0);
    if (noLines && events.Occurrences.empty()) {
        ShowScheduleBox(QMessageBox::Information, QStringLiteral("まだ予定が登録されていません。"), this);
        return;
    }
    // Assigned even when there are no lines to search, so hits of the last search never mix with
    // the events added next.
    FHits = store && !noLines ? SearchSchedules(*store, words, YearOf(FClock.Now())) : std::vector<TSearchHit>{};
    for (TSearchHit &hit : SearchEvents(events, words, std::floor(FClock.Now())))
        FHits.push_back(std::move(hit));
    if (FHits.empty()) {
        // Empties the grid before the box opens, so that no rows of an earlier search stand behind
        // the message.
        FillGrid();
        ShowScheduleBox(QMessageBox::Information,
                        QStringLiteral("「") + typed + QStringLiteral("」の予定はありませんでした。"), this);
        return;
    }
    // The events were appended after the store's hits; sorting the joined list puts both in one
    // order by the chosen direction.
    SortSearchHits(FHits, SortButtons->checkedId() == 1);
    FillGrid();
}

void TSearchScheduleForm::RadioGroupSortModeClick()
{
    if (FHits.size() < 2)
        return;
    SortSearchHits(FHits, SortButtons->checkedId() == 1);
    FillGrid();
}

void TSearchScheduleForm::FillGrid()
{
    // Shrinking the count removes surplus rows. The table owns its items and setItem deletes the
    // one it replaces, so refilling leaks nothing.
    StringGridSearchResult->setRowCount(static_cast<int>(FHits.size()));
    for (int i = 0; i < static_cast<int>(FHits.size()); ++i) {
        StringGridSearchResult->setItem(i, 0, new QTableWidgetItem(QString::fromStdString(FHits[i].DateText)));
        StringGridSearchResult->setItem(i, 1, new QTableWidgetItem(QString::fromStdString(FHits[i].Line)));
    }
}

void TSearchScheduleForm::OpenHit(int row)
{
    if (row < 0 || row >= static_cast<int>(FHits.size()))
        return;
    const TSearchHit &hit = FHits[row];
    // Stacked over the calendar showing the day's month when there is one.
    const int calNo = FMonths.WindowShowing(YearOf(hit.Date), MonthOf(hit.Date));
    // The active window changes only when one shows the month, and before the signal, so receivers
    // already find it active. With none, 0 goes out in calNo.
    if (calNo > 0)
        FChoice.SetActiveCalFormNo(calNo);
    emit HitOpened(calNo, hit.Date, hit.Yearly);
}

bool TSearchScheduleForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == LESearchText && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            BtnSearchClick();
            // Marks the key as handled; otherwise it would travel on to the dialog, which has its
            // own use for Enter. Key_Enter is the one on the number pad.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace veltra
