/*
 * Raises schedule alarms as boxes or desktop notifications and blinks the day of a matching entry.
 * AlarmTick does the regular work: it renews the two day lists when the date changes, steps the
 * blink and asks FChecker for matches in those lists. A match goes through ShowAlarm to ShowBox,
 * SendNotification or both, and a notification's snooze action puts it into FSnoozed for a later
 * tick. IsAlarming, set by ShowBox and cleared by the FAfterWait timer, holds back further alarms
 * in AlarmTick.
 */
#include "schedules/alarm_box.h"

#include "platform/desktop_notifications.h"
#include "schedules/schedule_boxes.h"
#include "model/day_source.h"
#include "model/month_geometry.h"
#include "model/program_shell.h"
#include "platform/clock.h"
#include "settings/settings_store.h"
#include "schedules/day_cell_source.h"
#include "schedules/event_store.h"
#include "schedules/schedule_store.h"

#include <cmath>

namespace veltra {
namespace {

// After the box closes, no second message starts for a moment, so a box
// closed at once cannot come back for the same time.
constexpr int kAfterWaitMs = 3000;

QString AlarmHeading(int leadMinutes)
{
    return QStringLiteral("予定時刻") + QString::number(leadMinutes) + QStringLiteral("分前です。");
}

QString AlarmText(int leadMinutes, const std::string &line)
{
    return AlarmHeading(leadMinutes) + QStringLiteral("\r\n") + QString::fromStdString(line);
}

} // namespace

TScheduleAlarms::TScheduleAlarms(IDaySource &days, IMonthGeometry &months, IProgramShell &shell, IClock &clock,
                                 const TSettingsStore &settings)
    : FDays(days), FMonths(months), FShell(shell), FClock(clock), FSettings(settings)
{
    Blink.RepaintDay = [this](TDateTime day) {
        emit BlinkChanged(Blink.IsDoing(), Blink.Day(), Blink.IsInverted());
        FMonths.RepaintDay(day);
    };
    FAfterWait.setSingleShot(true);
    FAfterWait.setInterval(kAfterWaitMs);
    connect(&FAfterWait, &QTimer::timeout, this, [this] { IsAlarming = false; });
    // Reads FDays at once, so the day source must be ready for use when this object is built.
    RefreshDayLists();
}

// Of the events, only those with a time of day that begin on the listed day are added; one that
// runs on from the day before is left out.
void TScheduleAlarms::RefreshDayLists()
{
    FListsDay = std::floor(FClock.Now());
    if (const TScheduleStore *store = FDays.Store()) {
        GetOneDaySchedule(*store, FListsDay, FListsDay, TodayScheduleSL, TomorrowScheduleSL);
        GetOneDaySchedule(*store, FListsDay + 1, FListsDay, TodayScheduleSL, TomorrowScheduleSL);
    }
    // Other programs' timed events ring as the day's own timed lines do.
    for (const auto &[day, lines] :
         {std::pair{FListsDay, &TodayScheduleSL}, std::pair{FListsDay + 1, &TomorrowScheduleSL}})
        for (const TEventOccurrence &o : FDays.DayEvents(day))
            if (!o.AllDay && FirstDayOf(o) == day)
                lines->push_back(EventLine(o, day));
}

void TScheduleAlarms::AlarmTick()
{
    // Any difference counts, so a clock set back to an earlier day renews the lists too.
    if (std::floor(FClock.Now()) != FListsDay)
        RefreshDayLists();
    // One reading serves the rest of the tick, so the message, snooze and blink checks all judge
    // the same moment.
    const TDateTime now = FClock.Now();
    Blink.Step(now);
    const TAlarmSettings settings = FSettings.Current().Alarms;
    const std::int64_t nowMs = ToMilliseconds(now);
    const TDateTime today = std::floor(now);
    if (settings.Alarm && !IsAlarming) {
        if (const auto m = FChecker.CheckMessage(today, TodayScheduleSL, TomorrowScheduleSL, nowMs, settings.AlarmLead))
            ShowAlarm(*m, settings.AlarmLead, settings.Style);
    }
    // A put-off alarm comes back once nothing else is being shown.
    for (auto it = FSnoozed.begin(); it != FSnoozed.end() && !IsAlarming; ++it) {
        if (it->DueMs <= nowMs) {
            // Copied first because erase invalidates `it`; for the same reason the loop ends here,
            // and at most one put-off alarm returns per tick.
            const TSnoozed again = *it;
            FSnoozed.erase(it);
            ShowAlarm(again.Match, again.LeadMinutes, settings.Style);
            break;
        }
    }
    if (settings.Blink && !Blink.IsDoing()) {
        // Start takes days, not milliseconds: 43,200,000 ms / 86,400,000 is 0.5.
        if (const auto m = FChecker.CheckBlink(today, TodayScheduleSL, TomorrowScheduleSL, nowMs, settings.BlinkLead))
            Blink.Start(m->Day, static_cast<double>(m->TimeMs) / 86'400'000.0);
    }
    FChecker.EndTick(nowMs);
}

void TScheduleAlarms::StopBlink()
{
    if (!Blink.IsDoing())
        return;
    // Remembers whether the tick was running, so that ResumeTick can restore that state; keep the
    // two calls paired on every path.
    const bool ticking = FShell.PauseTick();
    Blink.Stop();
    FShell.ResumeTick(ticking);
}

// Without a usable notification service each style falls back to the box.
void TScheduleAlarms::ShowAlarm(const TAlarmMatch &match, int leadMinutes, TAlarmStyle style)
{
    // A notification holds nothing up: only an open box keeps the next
    // alarm back, and the checker shows each time once anyway.
    const bool notify = style != TAlarmStyle::Box && Notifications && Notifications->IsAvailable();
    // A refused notification may open a box only when it was the sole display; with Both, the box
    // below is opened anyway and a second would appear.
    if (notify)
        SendNotification(match, leadMinutes, style == TAlarmStyle::Notification);
    if (!notify || style == TAlarmStyle::Both)
        ShowBox(AlarmText(leadMinutes, match.Line));
}

void TScheduleAlarms::ShowBox(const QString &text)
{
    IsAlarming = true;
    // A refused notification can open a box while the wait after an earlier one still runs; its
    // timeout would clear IsAlarming under the new box.
    FAfterWait.stop();
    FBox = ShowScheduleBox(QMessageBox::Information, text, OpenScheduleEditor());
    FBox->setObjectName(QStringLiteral("AlarmBox"));
    // The wait begins when the box closes, not when it opens, however long it stays up.
    connect(FBox, &QMessageBox::finished, this, [this] { FAfterWait.start(); });
}

void TScheduleAlarms::SendNotification(const TAlarmMatch &match, int leadMinutes, bool boxIfRefused)
{
    TNotification n;
    n.Summary = AlarmHeading(leadMinutes).toStdString();
    n.Body = match.Line;
    // These keys must match the ones onAction compares with.
    n.Actions = {{"open", "開く"}, {"snooze", "5分後に再通知"}};
    // Captures copies of the match and lead, since an answer may come after this call has
    // returned.
    const auto onAction = [this, match, leadMinutes](const std::string &key) {
        // "default" is the click on the notification itself.
        if (key == "open" || key == "default") {
            if (OpenDay)
                OpenDay(match.Day);
        } else if (key == "snooze") {
            // The delay counts from the click, not from the alarm. The original lead is kept, so
            // the repeated text names the same number of minutes.
            FSnoozed.push_back({ToMilliseconds(FClock.Now()) + kSnoozeMinutes * 60'000, match, leadMinutes});
        }
    };
    const auto onFailed = [this, boxIfRefused, text = AlarmText(leadMinutes, match.Line)] {
        // The service went away between the question and the alarm.
        if (boxIfRefused)
            ShowBox(text);
    };
    Notifications->Notify(n, onAction, onFailed);
}

} // namespace veltra
