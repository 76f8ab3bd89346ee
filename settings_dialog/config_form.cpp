#include "settings_dialog/config_form.h"
#include "settings_dialog/config_dialog_ui.h"
#include "settings_dialog/options_tab.h"
#include "settings_dialog/config_rules.h"

#include "app/main_form.h"
#include "app/popup_menu.h"
#include "calendar_window/window_layout.h"
#include "platform/x11_desktop.h"
#include "rules/notation.h"
#include "settings/config_keys.h"
#include "settings/data_folder.h"
#include "settings/font_file.h"
#include "settings/ini_file.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdio>

namespace veltra {
namespace {

// Caption shrinking stops here; the caption then overlaps rather than vanish.
constexpr int kSmallestCaptionPoints = 6;

QFont FontFromRecord(const TFontFileRecord &r)
{
    QFont f(QString::fromStdString(r.Name));
    if (r.Size > 0)
        f.setPointSize(r.Size);
    f.setBold(r.Style & fsBold);
    f.setItalic(r.Style & fsItalic);
    f.setUnderline(r.Style & fsUnderline);
    f.setStrikeOut(r.Style & fsStrikeOut);
    return f;
}

TFontFileRecord RecordFromFont(const QFont &f, const QColor &color)
{
    TFontFileRecord r;
    r.Name = f.family().toStdString();
    r.Charset = 128; // the program's text is Japanese
    r.Size = f.pointSize() > 0 ? f.pointSize() : 9;
    r.Style = static_cast<std::uint8_t>((f.bold() ? fsBold : 0) | (f.italic() ? fsItalic : 0) |
                                        (f.underline() ? fsUnderline : 0) |
                                        (f.strikeOut() ? fsStrikeOut : 0));
    r.Color = QColorToColor(color);
    return r;
}

int PositiveOr(int value, int fallback)
{
    return value > 0 ? value : fallback;
}

int InRange(int value, int low, int high, int fallback)
{
    return value >= low && value <= high ? value : fallback;
}

// Face of the desktop's icon-title font; the Japanese face when the desktop
// offers none of its own, so kanji captions keep one consistent face.
QString IconTitleFace()
{
    const QString title = QFontDatabase::systemFont(QFontDatabase::TitleFont).family();
    if (QFontDatabase::hasFamily(QStringLiteral("Noto Sans CJK JP")))
        return QStringLiteral("Noto Sans CJK JP");
    return title;
}

} // namespace

TVeltraConfigForm::TVeltraConfigForm(TVeltraMainForm *mainForm) : QDialog(nullptr), FMainForm(mainForm)
{
    setWindowTitle(QStringLiteral("ヴェルトラの設定"));
    Message = [this](const QString &text) { FMainForm->ShowMessage(text); };
    HolidayTextColor.fill(ColorBoxHolidayTextColor);
    NoHolidayTextColor.fill(ColorBoxDayTextColor);
}

TVeltraConfigForm::~TVeltraConfigForm()
{
    for (int n = 1; n <= kMaxCalendars; ++n) {
        delete CalForm[n];
        delete ABackForm[n];
    }
}

QString TVeltraConfigForm::ConfigIniFile() const
{
    return QString::fromStdString(ConfigIniPath(FMainForm->DataFolda.toStdString()));
}

bool TVeltraConfigForm::ConfigIniExists() const
{
    return QFileInfo::exists(ConfigIniFile());
}

void TVeltraConfigForm::FormCreate()
{
    // The looks every window falls back on: the desktop's icon-title face in
    // the dialog's 13-pixel height.
    SystemFont = QFont(IconTitleFace());
    SystemFont.setPixelSize(13);
    LblFontName = SystemFont.family();
    const TDateTime today = FMainForm->Today();
    LECalendarYear = QString::number(YearOf(today));
    LECalendarMonth = QString::number(MonthOf(today));
    CalendarCount = 1;
    Week.HolidayAll = {true, false, false, false, false, false, true};
    CalendarFont = QFont(LblFontName);
    CalendarFont.setPointSize(10);
    CalendarFont.setBold(true);
    CalendarFontColor = ColorToQColor(ColorBoxDayTextColor);
    SystemFont = CalendarFont;
    SystemFontColor = CalendarFontColor;
    if (!Autostart)
        Autostart = std::make_unique<TXdgAutostart>(TXdgAutostart::FromEnvironment());
    ALinkFilePath =
        QString::fromStdString(Autostart->FindLinkFile(QCoreApplication::applicationFilePath().toStdString()));
    CheckBoxStartUp = !ALinkFilePath.isEmpty();
    ReadSettings();
    FinishCreation();
}

void TVeltraConfigForm::ReadSettings()
{
    FIniExistedAtStart = ConfigIniExists();
    if (!FIniExistedAtStart) {
        // A first start: the notations of a new installation.
        ComboBoxMonthMode = 4;
        Week.WeekDayMode = 1;
        return;
    }
    const TIniFile ini(ConfigIniFile().toStdString());
    CalendarCount = InRange(Read(ini, kCalendarCount), 1, kMaxCalendars, DefaultOf(kCalendarCount));
    if (FMainForm->SubMenuCalendarCount[CalendarCount])
        FMainForm->SubMenuCalendarCount[CalendarCount]->setChecked(true);
    RadioGroupShowMonth = InRange(Read(ini, kCalendarShowMonth), 0, 1, DefaultOf(kCalendarShowMonth));
    const TDateTime month = ReadOr(ini, kCalendarMonth, FMainForm->Today());
    LECalendarYear = QString::number(YearOf(month));
    LECalendarMonth = QString::number(MonthOf(month));
    LECalendarMonths = QString::number(CalendarCount);
    CalendarBackColor = Read(ini, kCalendarBackColor);
    CalendarPanelColor = Read(ini, kCalendarPanelColor);
    ColorBoxHolidayTextColor = Read(ini, kCalendarHolidayTextColor);
    ColorBoxDayTextColor = Read(ini, kCalendarDayTextColor);
    TrackBarAlphaBlend = InRange(Read(ini, kCalendarAlphaBlendValue), 0, 255, DefaultOf(kCalendarAlphaBlendValue));
    for (int i = 0; i < 7; ++i)
        Week.HolidayAll[i] = Read(ini, kCalendarHolidayOfWeek(i));
    for (int i = 0; i < 5; ++i)
        Week.HolidayNumberOf[i] = Read(ini, kCalendarHolidayOfWeekNumberOf(i));
    for (int i = 0; i < 7; ++i)
        Week.HolidayPartOf[i] = Read(ini, kCalendarHolidayOfWeekPartOf(i));
    Week.StartOfWeek = InRange(Read(ini, kCalendarStartOfWeek), 0, 6, DefaultOf(kCalendarStartOfWeek));
    ComboBoxMonthMode = InRange(Read(ini, kCalendarMonthMode), 0, 6, DefaultOf(kCalendarMonthMode));
    Week.WeekDayMode = InRange(Read(ini, kCalendarWeekDayMode), 0, 1, DefaultOf(kCalendarWeekDayMode));
    CheckBoxSameSize = Read(ini, kCalendarSameSize);
    FMainForm->MenuSameSize->setChecked(CheckBoxSameSize);
    ReadWeatherURL(ini);
    CheckBoxSpeakPlan = Read(ini, kCalendarSpeakPlan);
    CheckBoxAlarm = Read(ini, kScheduleIsAlarm);
    // A hand-edited lead time that is no positive number reads as the default.
    if (CheckBoxAlarm)
        ComboBoxAlarmTime = PositiveOr(Read(ini, kScheduleAlarmTime), DefaultOf(kScheduleAlarmTime));
    CheckBoxScheduleTenmetu = Read(ini, kScheduleIsTenmetu);
    if (CheckBoxScheduleTenmetu)
        ComboBoxScheduleTenmetuTime = PositiveOr(Read(ini, kScheduleTenmetuTime), DefaultOf(kScheduleTenmetuTime));
    CalendarFontColor = ColorToQColor(ColorBoxDayTextColor);
    if (const auto rec = ReadFontFile(CalendarFontPath(FMainForm->DataFolda.toStdString()))) {
        const QString name = QString::fromStdString(rec->Name);
        if (QFontDatabase::families().contains(name)) {
            CalendarFont = FontFromRecord(*rec);
            CalendarFontColor = ColorToQColor(rec->Color);
            LblFontName = name;
        }
    }
}

void TVeltraConfigForm::FinishCreation()
{
    SetupCalendarForms();
    std::vector<int> months;
    for (int n = 1; n <= CalendarCount; ++n)
        months.push_back(CalForm[n] ? CalForm[n]->Calendar->Month() : 0);
    FMainForm->TodayCalendarNo = TodayCalendarNoFor(months, FMainForm->Today());
    // The first forecast is fetched here once the forecast exists.
    FMainForm->SetIsStart(false);
    FMainForm->Timer1.start();
}

void TVeltraConfigForm::CreateCalendarForm(int n, int c, bool hasIni, const TIniFile *ini)
{
    auto *form = new TplCalendarForm(n, FMainForm);
    auto *back = new TBackForm(n, FMainForm);
    form->BackForm = back;
    back->CalForm = form;
    CalForm[n] = form;
    ABackForm[n] = back;
    connect(back, &TBackForm::Activated, FMainForm, [this, n](int) {
        if (CalForm[n] && ABackForm[n])
            FMainForm->Stack.StackBelow(NativeWindowOf(ABackForm[n]), NativeWindowOf(CalForm[n]));
    });

    QScreen *primary = QGuiApplication::primaryScreen();
    const QRect screen = primary ? primary->geometry() : QRect(0, 0, 1024, 768);
    const QRect work = primary ? primary->availableGeometry() : screen;
    const QRect desktop = primary ? primary->virtualGeometry() : screen;
    TRect r;
    const std::string section = "CalForm" + std::to_string(n);
    if (FMainForm->IsStart() && hasIni && ini && ini->SectionExists(section)) {
        const TRect def = StoredPlacementDefault(screen.width(), c);
        r = {ini->ReadInteger(section, "Left", def.Left), ini->ReadInteger(section, "Top", def.Top),
             ini->ReadInteger(section, "Width", def.Width), ini->ReadInteger(section, "Height", def.Height)};
        const TSize size = BoundedStoredSize({r.Width, r.Height}, {desktop.width(), desktop.height()});
        r.Width = size.Width;
        r.Height = size.Height;
        r = KeepOnDesktop(r, {desktop.x(), desktop.y(), desktop.width(), desktop.height()});
    } else if (FMainForm->IsStart()) {
        r = FirstStartPlacement({work.x(), work.y(), work.width(), work.height()}, c);
    } else {
        // A month that never had a place of its own goes where it is wholly
        // visible and, when the work area has room, beside the other months.
        TSize size{300, 300};
        if (CheckBoxSameSize && n > 1 && CalForm[1])
            size = {CalForm[1]->width(), CalForm[1]->height()};
        std::vector<TRect> occupied;
        for (int k = 1; k <= CalendarCount; ++k)
            if (k != n && CalForm[k])
                occupied.push_back({CalForm[k]->x(), CalForm[k]->y(), CalForm[k]->width(), CalForm[k]->height()});
        r = PlaceNewCalendar({work.x(), work.y(), work.width(), work.height()}, size, occupied, c);
    }
    form->setGeometry(r.Left, r.Top, r.Width, r.Height);
    back->setGeometry(r.Left, r.Top, r.Width, r.Height);
    back->SetColor(form->Calendar->Color());
    back->SetAlphaBlendValue(TrackBarAlphaBlend);
}

void TVeltraConfigForm::SetupCalendarForms()
{
    const bool hasIni = ConfigIniExists();
    std::unique_ptr<TIniFile> ini;
    if (hasIni)
        ini = std::make_unique<TIniFile>(ConfigIniFile().toStdString());

    TFirstMonthInput in;
    in.ShowMonth = RadioGroupShowMonth;
    in.YearField = LECalendarYear.toStdString();
    in.MonthField = LECalendarMonth.toStdString();
    in.IsStart = FMainForm->IsStart();
    in.StoredTodayCalendarNo = FMainForm->TodayCalendarNo;
    in.CalendarCount = CalendarCount;
    in.Today = FMainForm->Today();
    const TFirstMonthResult first = FirstMonthShown(in);
    if (first.FieldsChanged) {
        LECalendarYear = QString::number(first.Year);
        LECalendarMonth = QString::number(first.Month);
    }

    int created = 0;
    for (int n = 1; n <= CalendarCount; ++n)
        if (!CalForm[n])
            CreateCalendarForm(n, created++, hasIni, ini.get());

    for (int n = 1; n <= CalendarCount; ++n) {
        TplCalendarForm *f = CalForm[n];
        TBackForm *b = ABackForm[n];
        LoadCalendarLooks(n, ini.get());
        f->Calendar->SetDate(LastDayOfMonth(IncMonth(first.First, n - 1)));
        CalFormShowing = true;
        FMainForm->SetCalendarSize(n);
        CalFormShowing = false;
        f->SetNavigationVisible(n == 1);
        f->BevelLblTime->setVisible(n == FMainForm->ShowTimeCalendarNo);
        // The first shape the window is mapped with is already the right
        // one; some compositors never re-read a changed shape.
        f->UpdateShape();
        X11PrepareDesktopWindow(f);
        X11PrepareDesktopWindow(b);
        f->show();
        b->show();
        X11MarkDesktopWindow(f);
        X11MarkDesktopWindow(b);
        FMainForm->Stack.MoveToBottom(NativeWindowOf(f));
        FMainForm->Stack.StackBelow(NativeWindowOf(b), NativeWindowOf(f));
    }
    ChangeCalendarPanelCaption();
    if (CalForm[1])
        InitDate(CalForm[1]->Calendar->Date());
}

void TVeltraConfigForm::ApplyCalendarCount(int count)
{
    LECalendarMonths = QString::number(count);
    if (Ui)
        Ui->LoadFromFields();
    BtnOKClick();
}

void TVeltraConfigForm::BtnOKClick()
{
    const int count = CalendarCountField(LECalendarMonths.toStdString());
    if (count == 0) {
        Message(QStringLiteral("カレンダーの数は半角で1～12を入力してください。"));
        if (Ui)
            Ui->FocusCountField();
        return;
    }
    // The tick moves months on and restacks windows; not while they are rebuilt.
    const bool ticking = FMainForm->Timer1.isActive();
    FMainForm->Timer1.stop();
    for (int n = 1; n <= kMaxCalendars; ++n) {
        if (CalForm[n])
            CalForm[n]->hide();
        if (ABackForm[n])
            ABackForm[n]->hide();
    }
    CalendarCount = count;
    SetupCalendarForms();
    if (isVisible()) {
        raise();
        activateWindow();
    }
    UpdateTodayCalendarNo();
    if (FMainForm->SubMenuCalendarCount[count])
        FMainForm->SubMenuCalendarCount[count]->setChecked(true);
    WriteShownMonths(count);
    if (Ui)
        Ui->LoadFromFields();
    if (ticking || !FMainForm->IsStart())
        FMainForm->Timer1.start();
}

void TVeltraConfigForm::InitDate(TDateTime dd)
{
    FTekiyoDate = dd;
    if (Ui)
        Ui->FillTekiyoComboBoxes(YearOf(dd), MonthOf(dd));
    FMainForm->ScheduleFormNo = 1;
    FMainForm->TempScheduleDate = dd;
}

void TVeltraConfigForm::ShrinkCaptionWhile(TBevelLabel *label, const std::function<bool()> &tooWide)
{
    QFont f = label->font();
    const int start = f.pointSize();
    const int fit = CaptionPointsThatFit(start, kSmallestCaptionPoints, [&](int points) {
        f.setPointSize(points);
        label->SetLabelFont(f);
        return tooWide();
    });
    if (label->font().pointSize() != fit) {
        f.setPointSize(fit);
        label->SetLabelFont(f);
    }
}

void TVeltraConfigForm::ChangeCalendarPanelCaption()
{
    if (ComboBoxMonthMode < 0)
        ComboBoxMonthMode = 0;
    for (int n = 1; n <= CalendarCount; ++n) {
        TplCalendarForm *f = CalForm[n];
        if (!f)
            continue;
        const QString t = QString::fromStdString(
            MonthCaptionText(f->Calendar->Year(), f->Calendar->Month(), ComboBoxMonthMode));
        TBevelLabel *label = f->BevelLabel1;
        label->SetLabelFont(f->PanelFont());
        label->SetFontColor(f->PanelFontColor());
        if (n == FMainForm->ShowTimeCalendarNo) {
            label->SetCaption(QLatin1Char(' ') + t + QLatin1Char(' '));
            label->move(3, label->y());
            ShrinkCaptionWhile(label, [&] { return label->x() + label->width() > f->BevelLblTime->x() - 3; });
        } else {
            label->SetCaption(t + QLatin1Char(' '));
            if (n == 1) {
                label->move(f->PanelBeforeAfter->x() + f->PanelBeforeAfter->width() + 3, label->y());
                ShrinkCaptionWhile(label, [&] { return label->x() + label->width() > f->PanelYearMonth->x(); });
            } else {
                label->move((f->Panel->width() - label->width()) / 2, label->y());
            }
        }
        label->move(label->x(), f->Panel->height() - label->height() - 3);
        f->ScheduleShapeUpdate();
    }
}

void TVeltraConfigForm::ChangeCalendarMonth()
{
    TplCalendarForm *first = CalForm[1];
    if (!first)
        return;
    first->Calendar->SetDate(LastDayOfMonth(FirstMonthWithin(first->Calendar->Date(), CalendarCount)));
    for (int i = 2; i <= CalendarCount; ++i)
        if (CalForm[i])
            CalForm[i]->Calendar->SetDate(LastDayOfMonth(IncMonth(first->Calendar->Date(), i - 1)));
    ChangeCalendarPanelCaption();
    InitDate(FirstDayOfMonth(first->Calendar->Date()));
    const TDateTime today = FMainForm->Today();
    if (first->Calendar->Year() == YearOf(today) && first->Calendar->Month() == MonthOf(today)) {
        RadioGroupShowMonth = 0;
    } else {
        RadioGroupShowMonth = 1;
        LECalendarYear = QString::number(first->Calendar->Year());
        LECalendarMonth = QString::number(first->Calendar->Month());
    }
    UpdateTodayCalendarNo();
    WriteShownMonths(0);
}

void TVeltraConfigForm::UpdateTodayCalendarNo()
{
    std::vector<int> months;
    for (int n = 1; n <= CalendarCount; ++n)
        months.push_back(CalForm[n] ? CalForm[n]->Calendar->Month() : 0);
    FMainForm->TodayCalendarNo = TodayCalendarNoFor(months, FMainForm->Today());
}

void TVeltraConfigForm::WriteShownMonths(int count)
{
    try {
        std::vector<TIniWrite> writes;
        if (count > 0)
            writes.push_back(Set(kCalendarCount, count));
        writes.push_back(Set(kCalendarShowMonth, RadioGroupShowMonth));
        // A month the fields cannot name is stored as today's.
        TDateTime month = 0;
        if (!TryEncodeDate(FieldToInt(LECalendarYear.toStdString()), FieldToInt(LECalendarMonth.toStdString()), 1,
                           month))
            month = FMainForm->Today();
        writes.push_back(Set(kCalendarMonth, month));
        TIniFile ini(ConfigIniFile().toStdString());
        ApplyIniWrites(ini, writes);
    } catch (const std::exception &e) {
        FMainForm->ReportWriteError(e);
    }
}

void TVeltraConfigForm::LoadCalendarLooks(int n, const TIniFile *ini)
{
    TplCalendarForm *f = CalForm[n];
    TBackForm *b = ABackForm[n];
    if (!f || !b)
        return;
    if (CheckBoxSameSize && n > 1 && CalForm[1]) {
        f->resize(CalForm[1]->size());
        b->resize(f->size());
    }
    auto applyBack = [&](TColor c) {
        f->SetColor(c);
        b->SetColor(c);
    };
    if (ini) {
        const std::string k = std::to_string(n);
        // Window 1's current looks are the defaults of every window, window 1
        // included (it starts white with a money-green header).
        const TColor back1 = CalForm[1] ? CalForm[1]->Color() : 0xFFFFFF;
        const TColor panel1 = CalForm[1] ? CalForm[1]->PanelColor() : MakeColor(192, 220, 192);
        applyBack(ini->ReadColor("Calendar", "BackColor_" + k, back1));
        IsCalFormTransparent[n] = ini->ReadBool("Calendar", "Transparent" + k, false);
        if (IsCalFormTransparent[n])
            b->SetAlphaBlendValue(0);
        f->SetPanelColor(ini->ReadColor("Calendar", "PanelColor_" + k, panel1));
        if (!IsCalFormTransparent[n])
            b->SetAlphaBlendValue(
                InRange(ini->ReadInteger("Calendar", "AlphaBlendValue_" + k, TrackBarAlphaBlend), 0, 255,
                        TrackBarAlphaBlend));
        FMainForm->CurrentCalFormAlphaBlendValue[n] = b->AlphaBlendValue();
        HolidayTextColor[n] = ini->ReadColor("Calendar", "HolidayTextColor" + k, ColorBoxHolidayTextColor);
        NoHolidayTextColor[n] = ini->ReadColor("Calendar", "DayTextColor" + k, ColorBoxDayTextColor);
        if (const auto rec = ReadFontFile(PanelFontPath(FMainForm->DataFolda.toStdString(), n))) {
            QFont grid = FontFromRecord(*rec);
            grid.setPointSize(std::max(1, RoundHalfEven(rec->Size / 1.3)));
            f->Calendar->SetGridFont(grid);
            f->Calendar->SetFontColor(ColorToQColor(NoHolidayTextColor[n]));
            f->SetPanelFont(FontFromRecord(*rec), ColorToQColor(rec->Color));
            f->setFont(QFont(QString::fromStdString(rec->Name)));
            PanelFontDataExist[n] = true;
        } else {
            PanelFontDataExist[n] = false;
            f->Calendar->SetGridFont(CalendarFont);
            f->Calendar->SetFontColor(CalendarFontColor);
            QFont header = CalendarFont;
            header.setBold(true);
            f->SetPanelFont(header, CalendarFontColor);
            f->setFont(QFont(CalendarFont.family()));
        }
    } else {
        applyBack(CalendarBackColor);
        f->SetPanelColor(CalendarPanelColor);
        QFont grid = SystemFont;
        grid.setBold(true);
        f->Calendar->SetGridFont(grid);
        f->Calendar->SetFontColor(ColorToQColor(ColorBoxDayTextColor));
        NoHolidayTextColor[n] = ColorBoxDayTextColor;
        HolidayTextColor[n] = ColorBoxHolidayTextColor;
        f->SetPanelFont(grid, QColor(0, 255, 0));
        b->SetAlphaBlendValue(TrackBarAlphaBlend);
        FMainForm->CurrentCalFormAlphaBlendValue[n] = TrackBarAlphaBlend;
        f->setFont(QFont(LblFontName));
        PanelFontDataExist[n] = false;
    }
}

TLooksState TVeltraConfigForm::CurrentLooks() const
{
    TLooksState st;
    st.BackColor = CalendarBackColor;
    st.PanelColor = CalendarPanelColor;
    st.HolidayTextColor = ColorBoxHolidayTextColor;
    st.DayTextColor = ColorBoxDayTextColor;
    st.AlphaBlend = TrackBarAlphaBlend;
    for (int n = 1; n <= CalendarCount; ++n) {
        const TplCalendarForm *f = CalForm[n];
        const TBackForm *b = ABackForm[n];
        if (!f || !b)
            break;
        st.Windows.push_back({f->Calendar->Color(), f->PanelColor(), HolidayTextColor[n],
                              QColorToColor(f->Calendar->FontColor()), IsCalFormTransparent[n],
                              b->AlphaBlendValue()});
    }
    st.HolidayAll = Week.HolidayAll;
    st.HolidayNumberOf = Week.HolidayNumberOf;
    st.HolidayPartOf = Week.HolidayPartOf;
    st.StartOfWeek = Week.StartOfWeek;
    st.MonthMode = ComboBoxMonthMode;
    st.WeekDayMode = Week.WeekDayMode;
    st.SameSize = CheckBoxSameSize;
    return st;
}

void TVeltraConfigForm::SaveCalendarLooks()
{
    const std::string data = FMainForm->DataFolda.toStdString();
    try {
        TIniFile ini(ConfigIniFile().toStdString());
        ApplyIniOps(ini, LooksWrites(CurrentLooks()));
        WriteFontFile(CalendarFontPath(data), RecordFromFont(CalendarFont, CalendarFontColor));
        for (int n = 1; n <= CalendarCount; ++n)
            if (CalForm[n])
                WriteFontFile(PanelFontPath(data, n),
                              RecordFromFont(CalForm[n]->PanelFont(), CalForm[n]->PanelFontColor()));
        FLooksWritten = true;
    } catch (const std::exception &e) {
        if (dynamic_cast<const TReadOnlyFileError *>(&e))
            FMainForm->ReportWriteError(e);
        else
            Message(QString::fromStdString(e.what()));
    }
}

void TVeltraConfigForm::WriteFirstStartLooks()
{
    if (FIniExistedAtStart || FLooksWritten)
        return;
    // The session may be ending: there is nobody to show a box to.
    const auto message = Message;
    Message = [](const QString &text) { std::fprintf(stderr, "Veltra: %s\n", text.toUtf8().constData()); };
    SaveCalendarLooks();
    Message = message;
}

void TVeltraConfigForm::ReadWeatherURL(const TIniFile &ini)
{
    WeatherSite = ReadWeatherSite(ini);
    bool changed = false;
    const std::string url = ConvertOldWeatherURL(Read(ini, kWeatherURL), WeatherSite, changed);
    LEWeatherURL = QString::fromStdString(url);
    if (!changed)
        return;
    // Written back at once, before the forecast or anything else reads it.
    try {
        TIniFile file(ConfigIniFile().toStdString());
        Write(file, kWeatherURL, url);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "Veltra: %s\n", e.what());
    }
}

void TVeltraConfigForm::OpenDialog()
{
    if (FMainForm->IsStart())
        return;
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    DialogUi().PrepareShow();
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
}

void TVeltraConfigForm::ShowWeatherCaption(const QString &caption)
{
    LblWeatherCaption = caption;
    if (Ui)
        Ui->Options->LblWeather->setText(caption);
}

TConfigDialogUi &TVeltraConfigForm::DialogUi()
{
    if (!Ui) {
        Ui = std::make_unique<TConfigDialogUi>(*this);
        Ui->UseRightSideTabFont(IconTitleFace());
        Ui->LoadFromFields();
        if (FTekiyoDate != 0)
            Ui->FillTekiyoComboBoxes(YearOf(FTekiyoDate), MonthOf(FTekiyoDate));
    }
    return *Ui;
}

bool TVeltraConfigForm::FormCloseQuery()
{
    if (CalendarMonthsConfigChanged && CalForm[1]) {
        const TMonthsFields tidy = TidyMonthsEdits(CalForm[1]->Calendar->Year(), CalForm[1]->Calendar->Month(),
                                                   MonthOf(FMainForm->Today()));
        RadioGroupShowMonth = tidy.ShowMonth;
        if (tidy.SetYearMonth) {
            LECalendarYear = QString::number(tidy.Year);
            LECalendarMonth = QString::number(tidy.Month);
        }
        LECalendarMonths = QString::number(CalendarCount);
        CalendarMonthsConfigChanged = false;
        if (Ui)
            Ui->LoadFromFields();
    }
    TOptionsState opt;
    opt.WeatherField = LEWeatherURL.toStdString();
    opt.AcceptedAddress = SetWeatherURL(opt.WeatherField, WeatherSite);
    opt.SpeakPlan = CheckBoxSpeakPlan;
    opt.IsAlarm = CheckBoxAlarm;
    opt.AlarmTime = ComboBoxAlarmTime;
    opt.IsTenmetu = CheckBoxScheduleTenmetu;
    opt.TenmetuTime = ComboBoxScheduleTenmetuTime;
    bool refused = false;
    std::vector<TIniWrite> writes = LooksWrites(CurrentLooks());
    const std::vector<TIniWrite> options = OptionsWrites(opt, refused);
    writes.insert(writes.end(), options.begin(), options.end());
    const std::string data = FMainForm->DataFolda.toStdString();
    try {
        TIniFile ini(ConfigIniFile().toStdString());
        ApplyIniWrites(ini, writes);
        WriteFontFile(CalendarFontPath(data), RecordFromFont(CalendarFont, CalendarFontColor));
        for (int n = 1; n <= CalendarCount; ++n)
            if (CalForm[n])
                WriteFontFile(PanelFontPath(data, n),
                              RecordFromFont(CalForm[n]->PanelFont(), CalForm[n]->PanelFontColor()));
        FLooksWritten = true;
    } catch (const std::exception &e) {
        Message(QString::fromStdString(e.what()));
    }
    if (refused) {
        Message(QStringLiteral("天気予報のURLが不正です。\n天気予報を表示するのなら再度設定してください。\n"
                               "表示しないならURL欄の文字を削除してください。"));
        DialogUi().FocusWeatherField();
        return false;
    }
    if (!LEWeatherURL.isEmpty() && WeatherURLChanged) {
        if (GetWeather)
            GetWeather();
    }
    return true;
}

void TVeltraConfigForm::closeEvent(QCloseEvent *event)
{
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

void TVeltraConfigForm::reject()
{
    // Escape closes like the close button: through the close query.
    close();
}

void TVeltraConfigForm::LblWeatherURLClick()
{
    const std::string address = WeatherSiteAddress(LEWeatherURL.toStdString(), WeatherSite);
    if (!FMainForm->OpenAddress || !FMainForm->OpenAddress(QString::fromStdString(address)))
        Message(QString::fromStdString(WeatherSite.Name) + QStringLiteral("に接続できませんでした。"));
}

void TVeltraConfigForm::SetSameSize(bool sameSize)
{
    if (Ui)
        Ui->SameSizeChanged(sameSize);
}

void TVeltraConfigForm::RepaintCalendars()
{
    for (int n = 1; n <= CalendarCount; ++n)
        if (CalForm[n])
            CalForm[n]->Calendar->repaint();
}

void TVeltraConfigForm::ApplyCalendarFont(int calNo)
{
    TplCalendarForm *f = calNo >= 1 && calNo <= kMaxCalendars ? CalForm[calNo] : nullptr;
    if (!f)
        return;
    QFont grid = f->Calendar->GridFont();
    grid.setFamily(CalendarFont.family());
    grid.setBold(CalendarFont.bold());
    grid.setItalic(CalendarFont.italic());
    grid.setUnderline(CalendarFont.underline());
    grid.setStrikeOut(CalendarFont.strikeOut());
    grid.setPointSize(CalendarFont.pointSize());
    f->Calendar->SetGridFont(grid);
    QFont header = grid;
    header.setPointSize(std::max(1, RoundHalfEven(CalendarFont.pointSize() * 1.3)));
    f->SetPanelFont(header, CalendarFontColor);
    f->setFont(QFont(CalendarFont.family()));
    FMainForm->SetCalendarSize(calNo);
    if (calNo == FMainForm->ShowTimeCalendarNo)
        f->PlaceClockLabel(FMainForm->TimeText());
}

void TVeltraConfigForm::ApplyCalendarBackColor(int calNo)
{
    TplCalendarForm *f = calNo >= 1 && calNo <= kMaxCalendars ? CalForm[calNo] : nullptr;
    if (!f)
        return;
    f->SetColor(CalendarBackColor);
    if (ABackForm[calNo])
        ABackForm[calNo]->SetColor(CalendarBackColor);
    f->SetEntryFieldColor(CalendarBackColor);
    f->Calendar->update();
}

} // namespace veltra
