// The tick's schedule work: the blink step, the message before a scheduled
// time and the start of a day's blinking.
#pragma once

#include "schedules/schedule_alarm.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <QMessageBox>

namespace veltra {

class TVeltraMainForm;

class TScheduleAlarms : public QObject {
    Q_OBJECT
public:
    explicit TScheduleAlarms(TVeltraMainForm &mainForm);

    // Blink step, then the message check, then the blink check.
    void AlarmTick();

    // The open alarm message, if any.
    QMessageBox *AlarmBox() const { return FBox; }

private:
    void ShowAlarm(const TAlarmMatch &match, int leadMinutes);

    TVeltraMainForm &FMainForm;
    TAlarmChecker FChecker;
    QPointer<QMessageBox> FBox;
    QTimer FAfterWait;
};

// Stops a running blink and redraws its day; for the settings dialog, when
// blinking is switched off or its lead time changes.
void StopScheduleBlink(TVeltraMainForm &mainForm);

} // namespace veltra
