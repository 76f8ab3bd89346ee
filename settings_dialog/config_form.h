// The settings object: reads the settings into the store, and as a dialog
// edits a copy of them and applies it. What it asks of the month windows
// goes through IMonthLooks, of the program through IProgramShell; what it
// does to the rest it signals. Created once at start-up and kept for the
// whole run; the dialog's tabs are built on top of it the first time the
// dialog opens, so a calendar nobody configures never holds them.
#pragma once

#include "platform/autostart.h"
#include "platform/color_math.h"
#include "settings/config_keys.h"
#include "settings/jma_place.h"
#include "settings/settings_store.h"
#include "settings/weather_site.h"
#include "model/program_shell.h"
#include "platform/clock.h"
#include "settings/month_looks.h"

#include <QDialog>
#include <QFont>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace veltra {

class TIniFile;
class TConfigDialogUi;

class TVeltraConfigForm : public QDialog {
    Q_OBJECT
public:
    TVeltraConfigForm(TSettingsStore &store, IMonthLooks &months, IProgramShell &shell, IClock &clock);
    ~TVeltraConfigForm() override;

    // Creation: reads the settings, then sets up and shows the month windows
    // and ends the start-up phase.
    void FormCreate();
    void ReadSettings();
    void FinishCreation();

    // The months-shown "OK" with `count` in the count field; the count
    // sub-menu of the tray menu uses it.
    void ApplyCalendarCount(int count);
    // "OK" of the months group: shows the count of the count field (windows
    // created on first need, the others only hidden), then stores "Count",
    // "ShowMonth" and "Month". A bad count only gets a message.
    void BtnOKClick();

    // The dialog, from the tray menu: first tab, help hidden, values fresh.
    void OpenDialog();
    // The dialog's widgets, built on first need with the fields' values.
    TConfigDialogUi &DialogUi();
    // The close: writes every setting of the dialog; false (and the dialog
    // stays) when the weather address is refused.
    bool FormCloseQuery();
    // The program ends: the dialog stores what it holds as far as it is
    // valid and goes, without a box or a refusal that would hold the end up.
    void CloseForProgramEnd();
    // At the program's end after a start without "Config.ini", when the
    // dialog was never closed: the looks the windows were created with, so
    // the next start shows the same calendar.
    void WriteFirstStartLooks();
    // After a start without "Config.ini", until those looks are written: a
    // "Config.ini" made meanwhile by other writes holds no looks to load.
    bool FirstStartLooksInForce() const { return FStore.Current().Looks.FirstStartLooks; }
    // Opens the weather site: the forecast page entered, or the site's top.
    void LblWeatherURLClick();
    // "Same size for all", from the dialog or the tray menu item.
    void SetSameSize(bool sameSize);
    IMonthLooks &Months() const { return FMonths; }
    IProgramShell &Shell() const { return FShell; }
    TDateTime Today() const;
    // The first month shown is now `dd`: the "apply to" lists count from it.
    void InitDate(TDateTime dd);
    // After the month navigation of window 1: the months fields follow the
    // first month shown and are stored.
    void ShownMonthsMoved();

    // The looks of the settings and of each window.
    void SaveCalendarLooks();
    std::vector<TIniWrite> LooksWrites() const;

    QString ConfigIniFile() const;
    bool ConfigIniExists() const;

    // The settings as the dialog edits them. The looks, the weeks, the
    // alarms and the speech reach the store as they change; the months
    // through "OK", the forecast and the CalDAV account when it closes.
    TVeltraSettings Edit;
    TSettingsStore &Store() const { return FStore; }
    // Edit's `parts` into the store.
    void ApplyEdit(TSettingsParts parts) { FStore.Apply(Edit, parts); }

    // The names the rest of the program knew these settings by.
    int CalendarCount() const { return FStore.Current().Months.Count; }
    int ShowMonth() const { return Edit.Months.ShowMonth; }
    QString CalendarYearText() const { return QString::fromStdString(Edit.Months.YearField); }
    QString CalendarMonthText() const { return QString::fromStdString(Edit.Months.MonthField); }
    int MonthMode() const { return FStore.Current().MonthMode; }
    const TWeekSettings &Week() const { return FStore.Current().Week; }
    bool SameSize() const { return FStore.Current().Looks.SameSize; }
    TColor CalendarBackColor() const { return FStore.Current().Looks.BackColor; }
    TColor CalendarPanelColor() const { return FStore.Current().Looks.PanelColor; }
    bool IsTenmetu() const { return FStore.Current().Alarms.Blink; }
    int AlarmStyle() const { return StoredAlarmStyle(FStore.Current().Alarms.Style); }
    // The forecast as it follows the settings: the address as read at start,
    // then as the dialog last closed with it; half-typed text in the field
    // never reaches it.
    QString ForecastURL() const { return QString::fromStdString(FStore.Current().Forecast.Address); }
    TWeatherSource WeatherSource() const { return FStore.Current().Forecast.Source; }
    const TJmaPlace &JmaPlace() const { return FStore.Current().Forecast.Place; }
    const TWeatherSite &WeatherSite() const { return FStore.Current().Forecast.Site; }
    QString FontName() const { return QString::fromStdString(Edit.Looks.CalendarFont.Name); }

    // What the dialog's fields hold beyond the settings.
    QString WeatherURL; // the weather address field as typed
    // The caption over the weather address: the forecast's place once known.
    QString WeatherCaption = QStringLiteral("天気予報URL:");
    void ShowWeatherCaption(const QString &caption);
    QString CalendarMonthsText = QStringLiteral("1");
    bool StartUp = false;

    bool ConfigChangedByComboBox = false;
    bool CalendarMonthsConfigChanged = false;
    bool WeatherURLChanged = false;
    bool CreateShortCutOk = false;
    QString ALinkFilePath;
    // True while stored values are put into the dialog's widgets.
    bool UiLoading = false;
    // The password typed into the dialog goes to the secret store when it
    // closes and is forgotten here (empty: the stored one stays).
    QString CalDavPassword;
    // The areas of an office chosen in the dialog: asked through
    // LookUpJmaAreas (assigned by the forecast), answered by ShowJmaAreas.
    std::function<void(const QString &office)> LookUpJmaAreas;
    void ShowJmaAreas(const QString &office, const std::vector<TJmaArea> &areas);

    // Seams: the autostart folder, messages and the forecast's fetch
    // (assigned by the forecast; empty until it exists).
    std::unique_ptr<IAutostart> Autostart;
    std::function<void(const QString &)> Message;
    std::function<void()> GetWeather;
    // Empty until the dialog is first opened.
    std::unique_ptr<TConfigDialogUi> Ui;

signals:
    // The creation ended: the start-up phase is over and the tick may run.
    void StartFinished();
    // The months shown moved or grew: which one shows today may have changed.
    void ShownMonthsChanged();
    // A CalDAV password typed into the dialog, for the desktop's secret store.
    void CalDavPasswordGiven(const std::string &address, const std::string &user, const std::string &password);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    // An address of the old form, rewritten and written back at once.
    void RewriteOldWeatherURL();
    // The looks are in "Config.ini" now, a first start's too.
    void LooksWritten();
    // "ShowMonth" and "Month" as the months fields hold them, and "Count"
    // when `count` is above 0.
    void WriteShownMonths(int count);

    // The store's changes from outside the dialog reach its copy.
    void StoreChanged(TSettingsParts parts);

    TSettingsStore &FStore;
    IMonthLooks &FMonths;
    IProgramShell &FShell;
    IClock &FClock;
    bool FSameSizeShown = true;
    bool FProgramEnding = false;
    // The first month the "apply to" lists count from.
    TDateTime FTekiyoDate = 0;
};

} // namespace veltra
