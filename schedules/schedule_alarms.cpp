/*
 * Runs the alarm work of one clock tick and puts what the checks find on the screen. One reading
 * of the clock serves both checks, and the tick is recorded at the end even when a check was
 * skipped. IsAlarming holds back further messages once a box opens, and FAfterWait clears it three
 * seconds after the box closes. IsScheduleTenmetuDoing keeps a second blink from starting while
 * one runs.
 */
#include "schedules/schedule_alarms.h"

#include "app/main_form.h"
#include "schedules/schedule_boxes.h"
#include "settings_dialog/config_form.h"

#include <cmath>

namespace veltra {
namespace {

// After the box closes, no second message starts for a moment, so a box
// closed at once cannot come back for the same time.
constexpr int kAfterWaitMs = 3000;

} // namespace

TScheduleAlarms::TScheduleAlarms(TVeltraMainForm &mainForm) : FMainForm(mainForm)
{
    FAfterWait.setSingleShot(true);
    FAfterWait.setInterval(kAfterWaitMs);
    connect(&FAfterWait, &QTimer::timeout, this, [this] { FMainForm.IsAlarming = false; });
}

void TScheduleAlarms::AlarmTick()
{
    // Comes first, so a blink started below takes its first step in the next tick.
    FMainForm.BlinkStep();
    const TVeltraConfigForm *cfg = FMainForm.ConfigForm;
    const TDateTime now = FMainForm.Clock.Now();
    const std::int64_t nowMs = ToMilliseconds(now);
    const TDateTime today = std::floor(now);
    if (cfg && cfg->CheckBoxAlarm && !FMainForm.IsAlarming) {
        if (const auto m = FChecker.CheckMessage(today, FMainForm.TodayScheduleSL, FMainForm.TomorrowScheduleSL,
                                                 nowMs, cfg->ComboBoxAlarmTime))
            ShowAlarm(*m, cfg->ComboBoxAlarmTime);
    }
    if (cfg && cfg->CheckBoxScheduleTenmetu && !FMainForm.IsScheduleTenmetuDoing) {
        if (const auto m = FChecker.CheckBlink(today, FMainForm.TodayScheduleSL, FMainForm.TomorrowScheduleSL,
                                               nowMs, cfg->ComboBoxScheduleTenmetuTime)) {
            FMainForm.IsScheduleTenmetuDoing = true;
            // The end goes back from milliseconds to days, the unit of TDateTime.
            FMainForm.TenmetuEndTime = static_cast<double>(m->TimeMs) / 86'400'000.0;
            FMainForm.IsTenmetuColor = true;
            FMainForm.TenmetuDay = m->Day;
            FMainForm.RepaintOneDayCalendar(m->Day);
        }
    }
    FChecker.EndTick(nowMs);
}

void TScheduleAlarms::ShowAlarm(const TAlarmMatch &match, int leadMinutes)
{
    FMainForm.IsAlarming = true;
    // A wait left running from an earlier box would clear IsAlarming while this one is open.
    FAfterWait.stop();
    const QString text = QStringLiteral("予定時刻") + QString::number(leadMinutes) + QStringLiteral("分前です。") +
                         QStringLiteral("\r\n") + QString::fromStdString(match.Line);
    FBox = ShowScheduleBox(QMessageBox::Information, text);
    FBox->setObjectName(QStringLiteral("AlarmBox"));
    connect(FBox, &QMessageBox::finished, this, [this] { FAfterWait.start(); });
}

// The blink check keeps no memory, so within the window the next tick starts the blink again if
// the option is still on.
void StopScheduleBlink(TVeltraMainForm &mainForm)
{
    if (!mainForm.IsScheduleTenmetuDoing)
        return;
    mainForm.IsScheduleTenmetuDoing = false;
    mainForm.IsTenmetuColor = false;
    mainForm.RepaintOneDayCalendar(mainForm.TenmetuDay);
}

} // namespace veltra
