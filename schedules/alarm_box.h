// The tick's schedule work: the blink step, the message before a scheduled
// time and the start of a day's blinking, over today's and tomorrow's
// schedule lines.
#pragma once

#include "schedules/schedule_alarm.h"
#include "schedules/schedule_blink.h"
#include "schedules/schedule_text.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <QMessageBox>

#include <functional>
#include <vector>

namespace veltra {

class IClock;
class IDaySource;
class IDesktopNotifications;
class IMonthGeometry;
class IProgramShell;
class TSettingsStore;
enum class TAlarmStyle;

class TScheduleAlarms : public QObject {
    Q_OBJECT
public:
    // Builds today's and tomorrow's lines from the store.
    TScheduleAlarms(IDaySource &days, IMonthGeometry &months, IProgramShell &shell, IClock &clock,
                    const TSettingsStore &settings);

    // Blink step, then the message check, then the blink check; a new day
    // first rebuilds the lines.
    void AlarmTick();
    // After a save: a yearly entry can be today's or tomorrow's in any year
    // shown, so both lists are rebuilt whatever day was edited.
    void RefreshDayLists();
    // The one stop of a blink (a save of the day, the blink option changed):
    // the tick is held while the day returns to its own colours.
    void StopBlink();

    // The open alarm message, if any.
    QMessageBox *AlarmBox() const { return FBox; }

    TScheduleBlink Blink;
    // A message is open, or has just closed: no second one starts.
    bool IsAlarming = false;
    TLineList TodayScheduleSL, TomorrowScheduleSL;

    // The desktop's notifications; none: every alarm is the box.
    IDesktopNotifications *Notifications = nullptr;
    // The notification's "開く": the editor of the alarm's day.
    std::function<void(TDateTime day)> OpenDay;
    // The notification's "5分後に再通知" brings the same alarm back this much later.
    static constexpr int kSnoozeMinutes = 5;
    // Alarms put off by the person that have not come back yet.
    std::size_t SnoozedCount() const { return FSnoozed.size(); }

signals:
    // The blink started, flipped or ended; the day's cell is repainted next.
    void BlinkChanged(bool doing, veltra::TDateTime day, bool inverted);

private:
    struct TSnoozed {
        std::int64_t DueMs = 0;
        TAlarmMatch Match;
        int LeadMinutes = 0;
    };
    void ShowAlarm(const TAlarmMatch &match, int leadMinutes, TAlarmStyle style);
    void ShowBox(const QString &text);
    void SendNotification(const TAlarmMatch &match, int leadMinutes, bool boxIfRefused);

    IDaySource &FDays;
    IMonthGeometry &FMonths;
    IProgramShell &FShell;
    IClock &FClock;
    const TSettingsStore &FSettings;
    TAlarmChecker FChecker;
    TDateTime FListsDay = 0;
    QPointer<QMessageBox> FBox;
    QTimer FAfterWait;
    std::vector<TSnoozed> FSnoozed;
};

} // namespace veltra
