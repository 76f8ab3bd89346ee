// Which days a change touched, so that only their cells are painted again: a
// sync that took in two days repaints two cells, not twelve months.
#pragma once

#include "platform/date_time.h"

#include <utility>
#include <vector>

namespace veltra {

struct TChangedDays {
    std::vector<TDateTime> Dates;            // dated entries and events, whole days
    std::vector<std::pair<int, int>> Yearly; // (month, day) of every year
    bool All = false;                        // too much to say: everything may have changed

    bool Empty() const { return !All && Dates.empty() && Yearly.empty(); }
    void Add(const TChangedDays &other)
    {
        All = All || other.All;
        Dates.insert(Dates.end(), other.Dates.begin(), other.Dates.end());
        Yearly.insert(Yearly.end(), other.Yearly.begin(), other.Yearly.end());
    }
};

} // namespace veltra
