/*
 * Keeps the state of one blinking day and asks for a redraw through RepaintDay after each change,
 * so that a redraw asking IsBlinkDay gets the new phase.
 */
#include "schedules/schedule_blink.h"

namespace veltra {

void TScheduleBlink::Start(TDateTime day, TDateTime endTime)
{
    FDoing = true;
    FEndTime = endTime;
    FInverted = true;
    FDay = day;
    Repaint(day);
}

void TScheduleBlink::Step(TDateTime now)
{
    if (!FDoing)
        return;
    FInverted = !FInverted;
    Repaint(FDay);
    // At exactly the end time the day still blinks; the first later tick ends it.
    if (now > FEndTime) {
        FDoing = false;
        FInverted = false;
        Repaint(FDay);
    }
}

bool TScheduleBlink::Stop()
{
    if (!FDoing)
        return false;
    FDoing = false;
    FInverted = false;
    Repaint(FDay);
    return true;
}

bool TScheduleBlink::IsBlinkDay(TDateTime date, bool &inverted) const
{
    inverted = FInverted;
    return FDoing && date == FDay;
}

void TScheduleBlink::Repaint(TDateTime day) const
{
    if (RepaintDay)
        RepaintDay(day);
}

} // namespace veltra
