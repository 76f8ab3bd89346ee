/*
 * Builds the tab page on which a person changes how the calendar windows look. A row pairs a month
 * list with a value control: picking a month loads that window's value into the control through
 * TekiyoPicked, and changing the control writes to the shared form F and then, through F.Host(),
 * to the windows Targets names. The change handlers do nothing while the form loads or the program
 * starts, so showing a value is not taken for an edit. Size works differently: it is typed, and
 * applied only by its button or Enter.
 */
#include "settings_dialog/appearance_tab.h"
#include "platform/plain_text.h"

#include "platform/qt_color.h"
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

// The month list of one row. Index -1 shows the placeholder and means no month is chosen, 0 stands
// for all months and n for window n; Targets and ShownWindow depend on this.
QComboBox *TekiyoList(QWidget *parent)
{
    auto *list = new QComboBox(parent);
    list->setPlaceholderText(QStringLiteral("適用月"));
    list->setFixedWidth(96);
    return list;
}

// Adding the list and the value to the group's layout makes the group their parent, so they are
// shown and destroyed with it whatever parent they were made with.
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
    // A font set in pixels reports a point size of -1. At 96 pixels per inch, 16 pixels become 16
    // * 72 / 96 = 12 points; the lower bound of 1 keeps zero or less from setPointSize, which Qt
    // refuses.
    if (f.pointSize() <= 0)
        f.setPointSize(std::max(1, static_cast<int>(std::lround(f.pixelSize() * 72.0 / 96.0))));
    return f;
}

QSize ScreenSize()
{
    QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->geometry().size() : QSize(1024, 768);
}

} // namespace

// Apart from the size button and the same-size box, the value controls start disabled until
// TekiyoPicked enables them. All widgets are built before any signal is connected, so the values
// set here reach no handler.
TAppearanceTab::TAppearanceTab(TVeltraConfigForm &form, QWidget *parent) : QWidget(parent), F(form)
{
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->setSpacing(2);

    ComboBoxFontTekiyo = TekiyoList(this);
    auto *fontValue = new QWidget(this);
    auto *fl = new QHBoxLayout(fontValue);
    fl->setContentsMargins(0, 0, 0, 0);
    BtnCalendarFont = new QPushButton(QStringLiteral("変更"), fontValue);
    BtnCalendarFont->setAutoDefault(false);
    BtnCalendarFont->setEnabled(false);
    LblFontName = NewPlainLabel(QString(), fontValue);
    fl->addWidget(BtnCalendarFont);
    fl->addWidget(LblFontName, 1);
    page->addWidget(Group("フォント", this, ComboBoxFontTekiyo, fontValue));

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
        // The pattern also accepts an empty text; whether the entry is a usable size is decided
        // only when it is applied.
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

    // A member rather than a direct call, so another chooser can be put in its place. On cancel
    // the font stays untouched; this one leaves the colour alone, so the caller gets back the one
    // it passed in.
    ChooseFont = [this](QFont &font, QColor &) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, font, this);
        if (ok)
            font = chosen;
        return ok;
    };

    // Qt emits activated only when a person picks an entry, not on setCurrentIndex; code that
    // selects a month must load the row itself, as LoadTekiyoValues does.
    for (QComboBox *list : TekiyoLists())
        connect(list, &QComboBox::activated, this, [this, list] { TekiyoPicked(list); });
    connect(BtnCalendarFont, &QPushButton::clicked, this, [this] { BtnCalendarFontClick(); });
    ColorBoxDayTextColor->OnUserChange = [this](TColor c) { DayTextColorChanged(c); };
    ColorBoxHolidayTextColor->OnUserChange = [this](TColor c) { HolidayTextColorChanged(c); };
    ColorBoxCalendarBackColor->OnUserChange = [this](TColor c) { BackColorChanged(c); };
    ColorBoxYearMonthBackColor->OnUserChange = [this](TColor c) { PanelColorChanged(c); };
    // Unlike clicked on the boxes below, valueChanged also fires when code moves the bar, so
    // AlphaChanged has to tell the two apart.
    connect(TrackBarAlphaBlend, &QSlider::valueChanged, this, [this](int v) { AlphaChanged(v); });
    connect(CheckBoxSameMonthBackColor, &QCheckBox::clicked, this,
            [this](bool checked) { SameMonthBackColorClick(checked); });
    connect(CheckBoxTextOutline, &QCheckBox::clicked, this, [this](bool checked) { TextOutlineClick(checked); });
    connect(CheckBoxSameSize, &QCheckBox::clicked, this, [this](bool checked) { F.SetSameSize(checked); });
    connect(BtnChangeCalendarSize, &QPushButton::clicked, this, [this] { BtnChangeCalendarSizeClick(); });
    connect(LECalendarWidth, &QLineEdit::returnPressed, this, [this] { BtnChangeCalendarSizeClick(); });
    connect(LECalendarHeight, &QLineEdit::returnPressed, this, [this] { BtnChangeCalendarSizeClick(); });
}

// A list missing here would be neither connected nor refilled, since the constructor and
// FillTekiyoComboBoxes both walk this result.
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

bool TAppearanceTab::Quiet() const
{
    return F.UiLoading || F.Host().IsStart();
}

// Windows that do not exist are left out, so callers can pass each number straight to the host:
// with three calendars and window 2 missing, index 0 gives 1 and 3, and index 2 gives nothing.
std::vector<int> TAppearanceTab::Targets(const QComboBox *list) const
{
    const int k = list->currentIndex();
    std::vector<int> out;
    if (k == 0) {
        for (int n = 1; n <= F.CalendarCount; ++n)
            if (F.Host().WindowExists(n))
                out.push_back(n);
    } else if (k >= 1 && k <= F.CalendarCount && F.Host().WindowExists(k)) {
        out.push_back(k);
    }
    return out;
}

// Also gives 1 when nothing is chosen, and caps the index at the calendar count: index 5 with 3
// calendars gives 3. The window may still not exist, so callers check.
int TAppearanceTab::ShownWindow(const QComboBox *list) const
{
    const int k = list->currentIndex();
    return k <= 0 ? 1 : std::min(k, F.CalendarCount);
}

void TAppearanceTab::FillTekiyoComboBoxes(int firstYear, int firstMonth)
{
    const auto items = TekiyoItems(firstYear, firstMonth, F.CalendarCount);
    for (QComboBox *list : TekiyoLists()) {
        const QSignalBlocker quiet(list);
        list->clear();
        for (const std::string &item : items)
            list->addItem(QString::fromStdString(item));
        // With a single calendar its own month is chosen, otherwise all months. This loads no
        // values, hence the call after the loop.
        list->setCurrentIndex(F.CalendarCount == 1 ? 1 : 0);
    }
    LoadTekiyoValues();
}

void TAppearanceTab::LoadTekiyoValues()
{
    // Until a month is picked, a row applies to all months; it shows and
    // takes values, rather than sitting greyed until someone finds the list.
    for (QComboBox *list : TekiyoLists())
        if (list != ComboBoxCalendarSizeTekiyo && list->currentIndex() >= 0)
            TekiyoPicked(list);
}

// Reads the rows afresh from the windows, then clears the month of the size row, so no size can be
// applied until a month is picked or same size is set.
void TAppearanceTab::PrepareShow()
{
    LoadTekiyoValues();
    const QSignalBlocker quiet(ComboBoxCalendarSizeTekiyo);
    ComboBoxCalendarSizeTekiyo->setCurrentIndex(-1);
    LECalendarWidth->setEnabled(false);
    LECalendarHeight->setEnabled(false);
}

// Shows the form's fields instead of a window's values. Only the bar needs a blocker: SetSelected
// blocks its own signals and setChecked does not emit clicked.
void TAppearanceTab::LoadFromFields()
{
    ColorBoxDayTextColor->SetSelected(F.DayTextColor);
    ColorBoxHolidayTextColor->SetSelected(F.HolidayTextColor);
    ColorBoxCalendarBackColor->SetSelected(F.CalendarBackColor);
    ColorBoxYearMonthBackColor->SetSelected(F.CalendarPanelColor);
    {
        const QSignalBlocker quiet(TrackBarAlphaBlend);
        TrackBarAlphaBlend->setValue(F.AlphaBlend);
    }
    CheckBoxSameSize->setChecked(F.SameSize);
    LblFontName->setText(F.FontName);
    LblFontName->setFont(QFont(F.FontName));
}

// Previews the window's font in the label: family from the grid, bold and italic from the panel
// font, colours from the panel. The grid's size is not copied, so a large calendar font does not
// enlarge the label.
void TAppearanceTab::ShowFontName(int calNo)
{
    if (!F.Host().WindowExists(calNo))
        return;
    const TWindowLooksView f = F.Host().WindowLooks(calNo);
    const QFont grid = f.GridFont;
    QFont shown(grid.family());
    shown.setBold(f.PanelFont.bold());
    shown.setItalic(f.PanelFont.italic());
    LblFontName->setText(grid.family());
    LblFontName->setFont(shown);
    LblFontName->setAutoFillBackground(true);
    LblFontName->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; }")
                                   .arg(f.PanelFontColor.name(), ColorToQColor(f.Panel).name()));
}

// Loads one row from the window its month stands for, or disables the row's controls when nothing
// is chosen. A chosen month without a window leaves the row as it was.
void TAppearanceTab::TekiyoPicked(QComboBox *list)
{
    if (F.Host().IsStart())
        return;
    const bool chosen = list->currentIndex() >= 0;
    const int k = ShownWindow(list);
    const bool exists = F.Host().WindowExists(k);
    if (chosen && !exists)
        return;
    // The empty view is not read for values: without a window, only the not-chosen case gets this
    // far.
    const TWindowLooksView f = exists ? F.Host().WindowLooks(k) : TWindowLooksView{};
    // Set after the last early return, so no path leaves it on and silences the change handlers.
    F.ConfigChangedByComboBox = true;
    if (list == ComboBoxFontTekiyo) {
        BtnCalendarFont->setEnabled(chosen);
        if (chosen)
            ShowFontName(k);
    } else if (list == ComboBoxDayTextColorTekiyo) {
        ColorBoxDayTextColor->setEnabled(chosen);
        if (chosen) {
            F.DayTextColor = f.NoHolidayText;
            ColorBoxDayTextColor->SetSelected(f.NoHolidayText);
        }
    } else if (list == ComboBoxHolidayTextColorTekiyo) {
        ColorBoxHolidayTextColor->setEnabled(chosen);
        if (chosen) {
            F.HolidayTextColor = f.HolidayText;
            ColorBoxHolidayTextColor->SetSelected(f.HolidayText);
        }
    } else if (list == ComboBoxCalendarBackColorTekiyo) {
        ColorBoxCalendarBackColor->setEnabled(chosen);
        if (chosen)
            ColorBoxCalendarBackColor->SetSelected(f.BackWindow);
    } else if (list == ComboBoxYearMonthBackColorTekiyo) {
        CheckBoxSameMonthBackColor->setEnabled(chosen);
        ColorBoxYearMonthBackColor->setEnabled(chosen && !CheckBoxSameMonthBackColor->isChecked());
        if (chosen)
            ColorBoxYearMonthBackColor->SetSelected(f.Panel);
    } else if (list == ComboBoxAlphaBlendTekiyo) {
        TrackBarAlphaBlend->setEnabled(chosen);
        if (chosen) {
            TrackBarAlphaBlend->setValue(f.Alpha);
            // AlphaChanged ignores the move while the flag is set, so the form's value is stored
            // here, read back from the bar and so kept within 0 to 255.
            F.AlphaBlend = TrackBarAlphaBlend->value();
        }
    } else if (list == ComboBoxTextOutlineTekiyo) {
        CheckBoxTextOutline->setEnabled(chosen);
        if (chosen)
            CheckBoxTextOutline->setChecked(f.TextOutline);
    } else if (list == ComboBoxCalendarSizeTekiyo) {
        LECalendarWidth->setEnabled(chosen);
        LECalendarHeight->setEnabled(chosen);
        // Months may differ in size while same size is off, so for all months the fields then keep
        // their text.
        if (chosen && (list->currentIndex() >= 1 || F.SameSize)) {
            LECalendarWidth->setText(QString::number(f.Size.width()));
            LECalendarHeight->setText(QString::number(f.Size.height()));
        }
    }
    F.ConfigChangedByComboBox = false;
}

void TAppearanceTab::DayTextColorChanged(TColor c)
{
    if (Quiet() || F.ConfigChangedByComboBox)
        return;
    F.DayTextColor = c;
    for (int n : Targets(ComboBoxDayTextColorTekiyo))
        F.Host().SetDayTextColor(n, c);
}

void TAppearanceTab::HolidayTextColorChanged(TColor c)
{
    if (Quiet() || F.ConfigChangedByComboBox)
        return;
    F.HolidayTextColor = c;
    for (int n : Targets(ComboBoxHolidayTextColorTekiyo))
        F.Host().SetHolidayTextColor(n, c);
}

// The host call carries only the window number, so F gets the colour before the loop.
void TAppearanceTab::BackColorChanged(TColor c)
{
    if (Quiet() || F.ConfigChangedByComboBox)
        return;
    F.CalendarBackColor = c;
    for (int n : Targets(ComboBoxCalendarBackColorTekiyo))
        F.Host().ApplyCalendarBackColor(n);
}

void TAppearanceTab::PanelColorChanged(TColor c)
{
    if (Quiet() || F.ConfigChangedByComboBox)
        return;
    F.CalendarPanelColor = c;
    for (int n : Targets(ComboBoxYearMonthBackColorTekiyo))
        F.Host().SetPanelColor(n, c);
}

void TAppearanceTab::AlphaChanged(int value)
{
    if (Quiet() || F.ConfigChangedByComboBox)
        return;
    F.AlphaBlend = value;
    for (int n : Targets(ComboBoxAlphaBlendTekiyo))
        F.Host().SetAlpha(n, value);
}

// Ticking copies each target's own background to its month part, so months with different
// backgrounds stay different; the colour box then shows the shown window's result. Unticking
// changes no colour and only lets the box be used again.
void TAppearanceTab::SameMonthBackColorClick(bool checked)
{
    if (Quiet() || F.ConfigChangedByComboBox)
        return;
    if (checked && ComboBoxYearMonthBackColorTekiyo->currentIndex() >= 0) {
        for (int n : Targets(ComboBoxYearMonthBackColorTekiyo))
            F.Host().SetPanelColor(n, F.Host().WindowLooks(n).FormBack);
        const int k = ShownWindow(ComboBoxYearMonthBackColorTekiyo);
        if (F.Host().WindowExists(k)) {
            const TColor panel = F.Host().WindowLooks(k).Panel;
            ColorBoxYearMonthBackColor->SetSelected(panel);
            F.CalendarPanelColor = panel;
        }
    }
    ColorBoxYearMonthBackColor->setEnabled(!checked);
}

// ConfigChangedByComboBox need not be checked: clicked comes from a person, not from the
// setChecked in TekiyoPicked.
void TAppearanceTab::TextOutlineClick(bool checked)
{
    if (Quiet())
        return;
    for (int n : Targets(ComboBoxTextOutlineTekiyo))
        F.Host().SetTextOutline(n, checked);
}

// The chooser starts from the shown window's grid font, and a confirmed font goes to all targets.
// Cancelling leaves F and the windows as they were.
void TAppearanceTab::BtnCalendarFontClick()
{
    if (ComboBoxFontTekiyo->currentIndex() < 0) {
        F.Message(QStringLiteral("適用月を選択してください。"));
        return;
    }
    const int k = ShownWindow(ComboBoxFontTekiyo);
    if (!F.Host().WindowExists(k))
        return;
    const TWindowLooksView looks = F.Host().WindowLooks(k);
    QFont font = looks.GridFont;
    QColor color = looks.PanelFontColor;
    if (!ChooseFont || !ChooseFont(font, color))
        return;
    F.CalendarFont = InPoints(font);
    F.CalendarFontColor = color;
    // The flag covers just the loop. F already holds font and colour, since ApplyCalendarFont gets
    // only the window number.
    F.Host().SetFontChangedByBtn(true);
    for (int n : Targets(ComboBoxFontTekiyo))
        F.Host().ApplyCalendarFont(n);
    F.Host().SetFontChangedByBtn(false);
    F.FontName = F.CalendarFont.family();
    ShowFontName(k);
}

// Same size puts the list on all months; otherwise it is left without a month and the fields stay
// disabled until one is picked. With one calendar the size texts are not touched.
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
    if (!sameSize || F.CalendarCount <= 1 || !F.Host().WindowExists(1))
        return;
    const QSize first = F.Host().WindowLooks(1).Size;
    LECalendarWidth->setText(QString::number(first.width()));
    LECalendarHeight->setText(QString::number(first.height()));
}

// Checks and applies the width first, then the height. With three calendars, index 3 gives target
// 3 and all = false while same size is off, but target 1 and all = true while it is on; Resized is
// told which case it is.
void TAppearanceTab::BtnChangeCalendarSizeClick()
{
    const int k = ComboBoxCalendarSizeTekiyo->currentIndex();
    if (k < 0 || F.Host().IsStart())
        return;
    const QSize screen = ScreenSize();
    const bool all = k == 0 || F.SameSize;
    const int target = all ? 1 : std::min(k, F.CalendarCount);
    if (!F.Host().WindowExists(target))
        return;
    QSize size = F.Host().WindowLooks(target).Size;
    const TSizeField w = CheckCalendarSize(LECalendarWidth->text().toStdString(), screen.width());
    if (!w.Valid) {
        F.Message(QStringLiteral("横サイズが不正です。"));
        return;
    }
    // A corrected entry is written back, so the field shows the number the window is given.
    if (w.Corrected)
        LECalendarWidth->setText(QString::number(w.Value));
    size.setWidth(w.Value);
    F.Host().SetWindowSize(target, size);
    const TSizeField h = CheckCalendarSize(LECalendarHeight->text().toStdString(), screen.height());
    if (!h.Valid) {
        F.Message(QStringLiteral("縦サイズが不正です。"));
        return;
    }
    if (h.Corrected)
        LECalendarHeight->setText(QString::number(h.Value));
    // Read again because the width has just been applied; the height is changed on the size the
    // window now has.
    size = F.Host().WindowLooks(target).Size;
    size.setHeight(h.Value);
    F.Host().SetWindowSize(target, size);
    F.Host().Resized(target, all);
    // Applying a size to all months turns same size on. This comes last, when window 1 already has
    // its new size.
    if (all && k == 0 && !F.SameSize)
        F.SetSameSize(true);
}

} // namespace veltra
