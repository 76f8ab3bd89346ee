/*
 * Builds the dialog page for the months shown, the notations, the first weekday and the holidays,
 * and ties its widgets to the form's Edit copy. Edits of the notation, the weekdays and the
 * holidays go into Edit and on to the store at once, while the months fields only mark themselves
 * changed and wait for the OK button. LoadFromFields carries values the other way, from the form
 * into the widgets. The handlers that edit settings first ask Quiet(), so that loading and
 * start-up are not taken for edits by the user.
 */
#include "settings_dialog/months_tab.h"
#include "platform/plain_text.h"

#include "rules/notation.h"
#include "settings_dialog/config_form.h"
#include "settings_dialog/config_rules.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace veltra {
namespace {

// The index counts, not the text: it becomes the radio button id stored as StartOfWeek (0 is "日",
// 6 is "土") and the position in the weekday holiday arrays.
const char *const kWeekdays[] = {"日", "月", "火", "水", "木", "金", "土"};
const char *const kWeeks[] = {"第一", "第二", "第三", "第四", "第五"};

QLineEdit *NumberField(int digits, int width, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    // Digits only while typing; pasted or set text is still checked where it
    // is used.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    e->setMaxLength(digits);
    e->setFixedWidth(width);
    return e;
}

QListWidget *CheckList(const std::vector<const char *> &items, QWidget *parent)
{
    auto *list = new QListWidget(parent);
    for (const char *text : items) {
        // Constructing the item with the list as parent also appends it, so the row number equals
        // the index in `items`.
        auto *item = new QListWidgetItem(QString::fromUtf8(text), list);
        // Without ItemIsSelectable a row can be ticked but not highlighted.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // The height follows the number of rows: seven weekdays give 7 * 17 + 6 = 125 pixels, five
    // weeks give 91.
    list->setFixedHeight(static_cast<int>(items.size()) * 17 + 6);
    // Fusion outlines an unticked box a shade darker than the window colour:
    // on the dark theme that was dark on dark. A light window colour gives
    // the outline about 4:1 against the list.
    QPalette pal = list->palette();
    pal.setColor(QPalette::Window, QColor(0xb0, 0xb3, 0xb8));
    list->setPalette(pal);
    return list;
}

template <std::size_t N> void LoadChecks(QListWidget *list, const std::array<bool, N> &values)
{
    // Each setCheckState would emit itemChanged, and HolidayListChanged reads all three lists back
    // into Edit. Without the blocker a half-loaded list could overwrite the very values being
    // loaded, whenever Quiet() is false.
    const QSignalBlocker quiet(list);
    for (std::size_t i = 0; i < N && static_cast<int>(i) < list->count(); ++i)
        list->item(static_cast<int>(i))->setCheckState(values[i] ? Qt::Checked : Qt::Unchecked);
}

template <std::size_t N> void ReadChecks(const QListWidget *list, std::array<bool, N> &values)
{
    // Bounded by both the array and the list, so a list with fewer rows leaves the remaining
    // values as they were.
    for (std::size_t i = 0; i < N && static_cast<int>(i) < list->count(); ++i)
        values[i] = list->item(static_cast<int>(i))->checkState() == Qt::Checked;
}

} // namespace

// Creates the widgets without values; LoadFromFields must run before the page shows the settings.
// The signals are connected last, so filling the combo box and the lists here triggers no handler.
TMonthsTab::TMonthsTab(TVeltraConfigForm &form, QWidget *parent) : QWidget(parent), Form(form)
{
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);

    auto *months = new QGroupBox(QStringLiteral("表示する月"), this);
    auto *mg = new QGridLayout(months);
    RadioGroupShowMonth = new QButtonGroup(this);
    auto *current = new QRadioButton(QStringLiteral("今月"), months);
    auto *chosen = new QRadioButton(months);
    // The button ids are the stored values themselves: the click handler writes the id into
    // ShowMonth, and LoadFromFields finds the button by it.
    RadioGroupShowMonth->addButton(current, 0);
    RadioGroupShowMonth->addButton(chosen, 1);
    LECalendarYear = NumberField(4, 44, months);
    LECalendarMonth = NumberField(2, 28, months);
    LECalendarMonths = NumberField(2, 28, months);
    BtnOK = new QPushButton(QStringLiteral("OK"), months);
    // In a QDialog a push button is auto-default, and Enter in another field could then press it.
    // The count field has its own returnPressed connection instead.
    BtnOK->setAutoDefault(false);
    mg->addWidget(current, 0, 0, 1, 4);
    auto *ym = new QHBoxLayout;
    ym->addWidget(chosen);
    ym->addWidget(LECalendarYear);
    ym->addWidget(NewPlainLabel(QStringLiteral("年"), months));
    ym->addWidget(LECalendarMonth);
    ym->addWidget(NewPlainLabel(QStringLiteral("月"), months));
    ym->addStretch();
    mg->addLayout(ym, 1, 0, 1, 4);
    auto *count = new QHBoxLayout;
    count->addWidget(NewPlainLabel(QStringLiteral("から"), months));
    count->addWidget(LECalendarMonths);
    count->addWidget(NewPlainLabel(QStringLiteral("ヶ月"), months));
    count->addWidget(NewPlainLabel(QStringLiteral("(1～12)"), months));
    count->addStretch();
    count->addWidget(BtnOK);
    mg->addLayout(count, 2, 0, 1, 4);
    page->addWidget(months);

    auto *notation = new QGroupBox(QStringLiteral("月の表記"), this);
    auto *nl = new QVBoxLayout(notation);
    ComboBoxMonthMode = new QComboBox(notation);
    // Seven empty entries reserve the indexes 0 to 6; UpdateMonthModeItems only replaces texts and
    // adds no rows.
    for (int i = 0; i < 7; ++i)
        ComboBoxMonthMode->addItem(QString());
    nl->addWidget(ComboBoxMonthMode);
    page->addWidget(notation);

    auto *weekday = new QGroupBox(QStringLiteral("曜日の表記"), this);
    auto *wl = new QHBoxLayout(weekday);
    RadioGroupWeekDayMode = new QButtonGroup(this);
    auto *jp = new QRadioButton(QStringLiteral("\"日\""), weekday);
    auto *en = new QRadioButton(QStringLiteral("\"Sun\""), weekday);
    RadioGroupWeekDayMode->addButton(jp, 0);
    RadioGroupWeekDayMode->addButton(en, 1);
    wl->addWidget(jp);
    wl->addWidget(en);
    wl->addStretch();
    page->addWidget(weekday);

    auto *first = new QGroupBox(QStringLiteral("週の最初の曜日"), this);
    auto *fl = new QHBoxLayout(first);
    fl->setSpacing(0);
    RadioGroupFirstDayOfWeek = new QButtonGroup(this);
    for (int i = 0; i < 7; ++i) {
        auto *b = new QRadioButton(QString::fromUtf8(kWeekdays[i]), first);
        RadioGroupFirstDayOfWeek->addButton(b, i);
        fl->addWidget(b);
    }
    page->addWidget(first);

    auto *holidays = new QHBoxLayout;
    auto *all = new QGroupBox(QStringLiteral("休日の曜日(すべて)"), this);
    auto *al = new QVBoxLayout(all);
    CheckListBoxHolidayAll = CheckList({kWeekdays, kWeekdays + 7}, all);
    al->addWidget(CheckListBoxHolidayAll);
    auto *part = new QGroupBox(QStringLiteral("休日の曜日(一部)"), this);
    auto *pl = new QHBoxLayout(part);
    CheckListBoxHolidayNumberOf = CheckList({kWeeks, kWeeks + 5}, part);
    CheckListBoxHolidayPartOf = CheckList({kWeekdays, kWeekdays + 7}, part);
    pl->addWidget(CheckListBoxHolidayNumberOf, 0, Qt::AlignTop);
    pl->addWidget(CheckListBoxHolidayPartOf, 0, Qt::AlignTop);
    holidays->addWidget(all);
    holidays->addWidget(part);
    page->addLayout(holidays);
    page->addStretch();

    // idClicked comes from a click and not from setChecked, so loading the radio buttons does not
    // end up here.
    connect(RadioGroupShowMonth, &QButtonGroup::idClicked, this, [this](int id) {
        if (Quiet())
            return;
        Form.Edit.Months.ShowMonth = id;
        MonthsFieldEdited(true);
    });
    // Unlike textEdited, textChanged also fires on setText, which is why LoadFromFields blocks
    // this field while filling it.
    connect(LECalendarYear, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (Quiet())
            return;
        Form.Edit.Months.YearField = t.toStdString();
        MonthsFieldEdited(true);
    });
    connect(LECalendarMonth, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (Quiet())
            return;
        Form.Edit.Months.MonthField = t.toStdString();
        MonthsFieldEdited(true);
    });
    connect(LECalendarMonths, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (Quiet())
            return;
        // The count is kept as raw text on the form, outside Edit, and is not judged while typing.
        // An empty field in the middle of an edit is therefore no error yet.
        Form.CalendarMonthsText = t;
        MonthsFieldEdited(false);
    });
    // Going through click() keeps Enter under the same start-up check as the button.
    connect(LECalendarMonths, &QLineEdit::returnPressed, this, [this] { BtnOK->click(); });
    connect(BtnOK, &QPushButton::clicked, this, [this] {
        if (!Form.Shell().IsStart())
            Form.BtnOKClick();
    });
    connect(ComboBoxMonthMode, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A combo box reports -1 when it has no current item; that must not be stored as a mode.
        if (Quiet() || index < 0)
            return;
        Form.Edit.MonthMode = index;
        // MonthMode lies beside Week in Edit, not inside it, yet it is applied with the same part.
        Form.ApplyEdit(kWeekPart);
    });
    connect(RadioGroupWeekDayMode, &QButtonGroup::idClicked, this, [this](int id) {
        if (Quiet())
            return;
        Form.Edit.Week.WeekDayMode = id;
        Form.ApplyEdit(kWeekPart);
    });
    connect(RadioGroupFirstDayOfWeek, &QButtonGroup::idClicked, this, [this](int id) {
        if (Quiet())
            return;
        Form.Edit.Week.StartOfWeek = id;
        Form.ApplyEdit(kWeekPart);
    });
    for (QListWidget *list : {CheckListBoxHolidayAll, CheckListBoxHolidayNumberOf, CheckListBoxHolidayPartOf})
        connect(list, &QListWidget::itemChanged, this, [this] { HolidayListChanged(); });
}

bool TMonthsTab::Quiet() const
{
    // Two separate phases count as quiet: UiLoading while stored values are put into the widgets,
    // and IsStart while the program is still starting.
    return Form.UiLoading || Form.Shell().IsStart();
}

void TMonthsTab::MonthsFieldEdited(bool renewExamples)
{
    // Only a mark is set here. Nothing reaches the store from the months fields until OK is
    // pressed or the form deals with the dropped edits.
    Form.CalendarMonthsConfigChanged = true;
    if (renewExamples)
        UpdateMonthModeItems();
}

void TMonthsTab::HolidayListChanged()
{
    if (Quiet())
        return;
    TWeekSettings &week = Form.Edit.Week;
    // All three lists are read whichever one changed, since the shared handler is not told the
    // sender. Edit.Week thus always matches the ticks on screen when it is applied.
    ReadChecks(CheckListBoxHolidayAll, week.HolidayAll);
    ReadChecks(CheckListBoxHolidayNumberOf, week.HolidayNumberOf);
    ReadChecks(CheckListBoxHolidayPartOf, week.HolidayPartOf);
    Form.ApplyEdit(kWeekPart);
}

void TMonthsTab::LoadFromFields()
{
    // These four would emit on a programmatic change. The check lists are blocked inside
    // LoadChecks, and the radio groups need no blocker because they are connected through
    // idClicked.
    const QSignalBlocker b1(LECalendarYear), b2(LECalendarMonth), b3(LECalendarMonths), b4(ComboBoxMonthMode);
    const TVeltraSettings &s = Form.Edit;
    // button() returns null for an id without a button, so an unknown stored value leaves the
    // selection as it is.
    if (QAbstractButton *b = RadioGroupShowMonth->button(s.Months.ShowMonth))
        b->setChecked(true);
    LECalendarYear->setText(QString::fromStdString(s.Months.YearField));
    LECalendarMonth->setText(QString::fromStdString(s.Months.MonthField));
    LECalendarMonths->setText(Form.CalendarMonthsText);
    // A stored mode outside the list still selects an entry: 9 shows the last one and -1 the
    // first. Edit keeps its own value.
    ComboBoxMonthMode->setCurrentIndex(std::clamp(s.MonthMode, 0, 6));
    if (QAbstractButton *b = RadioGroupWeekDayMode->button(s.Week.WeekDayMode))
        b->setChecked(true);
    if (QAbstractButton *b = RadioGroupFirstDayOfWeek->button(s.Week.StartOfWeek))
        b->setChecked(true);
    LoadChecks(CheckListBoxHolidayAll, s.Week.HolidayAll);
    LoadChecks(CheckListBoxHolidayNumberOf, s.Week.HolidayNumberOf);
    LoadChecks(CheckListBoxHolidayPartOf, s.Week.HolidayPartOf);
    UpdateMonthModeItems();
}

void TMonthsTab::UpdateMonthModeItems()
{
    // The examples are made from today's date, not from the year and month typed above.
    const TDateTime today = Form.Today();
    const auto items = MonthModeItems(YearOf(today), MonthOf(today), EraYearText(today));
    const QSignalBlocker quiet(ComboBoxMonthMode);
    // Changing texts in place keeps the current index, so the chosen notation survives the
    // renewal.
    for (int i = 0; i < static_cast<int>(items.size()) && i < ComboBoxMonthMode->count(); ++i)
        ComboBoxMonthMode->setItemText(i, QString::fromStdString(items[i]));
}

} // namespace veltra
