// The controller as the month window set sees it.
#pragma once

#include "calendar_window/calendar_windows.h"

namespace veltra {

class TVeltraMainForm;

// Keeps no state of its own beyond the reference, so each answer is the form's value at the time
// of the call; the form must outlive this object.
class TCalendarWindowsHost final : public ICalendarWindowsHost {
public:
    explicit TCalendarWindowsHost(TVeltraMainForm &mainForm) : FMain(mainForm) {}

    ICalendarFormHost &FormHost() override;
    IWindowStack &Stack() override;
    int ShowTimeCalendarNo() const override;
    int StoredTodayCalendarNo() const override;
    QString TimeText() const override;
    void FirstMonthChanged(TDateTime first) override;
    void WindowsArranged(const std::vector<TRect> &places) override;

private:
    TVeltraMainForm &FMain;
};

} // namespace veltra
