// The program as the settings object and its dialog see it: the controller,
// its tray menu and tick, and the month window set.
#pragma once

#include "settings_dialog/settings_host.h"

namespace veltra {

// A forward declaration is enough because only a reference is held, which spares the users of this
// header the controller's own.
class TVeltraMainForm;

// Holds no state besides the reference to the controller. The methods that reach month windows
// dereference its Calendars pointer untested, so the window set must exist before they are called.
class TSettingsHost final : public ISettingsHost {
public:
    explicit TSettingsHost(TVeltraMainForm &mainForm) : FMain(mainForm) {}

    bool IsStart() const override;
    TDateTime Today() const override;
    std::string DataFolder() const override;
    void ShowMessage(const QString &text) override;
    void ReportWriteError(const std::exception &e) override;
    bool OpenAddress(const QString &address) override;
    void ShowHelp() override;
    // Meant to be asked before ShowVersion, which emits its signal without checking.
    bool CanShowVersion() const override;
    void ShowVersion() override;
    void StopBlink() override;
    void FinishStart() override;
    // Returns whether the tick was running; the caller keeps this to decide on StartTick.
    bool PauseTick() override;
    void StartTick() override;
    void SetupWindows(bool hideFirst) override;
    void UpdateTodayCalendarNo() override;
    bool WindowExists(int calNo) const override;
    TWindowLooksView WindowLooks(int calNo) const override;
    // May hold fewer entries than there are windows, as it ends at the first incomplete one.
    std::vector<TWindowLooksView> ShownLooks() const override;
    bool FirstShownMonth(int &year, int &month) const override;
    void SavePanelFonts() const override;
    void ChangeCaptions() override;
    void RepaintCalendars() override;
    void ApplyCalendarFont(int calNo) override;
    void ApplyCalendarBackColor(int calNo) override;
    void SetDayTextColor(int calNo, TColor c) override;
    void SetHolidayTextColor(int calNo, TColor c) override;
    void SetPanelColor(int calNo, TColor c) override;
    void SetAlpha(int calNo, int value) override;
    // Does nothing for a number without a window, as does SetWindowSize.
    void SetTextOutline(int calNo, bool outline) override;
    void SetFontChangedByBtn(bool changed) override;
    void SetWindowSize(int calNo, QSize size) override;
    void Resized(int calNo, bool toAll) override;
    void SameSizeAsFirst() override;
    void StoreCalDavPassword(const std::string &address, const std::string &user, const std::string &password) override;
    void CalDavSettingsChanged() override;

private:
    // Not owned: the controller must outlive this object.
    TVeltraMainForm &FMain;
};

} // namespace veltra
