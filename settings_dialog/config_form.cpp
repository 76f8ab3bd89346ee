#include "settings_dialog/config_form.h"

#include "platform/japanese_face.h"
#include "platform/open_address.h"
#include "platform/start_trace.h"
#include "settings_dialog/config_dialog_ui.h"
#include "settings_dialog/options_tab.h"
#include "settings_dialog/config_rules.h"

#include "platform/number_field.h"
#include "settings/config_keys.h"
#include "settings/data_folder.h"
#include "settings/font_file.h"
#include "settings/ini_file.h"
#include "settings/qt_font_record.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>

#include <algorithm>
#include <cstdio>

namespace veltra {
namespace {

int PositiveOr(int value, int fallback)
{
    return value > 0 ? value : fallback;
}

int InRange(int value, int low, int high, int fallback)
{
    return value >= low && value <= high ? value : fallback;
}

// The program's Japanese face, so kanji captions and new months keep one
// consistent face; the desktop's icon-title font when none is installed.
QString IconTitleFace()
{
    const QString japanese = JapaneseFace();
    return japanese.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::TitleFont).family() : japanese;
}

// The tabs down the dialog's right edge were measured for the full-width kana
// of the Noto face; in a proportional one they come out shorter and every tab
// but the first moves, so they keep that face where it is installed.
QString TabCaptionFace()
{
    if (QFontDatabase::hasFamily(QStringLiteral("Noto Sans CJK JP")))
        return QStringLiteral("Noto Sans CJK JP");
    return IconTitleFace();
}

} // namespace

TVeltraConfigForm::TVeltraConfigForm(ISettingsHost &host) : QDialog(nullptr), FHost(host)
{
    setWindowTitle(QStringLiteral("ヴェルトラの設定"));
    Message = [this](const QString &text) { FHost.ShowMessage(text); };
}

TVeltraConfigForm::~TVeltraConfigForm() = default;

QString TVeltraConfigForm::ConfigIniFile() const
{
    return QString::fromStdString(ConfigIniPath(FHost.DataFolder()));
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
    FontName = SystemFont.family();
    const TDateTime today = FHost.Today();
    CalendarYearText = QString::number(YearOf(today));
    CalendarMonthText = QString::number(MonthOf(today));
    CalendarCount = 1;
    Week.HolidayAll = {true, false, false, false, false, false, true};
    CalendarFont = QFont(FontName);
    CalendarFont.setPointSize(10);
    CalendarFont.setBold(true);
    CalendarFontColor = ColorToQColor(DayTextColor);
    SystemFont = CalendarFont;
    SystemFontColor = CalendarFontColor;
    if (!Autostart)
        Autostart = std::make_unique<TXdgAutostart>(TXdgAutostart::FromEnvironment());
    ALinkFilePath = QString::fromStdString(
        Autostart->FindLinkFile(RunningProgramPath(QCoreApplication::applicationFilePath().toStdString())));
    StartUp = !ALinkFilePath.isEmpty();
    // The first font asked for reads the desktop's font list.
    StartMark("fonts and the autostart entry");
    ReadSettings();
    FinishCreation();
}

void TVeltraConfigForm::ReadSettings()
{
    FIniExistedAtStart = ConfigIniExists();
    if (!FIniExistedAtStart) {
        // A first start: the notations of a new installation.
        MonthMode = 4;
        Week.WeekDayMode = 1;
        return;
    }
    const TIniFile ini(ConfigIniFile().toStdString());
    CalendarCount = InRange(Read(ini, kCalendarCount), 1, kMaxCalendars, DefaultOf(kCalendarCount));
    FHost.CheckCountItem(CalendarCount);
    ShowMonth = InRange(Read(ini, kCalendarShowMonth), 0, 1, DefaultOf(kCalendarShowMonth));
    const TDateTime month = ReadOr(ini, kCalendarMonth, FHost.Today());
    CalendarYearText = QString::number(YearOf(month));
    CalendarMonthText = QString::number(MonthOf(month));
    CalendarMonthsText = QString::number(CalendarCount);
    CalendarBackColor = Read(ini, kCalendarBackColor);
    CalendarPanelColor = Read(ini, kCalendarPanelColor);
    HolidayTextColor = Read(ini, kCalendarHolidayTextColor);
    DayTextColor = Read(ini, kCalendarDayTextColor);
    AlphaBlend = InRange(Read(ini, kCalendarAlphaBlendValue), 0, 255, DefaultOf(kCalendarAlphaBlendValue));
    for (int i = 0; i < 7; ++i)
        Week.HolidayAll[i] = Read(ini, kCalendarHolidayOfWeek(i));
    for (int i = 0; i < 5; ++i)
        Week.HolidayNumberOf[i] = Read(ini, kCalendarHolidayOfWeekNumberOf(i));
    for (int i = 0; i < 7; ++i)
        Week.HolidayPartOf[i] = Read(ini, kCalendarHolidayOfWeekPartOf(i));
    Week.StartOfWeek = InRange(Read(ini, kCalendarStartOfWeek), 0, 6, DefaultOf(kCalendarStartOfWeek));
    MonthMode = InRange(Read(ini, kCalendarMonthMode), 0, 6, DefaultOf(kCalendarMonthMode));
    Week.WeekDayMode = InRange(Read(ini, kCalendarWeekDayMode), 0, 1, DefaultOf(kCalendarWeekDayMode));
    SameSize = Read(ini, kCalendarSameSize);
    FHost.CheckSameSizeItem(SameSize);
    ReadWeatherURL(ini);
    CalDavAddress = QString::fromStdString(Read(ini, kCalDavAddress));
    CalDavUser = QString::fromStdString(Read(ini, kCalDavUser));
    SpeakPlan = Read(ini, kCalendarSpeakPlan);
    IsAlarm = Read(ini, kScheduleIsAlarm);
    // A hand-edited lead time that is no positive number reads as the default.
    if (IsAlarm)
        AlarmTime = PositiveOr(Read(ini, kScheduleAlarmTime), DefaultOf(kScheduleAlarmTime));
    IsTenmetu = Read(ini, kScheduleIsTenmetu);
    if (IsTenmetu)
        TenmetuTime = PositiveOr(Read(ini, kScheduleTenmetuTime), DefaultOf(kScheduleTenmetuTime));
    AlarmStyle = InRange(Read(ini, kScheduleAlarmStyle), 0, 2, DefaultOf(kScheduleAlarmStyle));
    CalendarFontColor = ColorToQColor(DayTextColor);
    if (const auto rec = ReadFontFile(CalendarFontPath(FHost.DataFolder()))) {
        const QString name = QString::fromStdString(rec->Name);
        if (QFontDatabase::families().contains(name)) {
            CalendarFont = FontFromRecord(*rec);
            CalendarFontColor = ColorToQColor(rec->Color);
            FontName = name;
        }
    }
}

void TVeltraConfigForm::FinishCreation()
{
    FHost.SetupWindows(false);
    StartMark("windows set up");
    FHost.UpdateTodayCalendarNo();
    // The first forecast is fetched here once the forecast exists.
    FHost.FinishStart();
}

void TVeltraConfigForm::ApplyCalendarCount(int count)
{
    CalendarMonthsText = QString::number(count);
    if (Ui)
        Ui->LoadFromFields();
    BtnOKClick();
}

void TVeltraConfigForm::BtnOKClick()
{
    const int count = CalendarCountField(CalendarMonthsText.toStdString());
    if (count == 0) {
        Message(QStringLiteral("カレンダーの数は半角で1～12を入力してください。"));
        if (Ui)
            Ui->FocusCountField();
        return;
    }
    // The tick moves months on and restacks windows; not while they are rebuilt.
    const bool ticking = FHost.PauseTick();
    CalendarCount = count;
    FHost.SetupWindows(true);
    if (isVisible()) {
        raise();
        activateWindow();
    }
    FHost.UpdateTodayCalendarNo();
    FHost.CheckCountItem(count);
    WriteShownMonths(count);
    if (Ui)
        Ui->LoadFromFields();
    if (ticking || !FHost.IsStart())
        FHost.StartTick();
}

void TVeltraConfigForm::InitDate(TDateTime dd)
{
    FTekiyoDate = dd;
    if (Ui)
        Ui->FillTekiyoComboBoxes(YearOf(dd), MonthOf(dd));
}

void TVeltraConfigForm::ShownMonthsMoved()
{
    int year = 0, month = 0;
    if (!FHost.FirstShownMonth(year, month))
        return;
    const TDateTime today = FHost.Today();
    if (year == YearOf(today) && month == MonthOf(today)) {
        ShowMonth = 0;
    } else {
        ShowMonth = 1;
        CalendarYearText = QString::number(year);
        CalendarMonthText = QString::number(month);
    }
    FHost.UpdateTodayCalendarNo();
    WriteShownMonths(0);
}

void TVeltraConfigForm::WriteShownMonths(int count)
{
    try {
        std::vector<TIniWrite> writes;
        if (count > 0)
            writes.push_back(Set(kCalendarCount, count));
        writes.push_back(Set(kCalendarShowMonth, ShowMonth));
        // A month the fields cannot name is stored as today's.
        TDateTime month = 0;
        if (!TryEncodeDate(FieldToInt(CalendarYearText.toStdString()), FieldToInt(CalendarMonthText.toStdString()), 1,
                           month))
            month = FHost.Today();
        writes.push_back(Set(kCalendarMonth, month));
        TIniFile ini(ConfigIniFile().toStdString());
        ApplyIniWrites(ini, writes);
    } catch (const std::exception &e) {
        FHost.ReportWriteError(e);
    }
}

TLooksState TVeltraConfigForm::CurrentLooks() const
{
    TLooksState st;
    st.BackColor = CalendarBackColor;
    st.PanelColor = CalendarPanelColor;
    st.HolidayTextColor = HolidayTextColor;
    st.DayTextColor = DayTextColor;
    st.AlphaBlend = AlphaBlend;
    for (const TWindowLooksView &w : FHost.ShownLooks())
        st.Windows.push_back({w.GridBack, w.Panel, w.HolidayText, w.DayText, w.Transparent, w.Alpha, w.TextOutline});
    st.HolidayAll = Week.HolidayAll;
    st.HolidayNumberOf = Week.HolidayNumberOf;
    st.HolidayPartOf = Week.HolidayPartOf;
    st.StartOfWeek = Week.StartOfWeek;
    st.MonthMode = MonthMode;
    st.WeekDayMode = Week.WeekDayMode;
    st.SameSize = SameSize;
    return st;
}

void TVeltraConfigForm::SaveCalendarLooks()
{
    const std::string dataFolder = FHost.DataFolder();
    try {
        TIniFile ini(ConfigIniFile().toStdString());
        ApplyIniWrites(ini, LooksWrites(CurrentLooks()));
        WriteFontFile(CalendarFontPath(dataFolder), RecordFromFont(CalendarFont, CalendarFontColor));
        FHost.SavePanelFonts();
        FLooksWritten = true;
    } catch (const std::exception &e) {
        if (dynamic_cast<const TReadOnlyFileError *>(&e))
            FHost.ReportWriteError(e);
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
    WeatherSource = EditedWeatherSource = WeatherSourceOf(ini);
    JmaPlace = EditedJmaPlace = ReadJmaPlace(ini);
    bool changed = false;
    const std::string url = ConvertOldWeatherURL(Read(ini, kWeatherURL), WeatherSite, changed);
    WeatherURL = QString::fromStdString(url);
    ForecastURL = WeatherURL;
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
    if (FHost.IsStart())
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
    WeatherCaption = caption;
    if (Ui)
        Ui->Options->LblWeather->SetFullText(caption);
}

TConfigDialogUi &TVeltraConfigForm::DialogUi()
{
    if (!Ui) {
        Ui = std::make_unique<TConfigDialogUi>(*this);
        Ui->UseRightSideTabFont(TabCaptionFace());
        Ui->LoadFromFields();
        if (FTekiyoDate != 0)
            Ui->FillTekiyoComboBoxes(YearOf(FTekiyoDate), MonthOf(FTekiyoDate));
    }
    return *Ui;
}

bool TVeltraConfigForm::FormCloseQuery()
{
    int firstYear = 0, firstMonth = 0;
    if (CalendarMonthsConfigChanged && FHost.FirstShownMonth(firstYear, firstMonth)) {
        const TMonthsFields tidy = TidyMonthsEdits(firstYear, firstMonth, MonthOf(FHost.Today()));
        ShowMonth = tidy.ShowMonth;
        if (tidy.SetYearMonth) {
            CalendarYearText = QString::number(tidy.Year);
            CalendarMonthText = QString::number(tidy.Month);
        }
        CalendarMonthsText = QString::number(CalendarCount);
        CalendarMonthsConfigChanged = false;
        if (Ui)
            Ui->LoadFromFields();
    }
    TOptionsState opt;
    opt.WeatherField = WeatherURL.toStdString();
    opt.AcceptedAddress = SetWeatherURL(opt.WeatherField, WeatherSite);
    opt.SpeakPlan = SpeakPlan;
    opt.IsAlarm = IsAlarm;
    opt.AlarmTime = AlarmTime;
    opt.IsTenmetu = IsTenmetu;
    opt.TenmetuTime = TenmetuTime;
    opt.UseJma = EditedWeatherSource == TWeatherSource::Jma;
    opt.JmaOffice = EditedJmaPlace.Office;
    opt.JmaArea = EditedJmaPlace.Area;
    opt.AlarmStyle = AlarmStyle;
    bool refused = false;
    std::vector<TIniWrite> writes = LooksWrites(CurrentLooks());
    const std::vector<TIniWrite> options = OptionsWrites(opt, refused);
    writes.insert(writes.end(), options.begin(), options.end());
    const std::vector<TIniWrite> source = WeatherSourceWrites(opt);
    writes.insert(writes.end(), source.begin(), source.end());
    const std::vector<TIniWrite> style = AlarmStyleWrites(opt);
    writes.insert(writes.end(), style.begin(), style.end());
    const std::string calDavAddress = CalDavAddress.trimmed().toStdString();
    const std::string calDavUser = CalDavUser.trimmed().toStdString();
    writes.push_back(calDavAddress.empty() ? Erase(kCalDavAddress) : Set(kCalDavAddress, calDavAddress));
    writes.push_back(calDavUser.empty() ? Erase(kCalDavUser) : Set(kCalDavUser, calDavUser));
    const std::string dataFolder = FHost.DataFolder();
    try {
        TIniFile ini(ConfigIniFile().toStdString());
        ApplyIniWrites(ini, writes);
        WriteFontFile(CalendarFontPath(dataFolder), RecordFromFont(CalendarFont, CalendarFontColor));
        FHost.SavePanelFonts();
        FLooksWritten = true;
    } catch (const std::exception &e) {
        Message(QString::fromStdString(e.what()));
    }
    if (!CalDavPassword.isEmpty() && !calDavAddress.empty())
        FHost.StoreCalDavPassword(calDavAddress, calDavUser, CalDavPassword.toStdString());
    CalDavPassword.clear();
    FHost.CalDavSettingsChanged();
    if (refused) {
        Message(QStringLiteral("天気予報のURLが不正です。\n天気予報を表示するのなら再度設定してください。\n"
                               "表示しないならURL欄の文字を削除してください。"));
        DialogUi().FocusWeatherField();
        return false;
    }
    ForecastURL = WeatherURL;
    const bool sourceChanged = EditedWeatherSource != WeatherSource;
    const bool placeChanged =
        EditedJmaPlace.Office != JmaPlace.Office || EditedJmaPlace.Area != JmaPlace.Area || sourceChanged;
    WeatherSource = EditedWeatherSource;
    JmaPlace = EditedJmaPlace;
    if (WeatherSource == TWeatherSource::Jma) {
        if (placeChanged && GetWeather)
            GetWeather();
        return true;
    }
    if (!WeatherURL.isEmpty() && (WeatherURLChanged || sourceChanged)) {
        if (GetWeather)
            GetWeather();
    }
    return true;
}

void TVeltraConfigForm::ShowJmaAreas(const QString &office, const std::vector<TJmaArea> &areas)
{
    if (Ui)
        Ui->Options->ShowJmaAreas(office, areas);
}

void TVeltraConfigForm::CloseForProgramEnd()
{
    if (FProgramEnding)
        return;
    FProgramEnding = true;
    // The end closes every window; nobody may be left to answer a box, and
    // a refused close would call the end off.
    Message = [](const QString &text) { std::fprintf(stderr, "Veltra: %s\n", qPrintable(text)); };
    if (isVisible()) {
        FormCloseQuery();
        hide();
    }
}

void TVeltraConfigForm::closeEvent(QCloseEvent *event)
{
    if (FormCloseQuery() || FProgramEnding)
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
    const std::string address = WeatherSiteAddress(WeatherURL.toStdString(), WeatherSite);
    if (FHost.OpenAddress(QString::fromStdString(address)))
        return;
    Message(HasAddressOpener() ? QString::fromStdString(WeatherSite.Name) + QStringLiteral("に接続できませんでした。")
                               : NoAddressOpenerText());
}

void TVeltraConfigForm::SetSameSize(bool sameSize)
{
    if (FHost.IsStart())
        return;
    SameSize = sameSize;
    FHost.CheckSameSizeItem(sameSize);
    // The windows follow here, not in the tab: the tray menu's item must work
    // in a run where the dialog was never built.
    if (sameSize && CalendarCount > 1 && FHost.WindowExists(1))
        FHost.SameSizeAsFirst();
    if (Ui)
        Ui->SameSizeChanged(sameSize);
}

} // namespace veltra
