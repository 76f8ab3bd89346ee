// What the schedule store holds for one day, as a month grid draws it.
#pragma once

#include "platform/color_math.h"

#include <string>

namespace veltra {

// The dated and yearly day colours, the mark (the yearly one wins when set),
// the first schedule line (the yearly one wins when it has lines) and whether
// the user marked the day as a holiday.
struct TDayCellData {
    TColor DatedBack = -1;
    TColor YearlyBack = -1;
    int Mark = 0;
    std::string Text;
    bool PersonalHoliday = false;
};

} // namespace veltra
