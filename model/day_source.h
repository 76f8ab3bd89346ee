// What the windows that show one day (the day popup, the editor, the alarms,
// the search) ask about days: the schedule store, what the almanac and the
// forecast say of a day, and the forecast's pictures. The program answers;
// a test puts a stand-in. Qt types only by name: the Qt targets that use it
// bring their own headers.
#pragma once

#include "model/day_cell.h"
#include "model/day_event.h"
#include "model/day_info.h"
#include "platform/date_time.h"

#include <vector>

class QImage;

namespace veltra {

class TScheduleStore;

class IDaySource {
public:
    virtual ~IDaySource() = default;

    // Null while the program has no store.
    virtual TScheduleStore *Store() const = 0;
    // What a month grid draws in the day's cell.
    virtual TDayCellData DayCell(TDateTime d) const = 0;
    // Solar term, rokuyo, forecast and holiday of a day, with what the popup
    // says of a coming day without a forecast and the forecast's credit.
    virtual TDayInfo DayInfo(TDateTime d) const = 0;
    // The picture of forecast day `index` (TDayInfo::PictureIndex); a null
    // image when there is none.
    virtual QImage WeatherPicture(int index) const = 0;
    // Other programs' events on the day, by start; a source without them
    // has none.
    virtual std::vector<TEventOccurrence> DayEvents(TDateTime d) const
    {
        (void)d;
        return {};
    }
};

} // namespace veltra
