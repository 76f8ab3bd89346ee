// A day's blinking before a scheduled time: the day's cell flips between its
// own colours and the blink colours each tick until the scheduled time, or
// until something stops it (a save of the day, the blink option changed).
#pragma once

#include "platform/date_time.h"

#include <functional>

namespace veltra {

class TScheduleBlink {
public:
    // Starts blinking `day` until `endTime`, in the blink colours first.
    void Start(TDateTime day, TDateTime endTime);
    // One tick: the colour flips; past the end time the day returns to its
    // own colours and the blink ends.
    void Step(TDateTime now);
    // Ends a running blink and redraws its day; false when none was running.
    bool Stop();

    bool IsDoing() const { return FDoing; }
    // Whether the day is drawn in the blink colours at this moment.
    bool IsInverted() const { return FInverted; }
    TDateTime Day() const { return FDay; }
    TDateTime EndTime() const { return FEndTime; }
    // For the grid: whether `date` is the blinking day, and its phase.
    bool IsBlinkDay(TDateTime date, bool &inverted) const;

    // Redraws one day's cell wherever it is shown.
    std::function<void(TDateTime day)> RepaintDay;

private:
    void Repaint(TDateTime day) const;

    bool FDoing = false;
    bool FInverted = false;
    TDateTime FDay = 0;
    TDateTime FEndTime = 0;
};

} // namespace veltra
