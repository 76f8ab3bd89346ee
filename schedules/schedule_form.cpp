/*
 * Lets the user edit one day's entry, dated or yearly, and writes it to the schedule store. Open
 * fixes the day and the mode, FormInit fills the widgets from the store, and BtnSaveScheduleClick
 * writes text, mark and colour back together. Typed text waits for a save or the question on
 * closing, tracked by IsScheduleSaved; a click on a mark or a colour saves the entry at once, and
 * the holiday box stores only itself. CheckBoxIsHolidayChangedByProc is set while code fills the
 * form, so that filling is not taken for editing. Other programs' events are listed below and
 * changed through FEvents.
 */
#include "schedules/schedule_form.h"

#include "schedules/alarm_box.h"
#include "model/day_source.h"
#include "model/month_geometry.h"
#include "model/program_shell.h"
#include "platform/open_address.h"
#include "platform/qt_color.h"
#include "rules/holidays.h"
#include "schedules/day_events.h"
#include "schedules/day_popup_text.h"
#include "schedules/event_edit_dialog.h"
#include "schedules/outside_change.h"
#include "schedules/schedule_boxes.h"
#include "schedules/schedule_editor_content.h"
#include "settings/settings_store.h"
#include "schedules/schedule_store.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QTextBlock>

#include <cmath>
#include <cstdio>

#include <algorithm>

namespace veltra {
namespace {

// Sized in pixels, not points, because the form places its widgets at fixed pixel positions; a
// point size would grow with the screen's DPI and overrun them.
QFont PixelFont(const char *family, int pixels)
{
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(pixels);
    return f;
}

// The store keeps CR LF; the text field keeps LF.
QString ToFieldText(const std::string &storeText)
{
    // The pair has to go before the lone CR: in the other order "a\r\nb" would become "a\n\nb",
    // with an empty line added at every break.
    QString t = QString::fromStdString(storeText);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

} // namespace

TScheduleForm::TScheduleForm(IDaySource &days, IMonthGeometry &months, IMonthChoice &choice, IProgramShell &shell,
                             const TSettingsStore &settings, TScheduleAlarms &alarms)
    : QDialog(nullptr), FDays(days), FMonths(months), FChoice(choice), FShell(shell), FSettings(settings),
      FAlarms(alarms)
{
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(290, 318);
    setFont(PixelFont("Tahoma", 11));

    MemoSchedule = new QPlainTextEdit(this);
    MemoSchedule->setGeometry(5, 3, 277, 198);
    MemoSchedule->setFont(PixelFont("Tahoma", 12));
    MemoSchedule->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoSchedule->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoSchedule->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoSchedule->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #FFFBF0; color: black; }"));
    MemoSchedule->setToolTip(QStringLiteral(
        "URLを\"[]\"で囲って書いておけばダブルクリックでそのサイトを表示します。\r\n"
        "予定時刻を[21:03] "
        "というように\"[]\"で囲って24時間制で数字と\":\"で書けば、予定時刻の前にアラームを表示できます。"));
    // Mouse events of a scroll area arrive at its viewport, so a filter on MemoSchedule itself
    // would not see the double click that eventFilter waits for.
    MemoSchedule->viewport()->installEventFilter(this);

    BtnSaveSchedule = new QPushButton(QStringLiteral("予定の保存"), this);
    BtnSaveSchedule->setGeometry(201, 207, 81, 24);

    CheckBoxIsHoliday = new QCheckBox(QStringLiteral("休日"), this);
    CheckBoxIsHoliday->setGeometry(8, 223, 57, 17);
    CheckBoxIsHoliday->setFont(PixelFont("Tahoma", 13));
    CheckBoxIsHoliday->setStyleSheet(QStringLiteral("QCheckBox { color: red; background: #FFFBF0; }"));

    CheckBoxDayBackColor = new QCheckBox(QStringLiteral("この日の背景色を変更する"), this);
    CheckBoxDayBackColor->setGeometry(8, 246, 154, 17);

    PanelDayBackColor = new QPushButton(this);
    PanelDayBackColor->setGeometry(168, 246, 18, 17);
    PanelDayBackColor->setFlat(true);
    PanelDayBackColor->setAutoFillBackground(true);
    SetSwatch(0xFFFFFF);

    RadioGroupMark = new QGroupBox(QStringLiteral("マーク"), this);
    RadioGroupMark->setGeometry(5, 269, 277, 41);
    RadioGroupMark->setFont(PixelFont("Tahoma", 12));
    auto *row = new QHBoxLayout(RadioGroupMark);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(2);
    MarkButtons = new QButtonGroup(this);
    // A button's place in this row is its id and also the mark number kept in the store: FormInit
    // looks the button up by the stored mark and the save writes checkedId() back. Reordering the
    // row would change what stored marks mean.
    const char *marks[] = {"なし", "○", "□", "△", "X", "◇"};
    for (int i = 0; i < 6; ++i) {
        auto *b = new QRadioButton(QString::fromUtf8(marks[i]), RadioGroupMark);
        MarkButtons->addButton(b, i);
        row->addWidget(b);
    }
    MarkButtons->button(0)->setChecked(true);

    // The rows under the memo were drawn for a small Latin face; the
    // Japanese fallback face is taller, so each row takes the height its
    // text needs and the memo gives up what that adds. The save button keeps
    // its place beside them, where hands (and scripts) find it.
    for (QWidget *w : {static_cast<QWidget *>(CheckBoxIsHoliday), static_cast<QWidget *>(CheckBoxDayBackColor),
                       static_cast<QWidget *>(RadioGroupMark)})
        w->ensurePolished();
    // The three rows, with gaps of 6, must end at y = 310. At the minimum heights 17 + 6 + 17 + 6
    // + 41 = 87 = 310 - 223, so rise is 0. With heights 20, 20 and 45 the sum is 97 and rise is
    // 10: the memo shrinks to 188, the rows start at 213, 239 and 265, and the last still ends at
    // 310.
    const int holidayH = std::max(17, CheckBoxIsHoliday->sizeHint().height());
    const int backH = std::max(17, CheckBoxDayBackColor->sizeHint().height());
    const int backW = std::max(154, CheckBoxDayBackColor->sizeHint().width());
    const int markH = std::max(41, RadioGroupMark->sizeHint().height());
    const int rise = std::max(0, holidayH + 6 + backH + 6 + markH - (310 - 223));
    MemoSchedule->setGeometry(5, 3, 277, 198 - rise);
    CheckBoxIsHoliday->setGeometry(8, 223 - rise, std::max(57, CheckBoxIsHoliday->sizeHint().width()), holidayH);
    const int backY = 223 - rise + holidayH + 6;
    CheckBoxDayBackColor->setGeometry(8, backY, backW, backH);
    PanelDayBackColor->setGeometry(8 + backW + 6, backY + (backH - 17) / 2, 18, 17);
    RadioGroupMark->setGeometry(5, backY + backH + 6, 277, markH);

    // The questions the form asks are held in replaceable callbacks, set here to real dialogs. A
    // cancelled colour dialog returns an invalid colour, passed on as nullopt so that the caller
    // leaves the day as it was.
    PickColor = [this](const QColor &initial) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(initial, this, QString(), QColorDialog::DontUseNativeDialog);
        return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
    };
    AskSaveOnClose = [this] {
        return QMessageBox::question(this, QStringLiteral("ヴェルトラ"),
                                     QStringLiteral("スケジュールが変更されていますが、保存しますか?"),
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    AskRestoreDraft = [this] {
        return QMessageBox::question(this, QStringLiteral("ヴェルトラ"),
                                     QStringLiteral("前回の終了時に保存されなかった入力が残っています。\n"
                                                    "その入力に戻しますか?"),
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    OpenAddress = [](const QString &address) { return OpenWebAddress(address); };
    AskEventEdit = [this](const TEventOccurrence &occurrence) -> std::optional<TEventEdit> {
        TEventEditDialog dialog(occurrence, this);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.Edit();
    };
    AskEventDelete = [this](const TEventOccurrence &occurrence) {
        return AskDeleteOnlyThisOccurrence(this, occurrence);
    };

    // Other programs' events of the day, below the day's own; shown only on
    // a day that has some.
    ListEvents = new QListWidget(this);
    // Placed right below the normal height of 318, so these widgets lie outside the window until
    // FillEvents enlarges it to 430.
    ListEvents->setGeometry(5, 318, 277, 78);
    ListEvents->setToolTip(QStringLiteral("ほかのソフト(スマートフォンなど)の予定です。"));
    BtnEditEvent = new QPushButton(QStringLiteral("編集…"), this);
    BtnEditEvent->setGeometry(120, 400, 78, 24);
    BtnDeleteEvent = new QPushButton(QStringLiteral("削除"), this);
    BtnDeleteEvent->setGeometry(204, 400, 78, 24);
    for (QWidget *w : {static_cast<QWidget *>(ListEvents), static_cast<QWidget *>(BtnEditEvent),
                       static_cast<QWidget *>(BtnDeleteEvent)})
        w->hide();
    connect(BtnEditEvent, &QPushButton::clicked, this, &TScheduleForm::BtnEditEventClick);
    connect(BtnDeleteEvent, &QPushButton::clicked, this, &TScheduleForm::BtnDeleteEventClick);
    connect(ListEvents, &QListWidget::itemDoubleClicked, this, &TScheduleForm::BtnEditEventClick);

    connect(BtnSaveSchedule, &QPushButton::clicked, this, [this] { BtnSaveScheduleClick(); });
    connect(new QShortcut(QKeySequence::Save, this), &QShortcut::activated, this, [this] { BtnSaveScheduleClick(); });
    // setPlainText sends textChanged as typing does. The flag keeps FormInit's filling from
    // marking the entry as unsaved.
    connect(MemoSchedule, &QPlainTextEdit::textChanged, this, [this] {
        if (!CheckBoxIsHolidayChangedByProc)
            IsScheduleSaved = false;
    });
    // clicked, unlike toggled, is not sent by setChecked, so these handlers run for the user's own
    // clicks and not when FormInit sets the boxes.
    connect(CheckBoxIsHoliday, &QCheckBox::clicked, this, &TScheduleForm::CheckBoxIsHolidayClick);
    connect(CheckBoxDayBackColor, &QCheckBox::clicked, this, &TScheduleForm::CheckBoxDayBackColorClick);
    connect(PanelDayBackColor, &QPushButton::clicked, this, &TScheduleForm::PanelDayBackColorClick);
    // idClicked comes only from the person's choice, never from setChecked.
    connect(MarkButtons, &QButtonGroup::idClicked, this, [this] { RadioGroupMarkClick(); });
}

// The background of the calendar window in use, white when it has none. The save compares the
// swatch with this value to decide whether the day has a colour of its own.
int TScheduleForm::WindowColor() const
{
    return FMonths.WindowColor(FChoice.ActiveWindowNo()).value_or(0xFFFFFF);
}

// FSwatch is the value the save reads and the style sheet only displays it, so a colour change has
// to come through here to keep the two together.
void TScheduleForm::SetSwatch(int colour)
{
    FSwatch = colour;
    PanelDayBackColor->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; border: 1px solid gray; }").arg(ColorToQColor(colour).name()));
}

// The reverse of ToFieldText: the field's "a\nb" becomes "a\r\nb", the form in which the store and
// the merge functions take their lines.
QString TScheduleForm::MemoText() const
{
    QString t = MemoSchedule->toPlainText();
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

// Day, mode and window number are set before FormInit, which reads the first two. The date loses
// its time of day, so 43529.75 becomes 43529, and the store is asked for a whole day.
void TScheduleForm::Open(int calNo, TDateTime date, bool yearly)
{
    TempScheduleDate = std::floor(date);
    ScheduleFormNo = calNo;
    FChoice.SetChosenDay(calNo, TempScheduleDate);
    IsAllways = yearly;
    FormInit();
    emit Opened(TempScheduleDate, IsAllways, MemoText());
    QScreen *screen = FMonths.WindowScreen(calNo);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // s.left() and s.top() are added because screens share one coordinate space: on a screen 1920
    // wide that starts at x = 1920, a window 290 wide goes to 1920 + 815 = 2735. With no screen at
    // all the window stays where it is.
    if (screen) {
        const QRect s = screen->geometry();
        const QSize outer = frameGeometry().size();
        move(s.left() + (s.width() - outer.width()) / 2, s.top() + (s.height() - outer.height()) / 2);
    }
    IsScheduleSaved = true;
    // The baseline for noticing outside changes: the save reads the entry's disk text again and
    // compares it with this copy.
    FOpenedDiskText = FDays.Store() ? FDays.Store()->DiskText(TempScheduleDate, IsAllways) : std::string();
    // Shown, not run with exec(), so Open returns to its caller while the editor is up; the
    // modality set in the constructor blocks the other windows.
    show();
    raise();
    activateWindow();
    // Comes after IsScheduleSaved was set to true, because a restored draft sets it back to false;
    // the other way round the draft would count as saved and closing would drop it without a
    // question.
    OfferDraft();
    MemoSchedule->setFocus();
}

void TScheduleForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    emit VisibilityChanged(isVisible());
}

void TScheduleForm::hideEvent(QHideEvent *event)
{
    // A minimised editor is still open.
    QDialog::hideEvent(event);
    emit VisibilityChanged(isVisible());
}

// Puts back text that KeepDraft stored for this day and mode, if the user agrees. The draft
// replaces the memo's text and is not merged with it. A failed read is reported and then treated
// like having no draft.
void TScheduleForm::OfferDraft()
{
    TScheduleStore *store = FDays.Store();
    if (!store)
        return;
    std::optional<std::string> draft;
    try {
        draft = store->TakeDraft(TempScheduleDate, IsAllways);
    } catch (const std::exception &e) {
        ShowScheduleBox(QMessageBox::Critical, QString::fromStdString(e.what()));
    }
    if (!draft || !AskRestoreDraft || !AskRestoreDraft())
        return;
    MemoSchedule->setPlainText(ToFieldText(*draft));
    IsScheduleSaved = false;
}

// Closes the editor without asking anything, putting unsaved text aside as a draft. Only the text
// needs this, since mark, colour and holiday are stored when they are clicked.
void TScheduleForm::KeepDraft()
{
    if (!isVisible())
        return;
    if (!IsScheduleSaved && FDays.Store()) {
        try {
            FDays.Store()->SaveDraft(TempScheduleDate, IsAllways, MemoText().toStdString());
        } catch (const std::exception &e) {
            // Nobody is left to answer a box.
            std::fprintf(stderr, "Veltra: %s\n", e.what());
        }
    }
    // Set before close(), otherwise closeEvent would ask whether to save.
    IsScheduleSaved = true;
    close();
}

// Fills every widget from the store for the current day and mode. Open uses it, and so does a save
// that merged in another program's lines. Without a store the content stays at its defaults: no
// text, no mark, no colour.
void TScheduleForm::FormInit()
{
    CheckBoxIsHolidayChangedByProc = true;
    const TDateTime d = TempScheduleDate;
    const TWeeklyHolidays week = WeeklyHolidaysOf(FSettings.Current().Week);
    std::string holidayName;
    const bool national = IsHoliday(d, holidayName);
    TEditorContent c;
    if (const TScheduleStore *store = FDays.Store())
        c = ScheduleEditorContent(*store, d, IsAllways, week, national);

    setWindowTitle(QString::fromStdString(c.Caption));
    MemoSchedule->setPlainText(ToFieldText(c.Text));
    // button() returns null for an id that does not exist, so a stored mark outside 0 to 5, such
    // as 7, selects button 0 instead of crashing.
    MarkButtons->button(c.Mark >= 0 && c.Mark <= 5 ? c.Mark : 0)->setChecked(true);
    CheckBoxIsHoliday->setEnabled(!IsAllways);
    if (!IsAllways)
        CheckBoxIsHoliday->setChecked(c.Holiday);
    CheckBoxDayBackColorChangedByProc = true;
    CheckBoxDayBackColor->setChecked(c.Colour.has_value());
    CheckBoxDayBackColorChangedByProc = false;
    // A day without its own colour shows the window's colour, which the save recognises and stores
    // as -1 again.
    SetSwatch(c.Colour ? *c.Colour : WindowColor());
    CheckBoxIsHolidayChangedByProc = false;
    FillEvents();
}

// Keeps FListed and the list widget in step: row i shows FListed[i], and the edit and delete
// handlers rely on that index. A yearly entry belongs to no single date, so it lists no events and
// the extra area stays hidden.
void TScheduleForm::FillEvents()
{
    FListed = FEvents && !IsAllways ? FEvents->On(TempScheduleDate) : std::vector<TEventOccurrence>{};
    ListEvents->clear();
    for (const TEventOccurrence &o : FListed) {
        // Plain text whatever the event's maker wrote.
        auto *item = new QListWidgetItem(
            QString::fromStdString(PopupEventsText({o}, TempScheduleDate)).split(QStringLiteral("\r\n"))[0],
            ListEvents);
        item->setToolTip(QString::fromStdString(o.Description));
    }
    if (!FListed.empty())
        ListEvents->setCurrentRow(0);
    const bool shown = !FListed.empty();
    for (QWidget *w : {static_cast<QWidget *>(ListEvents), static_cast<QWidget *>(BtnEditEvent),
                       static_cast<QWidget *>(BtnDeleteEvent)})
        w->setVisible(shown);
    setFixedSize(290, shown ? 430 : 318);
}

// currentRow() is -1 when no row is current, as after ApplyEventEdit has cleared the list, so the
// range is checked before FListed is indexed.
void TScheduleForm::BtnEditEventClick()
{
    const int row = ListEvents->currentRow();
    if (row < 0 || row >= static_cast<int>(FListed.size()))
        return;
    if (const std::optional<TEventEdit> edit = AskEventEdit(FListed[row]))
        ApplyEventEdit(*edit);
}

void TScheduleForm::BtnDeleteEventClick()
{
    const int row = ListEvents->currentRow();
    if (row < 0 || row >= static_cast<int>(FListed.size()))
        return;
    const std::optional<bool> onlyThis = AskEventDelete(FListed[row]);
    // Tests whether there was an answer, not what it was: an empty optional means cancelled, while
    // one holding false goes on to the deletion with OnlyThisOccurrence false.
    if (!onlyThis)
        return;
    TEventEdit edit;
    edit.Occurrence = FListed[row];
    edit.Delete = true;
    edit.OnlyThisOccurrence = *onlyThis;
    ApplyEventEdit(edit);
}

// Shared end of editing and deleting. When Apply throws, the list is left as it was, so the user
// can try again.
void TScheduleForm::ApplyEventEdit(const TEventEdit &edit)
{
    if (!FEvents)
        return;
    try {
        FEvents->Apply(edit);
    } catch (const std::exception &e) {
        FShell.ShowMessage(QStringLiteral("予定を変更できませんでした: ") + QString::fromStdString(e.what()));
        return;
    }
    // The list shows the change once the days are worked out again; until
    // then the changed entry is not offered a second time.
    FListed.clear();
    ListEvents->clear();
    emit Saved();
}

// Stores text, mark and colour as one entry. Returns true only when the store took them;
// closeEvent relies on this to keep the window open after a failure. Nothing is saved during
// program start, while FormInit is filling the form, or without a store.
bool TScheduleForm::BtnSaveScheduleClick()
{
    if (FShell.IsStart() || CheckBoxIsHolidayChangedByProc || !FDays.Store())
        return false;
    TScheduleStore &store = *FDays.Store();
    const TDateTime d = TempScheduleDate;
    // checkedId() is -1 when no button is checked; that is stored as 0, no mark.
    const int mark = std::max(0, MarkButtons->checkedId());
    // -1 stands for no colour of its own. A swatch equal to the window's colour is stored that
    // way, which is how clearing the colour box removes a day's colour.
    const int colour = FSwatch == WindowColor() ? -1 : FSwatch;
    const std::string text = MemoText().toStdString();
    // Another program wrote the entry since it was opened: the store first
    // takes in what it wrote (numbers of new records included), and the
    // save keeps its lines beside the editor's instead of writing over them.
    const std::string diskText = store.DiskText(d, IsAllways);
    const bool changedOutside = diskText != FOpenedDiskText;
    if (changedOutside)
        emit OutsideChangeFound();
    try {
        int y, m, day;
        DecodeDate(d, y, m, day);
        // The yearly text shown above a dated entry is taken out before the merge; otherwise its
        // lines would be stored in the dated entry too. As a merge example, editor lines A, B and
        // file lines B, C give A, B, the mark line, C.
        std::string toSave = IsAllways ? TrimText(text) : DatedTextToSave(store, d, text);
        if (changedOutside)
            toSave = KeepBothTexts(toSave, diskText);
        if (IsAllways)
            store.SaveYearlyEntry(static_cast<std::uint16_t>(m), static_cast<std::uint16_t>(day), toSave, mark, colour);
        else
            store.SaveDayEntry(d, toSave, mark, colour);
        // Read again after writing, so that the next save from the same open editor does not take
        // this one for another program's change.
        FOpenedDiskText = store.DiskText(d, IsAllways);
    } catch (const std::exception &e) {
        ShowScheduleBox(QMessageBox::Critical, QString::fromStdString(e.what()), this);
        return false;
    }
    if (changedOutside) {
        // The memo still holds only the editor's lines, while the baseline is now the merged text.
        // Without refilling, the next save would see no outside change and write the other
        // program's lines away.
        FormInit();
        ShowScheduleBox(QMessageBox::Information,
                        QStringLiteral("開いている間に、ほかのプログラムがこの予定を変更していました。\n"
                                       "両方の内容を残して保存しました（「%1」の下がほかのプログラムの内容です）。")
                            .arg(QString::fromUtf8(kOutsideChangeMark.data(), kOutsideChangeMark.size())),
                        this);
    }
    // The saved lines may hold other times than before, so the running blink is ended and the day
    // lists are refreshed while the tick is paused. What PauseTick returned is handed back to
    // ResumeTick.
    FAlarms.IsAlarming = false;
    const bool ticking = FShell.PauseTick();
    FAlarms.StopBlink();
    FAlarms.RefreshDayLists();
    FShell.ResumeTick(ticking);
    RepaintCalendar();
    IsScheduleSaved = true;
    emit Saved();
    return true;
}

void TScheduleForm::RepaintCalendar()
{
    FMonths.RepaintWindow(ScheduleFormNo);
}

// Stores the day's holiday setting at once and apart from the entry. IsScheduleSaved is left
// alone, so text typed but not saved is still asked about on closing.
void TScheduleForm::CheckBoxIsHolidayClick(bool checked)
{
    if (FShell.IsStart() || CheckBoxIsHolidayChangedByProc)
        return;
    if (!IsAllways && FDays.Store()) {
        try {
            FDays.Store()->SavePersonalHoliday(TempScheduleDate, checked);
        } catch (const std::exception &e) {
            ShowScheduleBox(QMessageBox::Critical, QString::fromStdString(e.what()), this);
        }
    }
    RepaintCalendar();
}

// Choosing a mark saves the whole entry, including any text typed so far.
void TScheduleForm::RadioGroupMarkClick()
{
    if (CheckBoxIsHolidayChangedByProc)
        return;
    BtnSaveScheduleClick();
    BtnSaveSchedule->setFocus();
}

// Reached from the swatch and also from ticking the colour box. The swatch is set before the save
// because the save takes the colour from FSwatch.
void TScheduleForm::PanelDayBackColorClick()
{
    if (CheckBoxIsHolidayChangedByProc)
        return;
    const auto picked = PickColor ? PickColor(FLastPicked) : std::nullopt;
    if (!picked)
        return;
    FLastPicked = *picked;
    CheckBoxDayBackColorChangedByProc = true;
    CheckBoxDayBackColor->setChecked(true);
    SetSwatch(QColorToColor(*picked));
    BtnSaveScheduleClick();
    CheckBoxDayBackColorChangedByProc = false;
}

void TScheduleForm::CheckBoxDayBackColorClick(bool checked)
{
    if (CheckBoxDayBackColorChangedByProc || CheckBoxIsHolidayChangedByProc)
        return;
    if (checked) {
        PanelDayBackColorClick();
        return;
    }
    // Unticking sets the swatch to the window's colour, which the save turns into -1.
    SetSwatch(WindowColor());
    BtnSaveScheduleClick();
}

// Works on the line the caret is in and opens its first bracketed address, even when the double
// click fell on a later one.
void TScheduleForm::MemoScheduleDblClick()
{
    const QString line = MemoSchedule->textCursor().block().text();
    const auto addresses = BracketedAddresses(line.toStdString());
    if (addresses.empty())
        return;
    if (!OpenAddress(QString::fromStdString(addresses.front())))
        ShowScheduleBox(QMessageBox::Warning, QStringLiteral("指定URLへの接続に失敗しました。"), this);
}

bool TScheduleForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == MemoSchedule->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // Let the field select the word and move the caret first.
        const bool handled = QDialog::eventFilter(watched, event);
        // The filter runs before the field handles the click. A direct call would read the caret's
        // old line; the queued one runs after the event has been delivered.
        QMetaObject::invokeMethod(
            this, [this] { MemoScheduleDblClick(); }, Qt::QueuedConnection);
        return handled;
    }
    return QDialog::eventFilter(watched, event);
}

// Asks only when text is unsaved. An answer other than yes gives the text up, and a missing
// callback counts as no.
void TScheduleForm::closeEvent(QCloseEvent *event)
{
    if (!IsScheduleSaved) {
        if (AskSaveOnClose && AskSaveOnClose()) {
            // A failed save keeps the editor open, so nothing typed is lost.
            if (!BtnSaveScheduleClick()) {
                event->ignore();
                return;
            }
        } else {
            // Marks the abandoned text as settled, so a later close does not ask about it again.
            IsScheduleSaved = true;
        }
    }
    // Not QDialog's own close handling: it would come back through reject().
    event->accept();
}

// QDialog's own version hides the window without a closeEvent, so unsaved text would vanish
// without the question.
void TScheduleForm::reject()
{
    // Escape goes through the same question as the close box.
    close();
}

} // namespace veltra
