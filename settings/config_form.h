// The settings object: holds every setting of the program, owns the month
// windows and their back windows, and sets them up. Created once at start-up
// and kept for the whole run; the dialog's tabs are built on top of it.
#pragma once

#include "calendar_window/back_window.h"
#include "calendar_window/month_grid_model.h"
#include "calendar_window/month_window.h"

#include <QDialog>
#include <QFont>

#include <array>
#include <functional>
#include <memory>

namespace veltra {

class TIniFile;
class TVeltraMainForm;

inline constexpr int kMaxCalendars = 12;

class TVeltraConfigForm : public QDialog {
    Q_OBJECT
public:
    explicit TVeltraConfigForm(TVeltraMainForm *mainForm);
    ~TVeltraConfigForm() override;

    // Creation: reads the settings, then sets up and shows the month windows
    // and ends the start-up phase.
    void FormCreate();
    void ReadSettings();
    void FinishCreation();

    void SetupCalendarForms();
    // The months-shown "OK": shows `count` months (windows created on first
    // need, the others only hidden), stores "Count" and ticks the menu's
    // count. The count sub-menu and the dialog's first tab both use it.
    void ApplyCalendarCount(int count);
    void InitDate(TDateTime dd);
    void ChangeCalendarPanelCaption();
    // Month navigation of window 1.
    void ChangeCalendarMonth();

    // Per-window looks.
    void LoadCalendarLooks(int n, const TIniFile *ini);
    void SaveCalendarLooks();
    void ApplyCalendarFont(int calNo);
    void ApplyCalendarBackColor(int calNo);

    QString ConfigIniFile() const;
    bool ConfigIniExists() const;

    // Window registry, indexed 1..12.
    std::array<TplCalendarForm *, kMaxCalendars + 1> CalForm{};
    std::array<TBackForm *, kMaxCalendars + 1> ABackForm{};
    int CalendarCount = 1;
    bool CalFormShowing = false;
    bool FontChangedByBtn = false;

    std::array<TColor, kMaxCalendars + 1> HolidayTextColor{};
    std::array<TColor, kMaxCalendars + 1> NoHolidayTextColor{};
    std::array<bool, kMaxCalendars + 1> IsCalFormTransparent{};
    std::array<bool, kMaxCalendars + 1> PanelFontDataExist{};

    // Values of the dialog's controls.
    int RadioGroupShowMonth = 0;
    QString LECalendarYear, LECalendarMonth;
    int ComboBoxMonthMode = 4;
    TWeekSettings Week; // first weekday, weekday notation, weekly holidays
    bool CheckBoxSameSize = true;
    TColor CalendarBackColor = 10757677;   // also the background colour box
    TColor CalendarPanelColor = 14579830;  // also the header colour box
    TColor ColorBoxHolidayTextColor = 8548821;
    TColor ColorBoxDayTextColor = 12042541;
    int TrackBarAlphaBlend = 87;
    QString LEWeatherURL;
    bool CheckBoxSpeakPlan = true;
    bool CheckBoxAlarm = true;
    int ComboBoxAlarmTime = 5;
    bool CheckBoxScheduleTenmetu = true;
    int ComboBoxScheduleTenmetuTime = 60;
    QString LblFontName;

    QFont CalendarFont;
    QColor CalendarFontColor;
    QFont SystemFont;
    QColor SystemFontColor;

private:
    void CreateCalendarForm(int n, int createdInPass, bool hasIni, const TIniFile *ini);
    void ShrinkCaptionWhile(TBevelLabel *label, const std::function<bool()> &tooWide);

    TVeltraMainForm *FMainForm;
};

} // namespace veltra
