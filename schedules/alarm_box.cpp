#include "schedules/alarm_box.h"

#include "schedules/schedule_boxes.h"
#include "schedules/schedule_host.h"
#include "schedules/schedule_store.h"

#include <cmath>

namespace veltra {
namespace {

// After the box closes, no second message starts for a moment, so a box
// closed at once cannot come back for the same time.
constexpr int kAfterWaitMs = 3000;

} // namespace

TScheduleAlarms::TScheduleAlarms(IScheduleHost &host) : FHost(host)
{
    Blink.RepaintDay = [this](TDateTime day) { FHost.RepaintDay(day); };
    FAfterWait.setSingleShot(true);
    FAfterWait.setInterval(kAfterWaitMs);
    connect(&FAfterWait, &QTimer::timeout, this, [this] { IsAlarming = false; });
    RefreshDayLists();
}

void TScheduleAlarms::RefreshDayLists()
{
    FListsDay = FHost.Today();
    if (const TScheduleStore *store = FHost.Store()) {
        GetOneDaySchedule(*store, FListsDay, FListsDay, TodayScheduleSL, TomorrowScheduleSL);
        GetOneDaySchedule(*store, FListsDay + 1, FListsDay, TodayScheduleSL, TomorrowScheduleSL);
    }
}

void TScheduleAlarms::AlarmTick()
{
    if (FHost.Today() != FListsDay)
        RefreshDayLists();
    const TDateTime now = FHost.Clock().Now();
    Blink.Step(now);
    const TAlarmSettings settings = FHost.AlarmSettings();
    const std::int64_t nowMs = ToMilliseconds(now);
    const TDateTime today = std::floor(now);
    if (settings.Alarm && !IsAlarming) {
        if (const auto m = FChecker.CheckMessage(today, TodayScheduleSL, TomorrowScheduleSL, nowMs, settings.AlarmLead))
            ShowAlarm(*m, settings.AlarmLead);
    }
    if (settings.Blink && !Blink.IsDoing()) {
        if (const auto m = FChecker.CheckBlink(today, TodayScheduleSL, TomorrowScheduleSL, nowMs, settings.BlinkLead))
            Blink.Start(m->Day, static_cast<double>(m->TimeMs) / 86'400'000.0);
    }
    FChecker.EndTick(nowMs);
}

void TScheduleAlarms::StopBlink()
{
    if (!Blink.IsDoing())
        return;
    const bool ticking = FHost.PauseTick();
    Blink.Stop();
    FHost.ResumeTick(ticking);
}

void TScheduleAlarms::ShowAlarm(const TAlarmMatch &match, int leadMinutes)
{
    IsAlarming = true;
    FAfterWait.stop();
    const QString text = QStringLiteral("予定時刻") + QString::number(leadMinutes) + QStringLiteral("分前です。") +
                         QStringLiteral("\r\n") + QString::fromStdString(match.Line);
    FBox = ShowScheduleBox(QMessageBox::Information, text, OpenScheduleEditor());
    FBox->setObjectName(QStringLiteral("AlarmBox"));
    connect(FBox, &QMessageBox::finished, this, [this] { FAfterWait.start(); });
}

} // namespace veltra
