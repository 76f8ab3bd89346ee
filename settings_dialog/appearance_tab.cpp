/*
 * Builds the dialog page for the month windows' looks, where a row pairs a list of target months
 * with the control for one property. Picking in a list runs TekiyoPicked, which loads that month's
 * value into the control; changing the control runs a handler that stores the dialog's own choice
 * and then changes the months Targets names. Colours and outlines go through Form.Edit and
 * ApplyEdit, while opacity, fonts and sizes also call Form.Months(). Form.ConfigChangedByComboBox
 * keeps a loaded value from being taken for a user's change, and Quiet holds handlers back during
 * loading and start.
 */
#include "settings_dialog/appearance_tab.h"
#include "platform/plain_text.h"

#include "platform/qt_color.h"
#include "settings/qt_font_record.h"
#include "settings_dialog/color_box.h"
#include "settings_dialog/config_form.h"
#include "settings_dialog/config_rules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace veltra {
namespace {

// The placeholder shows while no row is current (index -1), the state PrepareShow gives the size
// list.
QComboBox *TekiyoList(QWidget *parent)
{
    auto *list = new QComboBox(parent);
    list->setPlaceholderText(QStringLiteral("適用月"));
    list->setFixedWidth(96);
    return list;
}

// Adding the list and the value widget to the layout makes them children of the box, whatever
// parent they were made with. The value widget takes the width that is left.
QGroupBox *Group(const char *caption, QWidget *parent, QComboBox *list, QWidget *value)
{
    auto *g = new QGroupBox(QString::fromUtf8(caption), parent);
    auto *l = new QHBoxLayout(g);
    l->setContentsMargins(6, 2, 6, 4);
    l->addWidget(list);
    l->addWidget(value, 1);
    return g;
}

// Fonts from the desktop may carry a pixel size only; the windows and the
// font files work in points.
QFont InPoints(QFont f)
{
    // pointSize() is -1 for a font set in pixels. At 96 pixels to the inch and 72 points to the
    // inch, 16 pixels become 12 points; the lower bound of 1 is there because Qt rejects a point
    // size of 0.
    if (f.pointSize() <= 0)
        f.setPointSize(std::max(1, static_cast<int>(std::lround(f.pixelSize() * 72.0 / 96.0))));
    return f;
}

// The size serves as the upper limit for typed calendar sizes, so a fixed one stands in when there
// is no primary screen.
QSize ScreenSize()
{
    QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->geometry().size() : QSize(1024, 768);
}

} // namespace

// Creates the widgets first and connects them last, so the starting values set on the way reach no
// handler. The controls of the rows start disabled; TekiyoPicked enables them once their list has
// a current row.
TAppearanceTab::TAppearanceTab(TVeltraConfigForm &form, QWidget *parent) : QWidget(parent), Form(form)
{
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->setSpacing(2);

    ComboBoxFontTekiyo = TekiyoList(this);
    auto *fontValue = new QWidget(this);
    auto *fl = new QHBoxLayout(fontValue);
    fl->setContentsMargins(0, 0, 0, 0);
    BtnCalendarFont = new QPushButton(QStringLiteral("変更"), fontValue);
    // Push buttons in a QDialog are auto-default, and Enter in a field would press one. Enter in
    // the size fields has its own meaning, connected below.
    BtnCalendarFont->setAutoDefault(false);
    BtnCalendarFont->setEnabled(false);
    LblFontName = NewPlainLabel(QString(), fontValue);
    fl->addWidget(BtnCalendarFont);
    fl->addWidget(LblFontName, 1);
    page->addWidget(Group("フォント", this, ComboBoxFontTekiyo, fontValue));

    // The list and the box are taken by reference to the member pointers, so the call fills in the
    // fields that the connections below and TekiyoLists rely on.
    auto colorGroup = [&](const char *caption, QComboBox *&list, TColorBox *&box) {
        list = TekiyoList(this);
        box = new TColorBox(this);
        box->setEnabled(false);
        page->addWidget(Group(caption, this, list, box));
    };
    colorGroup("平日の文字色", ComboBoxDayTextColorTekiyo, ColorBoxDayTextColor);
    colorGroup("休日の文字色", ComboBoxHolidayTextColorTekiyo, ColorBoxHolidayTextColor);
    colorGroup("カレンダーの背景色", ComboBoxCalendarBackColorTekiyo, ColorBoxCalendarBackColor);

    ComboBoxYearMonthBackColorTekiyo = TekiyoList(this);
    auto *header = new QWidget(this);
    auto *hl = new QVBoxLayout(header);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(1);
    CheckBoxSameMonthBackColor = new QCheckBox(QStringLiteral("カレンダーの背景色と同色にする"), header);
    ColorBoxYearMonthBackColor = new TColorBox(header);
    CheckBoxSameMonthBackColor->setEnabled(false);
    ColorBoxYearMonthBackColor->setEnabled(false);
    hl->addWidget(CheckBoxSameMonthBackColor);
    hl->addWidget(ColorBoxYearMonthBackColor);
    page->addWidget(Group("月の部分の背景色", this, ComboBoxYearMonthBackColorTekiyo, header));

    ComboBoxAlphaBlendTekiyo = TekiyoList(this);
    auto *alpha = new QWidget(this);
    auto *al = new QHBoxLayout(alpha);
    al->setContentsMargins(0, 0, 0, 0);
    TrackBarAlphaBlend = new QSlider(Qt::Horizontal, alpha);
    // The same limits ReadVeltraSettings keeps for the opacity, so a stored value fits on the bar
    // uncut.
    TrackBarAlphaBlend->setRange(0, 255);
    TrackBarAlphaBlend->setSingleStep(10);
    TrackBarAlphaBlend->setPageStep(10);
    TrackBarAlphaBlend->setTickPosition(QSlider::NoTicks);
    TrackBarAlphaBlend->setEnabled(false);
    // The bar runs from the most see-through at the left to the most opaque,
    // the labels tell how much of the desktop shows.
    al->addWidget(NewPlainLabel(QStringLiteral("大"), alpha));
    al->addWidget(TrackBarAlphaBlend, 1);
    al->addWidget(NewPlainLabel(QStringLiteral("小"), alpha));
    page->addWidget(Group("背景色の透明度", this, ComboBoxAlphaBlendTekiyo, alpha));

    ComboBoxTextOutlineTekiyo = TekiyoList(this);
    CheckBoxTextOutline = new QCheckBox(QStringLiteral("文字に縁取りを付けて背景の上でも読みやすくする"), this);
    CheckBoxTextOutline->setEnabled(false);
    page->addWidget(Group("文字の縁取り", this, ComboBoxTextOutlineTekiyo, CheckBoxTextOutline));

    CheckBoxSameSize = new QCheckBox(QStringLiteral("カレンダーはすべて同サイズにする"), this);
    CheckBoxSameSize->setChecked(true);
    page->addWidget(CheckBoxSameSize);

    ComboBoxCalendarSizeTekiyo = TekiyoList(this);
    auto *size = new QWidget(this);
    auto *sl = new QHBoxLayout(size);
    sl->setContentsMargins(0, 0, 0, 0);
    auto field = [size] {
        auto *e = new QLineEdit(QStringLiteral("0"), size);
        // The pattern accepts an empty text too, so Enter still emits returnPressed and the check
        // is left to BtnChangeCalendarSizeClick.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        e->setMaxLength(5);
        e->setFixedWidth(40);
        e->setEnabled(false);
        return e;
    };
    LECalendarWidth = field();
    LECalendarHeight = field();
    BtnChangeCalendarSize = new QPushButton(QStringLiteral("変更"), size);
    BtnChangeCalendarSize->setAutoDefault(false);
    sl->addWidget(NewPlainLabel(QStringLiteral("横:"), size));
    sl->addWidget(LECalendarWidth);
    sl->addWidget(NewPlainLabel(QStringLiteral("縦:"), size));
    sl->addWidget(LECalendarHeight);
    sl->addWidget(BtnChangeCalendarSize);
    page->addWidget(Group("カレンダーサイズ(単位:ピクセル)", this, ComboBoxCalendarSizeTekiyo, size));
    page->addStretch();

    // A replaceable function: it returns false on cancel and leaves the font alone then. The
    // colour parameter is unnamed because Qt's font dialog offers no colour, so the caller's
    // colour comes back as it was.
    ChooseFont = [this](QFont &font, QColor &) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, font, this);
        if (ok)
            font = chosen;
        return ok;
    };

    // activated comes only from the user's pick, never from setCurrentIndex, and it also comes
    // when the current row is picked again. Code that sets a row must call TekiyoPicked itself.
    for (QComboBox *list : TekiyoLists())
        connect(list, &QComboBox::activated, this, [this, list] { TekiyoPicked(list); });
    connect(BtnCalendarFont, &QPushButton::clicked, this, [this] { BtnCalendarFontClick(); });
    ColorBoxDayTextColor->OnUserChange = [this](TColor c) { DayTextColorChanged(c); };
    ColorBoxHolidayTextColor->OnUserChange = [this](TColor c) { HolidayTextColorChanged(c); };
    ColorBoxCalendarBackColor->OnUserChange = [this](TColor c) { BackColorChanged(c); };
    ColorBoxYearMonthBackColor->OnUserChange = [this](TColor c) { PanelColorChanged(c); };
    // Unlike clicked on the check boxes, valueChanged also fires when code calls setValue. Such
    // calls need a signal blocker or the ConfigChangedByComboBox flag around them.
    connect(TrackBarAlphaBlend, &QSlider::valueChanged, this, [this](int v) { AlphaChanged(v); });
    connect(CheckBoxSameMonthBackColor, &QCheckBox::clicked, this,
            [this](bool checked) { SameMonthBackColorClick(checked); });
    connect(CheckBoxTextOutline, &QCheckBox::clicked, this, [this](bool checked) { TextOutlineClick(checked); });
    connect(CheckBoxSameSize, &QCheckBox::clicked, this, [this](bool checked) { Form.SetSameSize(checked); });
    connect(BtnChangeCalendarSize, &QPushButton::clicked, this, [this] { BtnChangeCalendarSizeClick(); });
    connect(LECalendarWidth, &QLineEdit::returnPressed, this, [this] { BtnChangeCalendarSizeClick(); });
    connect(LECalendarHeight, &QLineEdit::returnPressed, this, [this] { BtnChangeCalendarSizeClick(); });
}

// The one place that names the lists for connecting, filling and loading. A new row missing here
// would stay empty and react to nothing.
std::vector<QComboBox *> TAppearanceTab::TekiyoLists() const
{
    return {ComboBoxFontTekiyo,
            ComboBoxDayTextColorTekiyo,
            ComboBoxHolidayTextColorTekiyo,
            ComboBoxCalendarBackColorTekiyo,
            ComboBoxYearMonthBackColorTekiyo,
            ComboBoxAlphaBlendTekiyo,
            ComboBoxCalendarSizeTekiyo,
            ComboBoxTextOutlineTekiyo};
}

// True while values are being put into the controls or the program is starting; handlers then must
// not store what they see.
bool TAppearanceTab::Quiet() const
{
    return Form.UiLoading || Form.Shell().IsStart();
}

// Row 0 means all months and row k means window k. With three calendars of which window 2 does not
// exist, row 0 gives 1 and 3, and row 2 gives nothing; no current row gives nothing either.
std::vector<int> TAppearanceTab::Targets(const QComboBox *list) const
{
    const int k = list->currentIndex();
    std::vector<int> out;
    if (k == 0) {
        for (int n = 1; n <= Form.CalendarCount(); ++n)
            if (Form.Months().Exists(n))
                out.push_back(n);
    } else if (k >= 1 && k <= Form.CalendarCount() && Form.Months().Exists(k)) {
        out.push_back(k);
    }
    return out;
}

// The window whose values a row displays. No row and row 0 both use window 1, and a row past the
// count uses the last window: row 5 of three calendars gives 3. The result may still not exist, so
// callers test Exists.
int TAppearanceTab::ShownWindow(const QComboBox *list) const
{
    const int k = list->currentIndex();
    return k <= 0 ? 1 : std::min(k, Form.CalendarCount());
}

// Rebuilds the rows after the count or the first month changes, which drops earlier picks. A
// single calendar starts on row 1, its own, and several start on row 0. The signals are blocked
// while rows change, so the controls are loaded in one pass at the end.
void TAppearanceTab::FillTekiyoComboBoxes(int firstYear, int firstMonth)
{
    const auto items = TekiyoItems(firstYear, firstMonth, Form.CalendarCount());
    for (QComboBox *list : TekiyoLists()) {
        const QSignalBlocker quiet(list);
        list->clear();
        for (const std::string &item : items)
            list->addItem(QString::fromStdString(item));
        list->setCurrentIndex(Form.CalendarCount() == 1 ? 1 : 0);
    }
    LoadTekiyoValues();
}

// Calls TekiyoPicked directly because rows set by code emit no activated. The size list is left
// out, so its fields are not filled until the user picks a row or ShowSameSize runs.
void TAppearanceTab::LoadTekiyoValues()
{
    // Until a month is picked, a row applies to all months; it shows and
    // takes values, rather than sitting greyed until someone finds the list.
    for (QComboBox *list : TekiyoLists())
        if (list != ComboBoxCalendarSizeTekiyo && list->currentIndex() >= 0)
            TekiyoPicked(list);
}

// The size row goes back to its placeholder with the fields disabled, so a size can be typed only
// after a pick or after ShowSameSize chooses row 0.
void TAppearanceTab::PrepareShow()
{
    LoadTekiyoValues();
    const QSignalBlocker quiet(ComboBoxCalendarSizeTekiyo);
    ComboBoxCalendarSizeTekiyo->setCurrentIndex(-1);
    LECalendarWidth->setEnabled(false);
    LECalendarHeight->setEnabled(false);
}

void TAppearanceTab::LoadFromFields()
{
    const TLooks &looks = Form.Edit.Looks;
    ColorBoxDayTextColor->SetSelected(looks.DayTextColor);
    ColorBoxHolidayTextColor->SetSelected(looks.HolidayTextColor);
    ColorBoxCalendarBackColor->SetSelected(looks.BackColor);
    ColorBoxYearMonthBackColor->SetSelected(looks.PanelColor);
    {
        // Without the blocker, valueChanged would run AlphaChanged, which could set this value as
        // the opacity of the target months.
        const QSignalBlocker quiet(TrackBarAlphaBlend);
        TrackBarAlphaBlend->setValue(looks.AlphaBlend);
    }
    CheckBoxSameSize->setChecked(looks.SameSize);
    LblFontName->setText(Form.FontName());
    LblFontName->setFont(QFont(Form.FontName()));
}

// Reads the store, not Form.Edit, so it gives the looks last applied. `n` is the window number and
// is used as the index without a shift. The reference points into the live value and changes with
// the next apply.
const TMonthLooks &TAppearanceTab::MonthLooks(int n) const
{
    return Form.Store().Current().Looks.Month[n];
}

// Changes the months in Form.Edit first and applies once after the loop, so listeners do not see
// some of the target months changed and others not. With no targets the apply still runs.
void TAppearanceTab::ApplyToMonths(const QComboBox *list, const std::function<void(TMonthLooks &)> &change)
{
    for (int n : Targets(list))
        change(Form.Edit.Looks.Month[n]);
    Form.ApplyEdit(kLooksPart);
}

// The sample combines two fonts of the window: the face from Grid, bold, italic and colour from
// Panel, on the month's panel colour. The size is not taken over, so a large calendar font does
// not stretch the row.
void TAppearanceTab::ShowFontName(int calNo)
{
    if (!Form.Months().Exists(calNo))
        return;
    const TMonthFonts fonts = Form.Months().Fonts(calNo);
    const QString face = QString::fromStdString(fonts.Grid.Name);
    QFont shown(face);
    shown.setBold(fonts.Panel.Style & fsBold);
    shown.setItalic(fonts.Panel.Style & fsItalic);
    LblFontName->setText(face);
    LblFontName->setFont(shown);
    LblFontName->setAutoFillBackground(true);
    LblFontName->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; }")
            .arg(ColorToQColor(fonts.Panel.Color).name(), ColorToQColor(MonthLooks(calNo).Panel).name()));
}

// Loads the picked month's value into the row's control and enables it; without a current row the
// control is disabled. Row 0 shows window 1's value to stand for all months. A row whose window
// does not exist changes nothing.
void TAppearanceTab::TekiyoPicked(QComboBox *list)
{
    if (Form.Shell().IsStart())
        return;
    const bool chosen = list->currentIndex() >= 0;
    const int k = ShownWindow(list);
    const bool exists = Form.Months().Exists(k);
    if (chosen && !exists)
        return;
    // A copy, so the values stay the same while the controls and Form.Edit are changed below.
    const TMonthLooks f = exists ? MonthLooks(k) : TMonthLooks{};
    // From here to the reset there must be no return: a flag left on would make the colour and
    // opacity handlers ignore the user. While it is on, setValue below still runs AlphaChanged,
    // which returns at once.
    Form.ConfigChangedByComboBox = true;
    if (list == ComboBoxFontTekiyo) {
        BtnCalendarFont->setEnabled(chosen);
        if (chosen)
            ShowFontName(k);
    } else if (list == ComboBoxDayTextColorTekiyo) {
        ColorBoxDayTextColor->setEnabled(chosen);
        if (chosen) {
            Form.Edit.Looks.DayTextColor = f.DayText;
            ColorBoxDayTextColor->SetSelected(f.DayText);
        }
    } else if (list == ComboBoxHolidayTextColorTekiyo) {
        ColorBoxHolidayTextColor->setEnabled(chosen);
        if (chosen) {
            Form.Edit.Looks.HolidayTextColor = f.HolidayText;
            ColorBoxHolidayTextColor->SetSelected(f.HolidayText);
        }
    } else if (list == ComboBoxCalendarBackColorTekiyo) {
        ColorBoxCalendarBackColor->setEnabled(chosen);
        if (chosen)
            ColorBoxCalendarBackColor->SetSelected(f.Back);
    } else if (list == ComboBoxYearMonthBackColorTekiyo) {
        CheckBoxSameMonthBackColor->setEnabled(chosen);
        // The colour box stays disabled while the panel follows the background.
        ColorBoxYearMonthBackColor->setEnabled(chosen && !CheckBoxSameMonthBackColor->isChecked());
        if (chosen)
            ColorBoxYearMonthBackColor->SetSelected(f.Panel);
    } else if (list == ComboBoxAlphaBlendTekiyo) {
        TrackBarAlphaBlend->setEnabled(chosen);
        if (chosen) {
            // The opacity is asked of the window itself, not of the stored looks. The next line
            // reads it back from the bar, so the dialog keeps a value within 0 to 255.
            TrackBarAlphaBlend->setValue(Form.Months().OpacityOf(k).Alpha);
            Form.Edit.Looks.AlphaBlend = TrackBarAlphaBlend->value();
        }
    } else if (list == ComboBoxTextOutlineTekiyo) {
        CheckBoxTextOutline->setEnabled(chosen);
        if (chosen)
            CheckBoxTextOutline->setChecked(f.TextOutline);
    } else if (list == ComboBoxCalendarSizeTekiyo) {
        LECalendarWidth->setEnabled(chosen);
        LECalendarHeight->setEnabled(chosen);
        // Row 0 has one size to show only while all months share it. Otherwise the fields keep
        // their text.
        if (chosen && (list->currentIndex() >= 1 || Form.SameSize())) {
            LECalendarWidth->setText(QString::number(Form.Months().Width(k)));
            LECalendarHeight->setText(QString::number(Form.Months().Height(k)));
        }
    }
    Form.ConfigChangedByComboBox = false;
    // The colour a list shows is the one a new month takes.
    Form.ApplyEdit(kLooksPart);
}

// Stores the colour twice: as the dialog's own choice, which months without their own key take,
// then in the target months. With row 2 picked, DayTextColor and Month[2].DayText become `c`, and
// the other months keep theirs. The three handlers below work the same way.
void TAppearanceTab::DayTextColorChanged(TColor c)
{
    if (Quiet() || Form.ConfigChangedByComboBox)
        return;
    Form.Edit.Looks.DayTextColor = c;
    Form.ApplyEdit(kLooksPart);
    ApplyToMonths(ComboBoxDayTextColorTekiyo, [c](TMonthLooks &m) { m.DayText = c; });
}

void TAppearanceTab::HolidayTextColorChanged(TColor c)
{
    if (Quiet() || Form.ConfigChangedByComboBox)
        return;
    Form.Edit.Looks.HolidayTextColor = c;
    Form.ApplyEdit(kLooksPart);
    ApplyToMonths(ComboBoxHolidayTextColorTekiyo, [c](TMonthLooks &m) { m.HolidayText = c; });
}

void TAppearanceTab::BackColorChanged(TColor c)
{
    if (Quiet() || Form.ConfigChangedByComboBox)
        return;
    Form.Edit.Looks.BackColor = c;
    Form.ApplyEdit(kLooksPart);
    ApplyToMonths(ComboBoxCalendarBackColorTekiyo, [c](TMonthLooks &m) { m.Back = c; });
}

void TAppearanceTab::PanelColorChanged(TColor c)
{
    if (Quiet() || Form.ConfigChangedByComboBox)
        return;
    Form.Edit.Looks.PanelColor = c;
    Form.ApplyEdit(kLooksPart);
    ApplyToMonths(ComboBoxYearMonthBackColorTekiyo, [c](TMonthLooks &m) { m.Panel = c; });
}

// Runs for every step while the bar is dragged. The dialog's value goes through Form.Edit, but the
// months get theirs through SetOpacity, not through ApplyToMonths as the colours do.
void TAppearanceTab::AlphaChanged(int value)
{
    if (Quiet() || Form.ConfigChangedByComboBox)
        return;
    Form.Edit.Looks.AlphaBlend = value;
    Form.ApplyEdit(kLooksPart);
    for (int n : Targets(ComboBoxAlphaBlendTekiyo))
        Form.Months().SetOpacity(n, value);
}

void TAppearanceTab::SameMonthBackColorClick(bool checked)
{
    if (Quiet() || Form.ConfigChangedByComboBox)
        return;
    if (checked && ComboBoxYearMonthBackColorTekiyo->currentIndex() >= 0) {
        // Each month takes its own background, so with row 0 months of different backgrounds end
        // with different panels.
        ApplyToMonths(ComboBoxYearMonthBackColorTekiyo, [](TMonthLooks &m) { m.Panel = m.Back; });
        const int k = ShownWindow(ComboBoxYearMonthBackColorTekiyo);
        if (Form.Months().Exists(k)) {
            // Read after ApplyToMonths has applied the change, because MonthLooks looks in the
            // store; earlier it would give the old panel colour. The dialog's own choice then
            // follows the month shown.
            const TColor panel = MonthLooks(k).Panel;
            ColorBoxYearMonthBackColor->SetSelected(panel);
            Form.Edit.Looks.PanelColor = panel;
            Form.ApplyEdit(kLooksPart);
        }
    }
    // Unticking only makes the box usable again; the panels keep the colour they had.
    ColorBoxYearMonthBackColor->setEnabled(!checked);
}

// Needs no test of ConfigChangedByComboBox: TekiyoPicked uses setChecked, which does not emit
// clicked.
void TAppearanceTab::TextOutlineClick(bool checked)
{
    if (Quiet())
        return;
    ApplyToMonths(ComboBoxTextOutlineTekiyo, [checked](TMonthLooks &m) { m.TextOutline = checked; });
}

// Starts the font dialog from one window's font, window 1 for row 0, and gives the result to the
// row's existing windows. A cancel leaves everything as it was.
void TAppearanceTab::BtnCalendarFontClick()
{
    if (ComboBoxFontTekiyo->currentIndex() < 0) {
        Form.Message(QStringLiteral("適用月を選択してください。"));
        return;
    }
    const int k = ShownWindow(ComboBoxFontTekiyo);
    if (!Form.Months().Exists(k))
        return;
    const TMonthFonts fonts = Form.Months().Fonts(k);
    QFont font = FontFromRecord(fonts.Grid);
    QColor color = ColorToQColor(fonts.Panel.Color);
    if (!ChooseFont || !ChooseFont(font, color))
        return;
    // The font must be applied before the loop, since ApplyCalendarFont is given only a window
    // number. InPoints comes before the record is made because a font set in pixels has no point
    // size to keep.
    Form.Edit.Looks.CalendarFont = RecordFromFont(InPoints(font), color);
    Form.ApplyEdit(kLooksPart);
    for (int n : Targets(ComboBoxFontTekiyo))
        Form.Months().ApplyCalendarFont(n);
    ShowFontName(k);
}

// Only shows the state and does not store it. Same size selects row 0 and enables the fields;
// separate sizes clear the row and disable them until a month is picked.
void TAppearanceTab::ShowSameSize(bool sameSize)
{
    {
        const QSignalBlocker quiet(CheckBoxSameSize);
        CheckBoxSameSize->setChecked(sameSize);
    }
    {
        const QSignalBlocker quiet(ComboBoxCalendarSizeTekiyo);
        ComboBoxCalendarSizeTekiyo->setCurrentIndex(sameSize ? 0 : -1);
    }
    const bool chosen = ComboBoxCalendarSizeTekiyo->currentIndex() >= 0;
    LECalendarWidth->setEnabled(chosen);
    LECalendarHeight->setEnabled(chosen);
    // Window 1 stands for the common size. With a single calendar the fields keep their text.
    if (!sameSize || Form.CalendarCount() <= 1 || !Form.Months().Exists(1))
        return;
    LECalendarWidth->setText(QString::number(Form.Months().Width(1)));
    LECalendarHeight->setText(QString::number(Form.Months().Height(1)));
}

void TAppearanceTab::BtnChangeCalendarSizeClick()
{
    const int k = ComboBoxCalendarSizeTekiyo->currentIndex();
    if (k < 0 || Form.Shell().IsStart())
        return;
    const QSize screen = ScreenSize();
    // With a common size any row resizes window 1: row 3 gives target 1. With separate sizes row 3
    // gives window 3, or the last window when there are fewer.
    const bool all = k == 0 || Form.SameSize();
    const int target = all ? 1 : std::min(k, Form.CalendarCount());
    if (!Form.Months().Exists(target))
        return;
    QSize size(Form.Months().Width(target), Form.Months().Height(target));
    const TSizeField w = CheckCalendarSize(LECalendarWidth->text().toStdString(), screen.width());
    if (!w.Valid) {
        Form.Message(QStringLiteral("横サイズが不正です。"));
        return;
    }
    // The field is rewritten so that it shows the size really used, not the one typed.
    if (w.Corrected)
        LECalendarWidth->setText(QString::number(w.Value));
    size.setWidth(w.Value);
    Form.Months().SetSize(target, size.width(), size.height());
    const TSizeField h = CheckCalendarSize(LECalendarHeight->text().toStdString(), screen.height());
    if (!h.Valid) {
        Form.Message(QStringLiteral("縦サイズが不正です。"));
        return;
    }
    if (h.Corrected)
        LECalendarHeight->setText(QString::number(h.Value));
    // The size is read again after the width was set, so the height is combined with the width the
    // window now reports.
    size = QSize(Form.Months().Width(target), Form.Months().Height(target));
    size.setHeight(h.Value);
    Form.Months().SetSize(target, size.width(), size.height());
    // Comes after both sides are set, so the fitting starts from the final size of the target.
    Form.Months().FitSizes(target, all);
    // A size given to all months makes them equal, so the option is switched on to match. With a
    // row of 1 or more, `all` is true only if the option is already on.
    if (all && k == 0 && !Form.SameSize())
        Form.SetSameSize(true);
}

} // namespace veltra
