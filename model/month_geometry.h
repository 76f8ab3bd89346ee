// The month windows as the windows standing over them see them: which grid
// cell lies under a point, which screen a month is on, which month shows a
// date, and their repaint (the set of month windows answers); and which month
// and day the person chose (the controller answers).
#pragma once

#include "model/changed_days.h"
#include "platform/date_time.h"

#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>

class QScreen;

namespace veltra {

// A month window's grid under a point on the screen.
struct TGridSpot {
    QPoint Origin; // the grid's top-left on the screen
    QSize Size;    // the grid's size
    int Column = 0, Row = 0;
    int Year = 0, Month = 0;
    int Day = 0;        // the day of the month in that cell; 0 off the days
    QString FontFamily; // the grid's face
};

class IMonthGeometry {
public:
    virtual ~IMonthGeometry() = default;

    // Month windows are numbered from 1; an unknown number has no spot,
    // no screen, no colour and no repaint.
    virtual std::optional<TGridSpot> GridSpot(int calNo, const QPoint &globalPos) const = 0;
    virtual QScreen *WindowScreen(int calNo) const = 0;
    // The background colour of month window n (0x00BBGGRR).
    virtual std::optional<int> WindowColor(int calNo) const = 0;
    // The first month window showing that month; 0 when none does.
    virtual int WindowShowing(int year, int month) const = 0;
    virtual void RepaintWindow(int calNo) = 0;
    // Only the cells of these days, in every month window that shows them.
    virtual void RepaintDays(const TChangedDays &days) = 0;
    void RepaintDay(TDateTime d) { RepaintDays(TChangedDays{{d}, {}, false}); }
};

// The month window the person used last and the day the menu's and the
// editor's day commands act on. The controller keeps them.
class IMonthChoice {
public:
    virtual ~IMonthChoice() = default;

    // 0 for none.
    virtual int ActiveWindowNo() const = 0;
    virtual void SetActiveCalFormNo(int calNo) = 0;
    virtual void SetChosenDay(int calNo, TDateTime d) = 0;
};

} // namespace veltra
