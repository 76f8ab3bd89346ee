// The schedule windows inside the program: their host over the controller
// and the settings object, and their entry points in the controller's hub.
#pragma once

#include "app/schedule_watch.h"
#include "platform/desktop_notifications.h"
#include "schedules/schedule_host.h"
#include "schedules/schedule_windows.h"

#include <functional>
#include <memory>

namespace veltra {

class TVeltraMainForm;

class TScheduleHost final : public IScheduleHost {
public:
    explicit TScheduleHost(TVeltraMainForm &mainForm) : FMainForm(mainForm) {}

    TScheduleStore *Store() override;
    IClock &Clock() override;
    TDateTime Today() const override;
    bool IsStart() const override;
    TWeeklyHolidays WeeklyHolidays() const override;
    TAlarmSettings AlarmSettings() const override;
    TDayInfo DayInfo(TDateTime d) const override;
    QImage WeatherPicture(int index) const override;
    void SpeakDay(TDateTime d, bool yearly, const QString &editorText) override;
    int ActiveCalFormNo() const override;
    void SetActiveCalFormNo(int calNo) override;
    void SetChosenDay(int calNo, TDateTime d) override;
    std::optional<int> WindowColor(int calNo) const override;
    QScreen *WindowScreen(int calNo) const override;
    int WindowShowing(int year, int month) const override;
    std::optional<TGridSpot> GridSpot(int calNo, const QPoint &globalPos) const override;
    void RepaintWindow(int calNo) override;
    void RepaintDay(TDateTime d) override;
    bool PauseTick() override;
    void ResumeTick(bool wasRunning) override;
    void CatchUpWithDisk() override;
    void SchedulesSaved() override;

    // The watch of the schedule files, once it exists.
    std::function<void()> CatchUp;

private:
    TVeltraMainForm &FMainForm;
};

// The schedule windows with their host, assigned to the controller's entry
// points for as long as this object lives.
class TWiredScheduleWindows {
public:
    explicit TWiredScheduleWindows(TVeltraMainForm &mainForm);
    ~TWiredScheduleWindows();

    TScheduleHost Host;
    TScheduleWindows Windows;
    TScheduleWatch Watch;
    // Goes first at the end, and with it what its notifications would call.
    std::unique_ptr<IDesktopNotifications> Notifications;

private:
    TVeltraMainForm &FMainForm;
};

} // namespace veltra
