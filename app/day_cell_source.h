// What the grid draws for one day, read from the schedule store.
#pragma once

#include "calendar_window/month_grid_model.h"

namespace veltra {

class TScheduleStore;

// The day colour comes from the month's first dated record only; the mark and
// the line from the first record that holds the day; a yearly entry's colour,
// mark and lines win over the dated ones when it has them. A personal
// override is the first record of the month holding the day.
TDayCellData DayCellFromStore(const TScheduleStore &store, TDateTime date);

} // namespace veltra
