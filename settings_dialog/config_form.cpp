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
#include <cmath>
#include <cstdio>

namespace veltra {
namespace {

// Font.dat as the font it stands for: the program's character set, and a
// size the toolkit gave when the record had none.
TFontFileRecord AsWritten(const TFontFileRecord &r)
{
    return RecordFromFont(FontFromRecord(r), ColorToQColor(r.Color));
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

TVeltraConfigForm::TVeltraConfigForm(TSettingsStore &store, IMonthLooks &months, IProgramShell &shell, IClock &clock)
    : QDialog(nullptr), FStore(store), FMonths(months), FShell(shell), FClock(clock)
{
    setWindowTitle(QStringLiteral("ヴェルトラの設定"));
    Message = [this](const QString &text) { FShell.ShowMessage(text); };
    Edit = FStore.Current();
    connect(&FStore, &TSettingsStore::Changed, this, &TVeltraConfigForm::StoreChanged);
}

void TVeltraConfigForm::StoreChanged(TSettingsParts parts)
{
    // The forecast and the account change only when the dialog closes, and
    // then from this copy; everything else may change behind its back (the
    // tray menu, a new month, the month navigation).
    const TVeltraSettings &now = FStore.Current();
    if (parts.Has(kMonthsPart))
        Edit.Months = now.Months;
    if (parts.Has(kLooksPart))
        Edit.Looks = now.Looks;
    if (parts.Has(kWeekPart)) {
        Edit.Week = now.Week;
        Edit.MonthMode = now.MonthMode;
    }
    if (parts.Has(kAlarmsPart))
        Edit.Alarms = now.Alarms;
    if (parts.Has(kSpeechPart))
        Edit.SpeakPlan = now.SpeakPlan;
    // The box, the size list and the size fields follow "same size", from
    // the dialog or the tray menu.
    if (now.Looks.SameSize != FSameSizeShown) {
        FSameSizeShown = now.Looks.SameSize;
        if (Ui)
            Ui->SameSizeChanged(FSameSizeShown);
    }
}

// Defaulted here and not in the header, because deleting Ui needs the complete TConfigDialogUi,
// which the header only declares.
TVeltraConfigForm::~TVeltraConfigForm() = default;

TDateTime TVeltraConfigForm::Today() const
{
    return std::floor(FClock.Now());
}

QString TVeltraConfigForm::ConfigIniFile() const
{
    return QString::fromStdString(FStore.ConfigIniFile());
}

bool TVeltraConfigForm::ConfigIniExists() const
{
    return QFileInfo::exists(ConfigIniFile());
}

void TVeltraConfigForm::FormCreate()
{
    // The looks every window falls back on: the desktop's icon-title face,
    // bold, in the weekday colour.
    TVeltraSettings start = FirstStartSettings(Today());
    TFontFileRecord face;
    face.Name = IconTitleFace().toStdString();
    face.Size = 10;
    face.Style = fsBold;
    face.Color = start.Looks.DayTextColor;
    start.Looks.CalendarFont = start.Looks.SystemFont = face;
    Edit = start;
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
    if (!ConfigIniExists()) {
        // A first start: its looks stay until they are written.
        Edit.Looks.FirstStartLooks = true;
        ApplyEdit(kAllParts);
        return;
    }
    const TIniFile ini(ConfigIniFile().toStdString());
    Edit = ReadVeltraSettings(ini, Edit, Today());
    CalendarMonthsText = QString::number(Edit.Months.Count);
    RewriteOldWeatherURL();
    if (const auto rec = ReadFontFile(CalendarFontPath(FStore.DataFolder()))) {
        if (FaceIsInstalled(rec->Name))
            Edit.Looks.CalendarFont = *rec;
    }
    ApplyEdit(kAllParts);
}

void TVeltraConfigForm::FinishCreation()
{
    FMonths.SetUp(false);
    StartMark("windows set up");
    emit ShownMonthsChanged();
    // The first forecast is fetched here once the forecast exists.
    emit StartFinished();
}

// Goes through the text field so that a count from the menu passes the same check as a typed one:
// 3 becomes "3", which BtnOKClick reads back. The text therefore has to be set before the call.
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
    const bool ticking = FShell.PauseTick();
    Edit.Months.Count = count;
    ApplyEdit(kMonthsPart);
    FMonths.SetUp(true);
    if (isVisible()) {
        raise();
        activateWindow();
    }
    emit ShownMonthsChanged();
    WriteShownMonths(count);
    if (Ui)
        Ui->LoadFromFields();
    FShell.ResumeTick(ticking || !FShell.IsStart());
}

void TVeltraConfigForm::InitDate(TDateTime dd)
{
    // Remembered even without widgets, so that DialogUi can fill the lists when it builds them
    // later.
    FTekiyoDate = dd;
    if (Ui)
        Ui->FillTekiyoComboBoxes(YearOf(dd), MonthOf(dd));
}

void TVeltraConfigForm::ShownMonthsMoved()
{
    int year = 0, month = 0;
    if (!FMonths.FirstShownMonth(year, month))
        return;
    const TDateTime today = Today();
    if (year == YearOf(today) && month == MonthOf(today)) {
        Edit.Months.ShowMonth = 0;
    } else {
        Edit.Months.ShowMonth = 1;
        Edit.Months.YearField = std::to_string(year);
        Edit.Months.MonthField = std::to_string(month);
    }
    ApplyEdit(kMonthsPart);
    emit ShownMonthsChanged();
    WriteShownMonths(0);
}

void TVeltraConfigForm::WriteShownMonths(int count)
{
    try {
        std::vector<TIniWrite> writes;
        if (count > 0)
            writes.push_back(Set(kCalendarCount, count));
        writes.push_back(Set(kCalendarShowMonth, Edit.Months.ShowMonth));
        // A month the fields cannot name is stored as today's.
        TDateTime month = 0;
        if (!TryEncodeDate(FieldToInt(Edit.Months.YearField), FieldToInt(Edit.Months.MonthField), 1, month))
            month = Today();
        writes.push_back(Set(kCalendarMonth, month));
        TIniFile ini(ConfigIniFile().toStdString());
        ApplyIniWrites(ini, writes);
    } catch (const std::exception &e) {
        FShell.ReportWriteError(e);
    }
}

std::vector<TIniWrite> TVeltraConfigForm::LooksWrites() const
{
    const TVeltraSettings &s = FStore.Current();
    std::vector<TMonthLooks> months;
    for (int n = 1; n <= s.Months.Count && FMonths.Exists(n); ++n) {
        TMonthLooks m = s.Looks.Month[n];
        // The opacity is the window's own now; the weekday colour as stored
        // is the grid font's.
        const TMonthOpacity opacity = FMonths.OpacityOf(n);
        m.Alpha = opacity.Alpha;
        m.Transparent = opacity.Transparent;
        m.DayText = FMonths.Fonts(n).Grid.Color;
        months.push_back(m);
    }
    return veltra::LooksWrites(s, months);
}

void TVeltraConfigForm::SaveCalendarLooks()
{
    const std::string dataFolder = FStore.DataFolder();
    try {
        TIniFile ini(ConfigIniFile().toStdString());
        ApplyIniWrites(ini, LooksWrites());
        WriteFontFile(CalendarFontPath(dataFolder), AsWritten(FStore.Current().Looks.CalendarFont));
        FMonths.SavePanelFonts();
        LooksWritten();
    } catch (const std::exception &e) {
        if (dynamic_cast<const TReadOnlyFileError *>(&e))
            FShell.ReportWriteError(e);
        else
            Message(QString::fromStdString(e.what()));
    }
}

void TVeltraConfigForm::LooksWritten()
{
    Edit.Looks.FirstStartLooks = false;
    ApplyEdit(kLooksPart);
}

void TVeltraConfigForm::WriteFirstStartLooks()
{
    if (!FirstStartLooksInForce())
        return;
    // The session may be ending: there is nobody to show a box to.
    const auto message = Message;
    Message = [](const QString &text) { std::fprintf(stderr, "Veltra: %s\n", text.toUtf8().constData()); };
    SaveCalendarLooks();
    Message = message;
}

void TVeltraConfigForm::RewriteOldWeatherURL()
{
    bool changed = false;
    const std::string url = ConvertOldWeatherURL(Edit.Forecast.Address, Edit.Forecast.Site, changed);
    Edit.Forecast.Address = url;
    WeatherURL = QString::fromStdString(url);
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
    if (FShell.IsStart())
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
    if (CalendarMonthsConfigChanged && FMonths.FirstShownMonth(firstYear, firstMonth)) {
        const TMonthsFields tidy = TidyMonthsEdits(firstYear, firstMonth, MonthOf(Today()));
        Edit.Months.ShowMonth = tidy.ShowMonth;
        if (tidy.SetYearMonth) {
            Edit.Months.YearField = std::to_string(tidy.Year);
            Edit.Months.MonthField = std::to_string(tidy.Month);
        }
        ApplyEdit(kMonthsPart);
        CalendarMonthsText = QString::number(CalendarCount());
        CalendarMonthsConfigChanged = false;
        if (Ui)
            Ui->LoadFromFields();
    }
    TOptionsState opt;
    opt.WeatherField = WeatherURL.toStdString();
    opt.AcceptedAddress = SetWeatherURL(opt.WeatherField, Edit.Forecast.Site);
    opt.SpeakPlan = Edit.SpeakPlan;
    opt.IsAlarm = Edit.Alarms.Alarm;
    opt.AlarmTime = Edit.Alarms.AlarmLead;
    opt.IsTenmetu = Edit.Alarms.Blink;
    opt.TenmetuTime = Edit.Alarms.BlinkLead;
    opt.UseJma = Edit.Forecast.Source == TWeatherSource::Jma;
    opt.JmaOffice = Edit.Forecast.Place.Office;
    opt.JmaArea = Edit.Forecast.Place.Area;
    opt.AlarmStyle = StoredAlarmStyle(Edit.Alarms.Style);
    bool refused = false;
    std::vector<TIniWrite> writes = LooksWrites();
    const std::vector<TIniWrite> options = OptionsWrites(opt, refused);
    writes.insert(writes.end(), options.begin(), options.end());
    const std::vector<TIniWrite> source = WeatherSourceWrites(opt);
    writes.insert(writes.end(), source.begin(), source.end());
    const std::vector<TIniWrite> style = AlarmStyleWrites(opt);
    writes.insert(writes.end(), style.begin(), style.end());
    const std::string calDavAddress = QString::fromStdString(Edit.CalDav.Address).trimmed().toStdString();
    const std::string calDavUser = QString::fromStdString(Edit.CalDav.User).trimmed().toStdString();
    writes.push_back(calDavAddress.empty() ? Erase(kCalDavAddress) : Set(kCalDavAddress, calDavAddress));
    writes.push_back(calDavUser.empty() ? Erase(kCalDavUser) : Set(kCalDavUser, calDavUser));
    const std::string dataFolder = FStore.DataFolder();
    try {
        TIniFile ini(ConfigIniFile().toStdString());
        ApplyIniWrites(ini, writes);
        WriteFontFile(CalendarFontPath(dataFolder), AsWritten(FStore.Current().Looks.CalendarFont));
        FMonths.SavePanelFonts();
        LooksWritten();
    } catch (const std::exception &e) {
        Message(QString::fromStdString(e.what()));
    }
    if (!CalDavPassword.isEmpty() && !calDavAddress.empty())
        emit CalDavPasswordGiven(calDavAddress, calDavUser, CalDavPassword.toStdString());
    CalDavPassword.clear();
    // The sync follows a changed account.
    Edit.CalDav = {calDavAddress, calDavUser};
    ApplyEdit(kCalDavPart);
    if (refused) {
        Message(QStringLiteral("天気予報のURLが不正です。\n天気予報を表示するのなら再度設定してください。\n"
                               "表示しないならURL欄の文字を削除してください。"));
        DialogUi().FocusWeatherField();
        return false;
    }
    const TForecastSettings &was = FStore.Current().Forecast;
    const bool sourceChanged = Edit.Forecast.Source != was.Source;
    const bool placeChanged =
        Edit.Forecast.Place.Office != was.Place.Office || Edit.Forecast.Place.Area != was.Place.Area || sourceChanged;
    Edit.Forecast.Address = WeatherURL.toStdString();
    ApplyEdit(kForecastPart);
    if (Edit.Forecast.Source == TWeatherSource::Jma) {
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
    // An answer that arrives while no widgets exist is dropped.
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
        // The result is ignored on purpose: a refused address goes to stderr through the new
        // Message, and the dialog is hidden all the same.
        FormCloseQuery();
        hide();
    }
}

void TVeltraConfigForm::closeEvent(QCloseEvent *event)
{
    // The query stands first so that it still stores the settings while the program ends; with the
    // operands swapped it would be skipped. QDialog's own closeEvent is not called, as it would
    // call reject(), which leads back to close().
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
    const TWeatherSite &site = Edit.Forecast.Site;
    const std::string address = WeatherSiteAddress(WeatherURL.toStdString(), site);
    if (FShell.OpenInBrowser(QString::fromStdString(address)))
        return;
    Message(HasAddressOpener() ? QString::fromStdString(site.Name) + QStringLiteral("に接続できませんでした。")
                               : NoAddressOpenerText());
}

void TVeltraConfigForm::SetSameSize(bool sameSize)
{
    if (FShell.IsStart())
        return;
    // The windows follow the setting: the tray menu's item works in a run
    // where the dialog was never built.
    Edit.Looks.SameSize = sameSize;
    ApplyEdit(kLooksPart);
}

} // namespace veltra
