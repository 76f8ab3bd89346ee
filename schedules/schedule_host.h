// What the schedule windows need from the rest of the program: the store,
// the time, a day's information, the alarm settings, the month windows they
// stand over and the one-second tick. The program implements it; a test puts
// a stand-in.
#pragma once

#include "model/alarm_settings.h"
#include "platform/clock.h"
#include "platform/date_time.h"
#include "rules/almanac_lookup.h"
#include "schedules/schedule_editor_content.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>

class QScreen;

namespace veltra {

class TScheduleStore;

// A month window's grid under a point on the screen.
struct TGridSpot {
    QPoint Origin; // the grid's top-left on the screen
    QSize Size;    // the grid's size
    int Column = 0, Row = 0;
    int Year = 0, Month = 0;
    int Day = 0;        // the day of the month in that cell; 0 off the days
    QString FontFamily; // the grid's face
};

class IScheduleHost {
public:
    virtual ~IScheduleHost() = default;

    // Null while the program has no store.
    virtual TScheduleStore *Store() = 0;
    virtual IClock &Clock() = 0;
    virtual TDateTime Today() const = 0;
    // Still starting: the editor and the search do nothing yet.
    virtual bool IsStart() const = 0;
    virtual TWeeklyHolidays WeeklyHolidays() const = 0;
    virtual TAlarmSettings AlarmSettings() const = 0;
    // Solar term, rokuyo, forecast and holiday of a day; asks, changes nothing.
    virtual TDayInfo DayInfo(TDateTime d) const = 0;
    // The forecast picture of forecast day `index`; null when there is none.
    virtual QImage WeatherPicture(int index) const = 0;
    // Speaks a day's summary when the person has speech switched on: the
    // editor's text as the editor shows it, in the editor's mode (`yearly`:
    // the every-year entry).
    virtual void SpeakDay(TDateTime d, bool yearly, const QString &editorText) = 0;

    // The month windows, numbered from 1. The active one is the last one the
    // person used; the chosen day is the one the menu's day commands act on.
    virtual int ActiveCalFormNo() const = 0;
    virtual void SetActiveCalFormNo(int calNo) = 0;
    virtual void SetChosenDay(int calNo, TDateTime d) = 0;
    // The background colour of month window n (0x00BBGGRR), if it exists.
    virtual std::optional<int> WindowColor(int calNo) const = 0;
    // The screen month window n is on; null when it does not exist.
    virtual QScreen *WindowScreen(int calNo) const = 0;
    // The first month window showing that month; 0 when none does.
    virtual int WindowShowing(int year, int month) const = 0;
    virtual std::optional<TGridSpot> GridSpot(int calNo, const QPoint &globalPos) const = 0;
    virtual void RepaintWindow(int calNo) = 0;
    virtual void RepaintDay(TDateTime d) = 0;

    // Stops the one-second tick for a change it must not see halfway;
    // returns whether it was running, for ResumeTick.
    virtual bool PauseTick() = 0;
    virtual void ResumeTick(bool wasRunning) = 0;

    // Another program changed schedule files: the store takes in what they
    // hold now, and the months and the alarms show it.
    virtual void CatchUpWithDisk() = 0;

    // An entry was saved: the program may pass it on (the CalDAV sync).
    virtual void SchedulesSaved() {}
};

} // namespace veltra
