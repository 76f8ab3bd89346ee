// The controller and the settings object as the month window set sees them.
#pragma once

#include "calendar_window/calendar_windows.h"

namespace veltra {

// A forward declaration is enough, since this header only binds a reference; the .cpp includes the
// full type.
class TVeltraMainForm;

class TCalendarWindowsHost final : public ICalendarWindowsHost {
public:
    explicit TCalendarWindowsHost(TVeltraMainForm &mainForm) : FMain(mainForm) {}

    ICalendarFormHost &FormHost() override;
    IWindowStack &Stack() override;
    TCalendarWindowsSettings Settings() const override;
    void SetMonthFields(int year, int month) override;
    std::string DataFolder() const override;
    int ShowTimeCalendarNo() const override;
    int StoredTodayCalendarNo() const override;
    QString TimeText() const override;
    bool CalendarsShown() const override;
    void FirstMonthChanged(TDateTime first) override;
    void WindowsArranged(const std::vector<TRect> &places) override;

private:
    // Not owned: the main form has to outlive this object, and being a reference it can be neither
    // null nor changed later.
    TVeltraMainForm &FMain;
};

} // namespace veltra
