// Remembers a text per day for a pure look-up such as the solar term, which
// every repaint of every grid asks for again and which never changes for a
// given day. Bounded so a long run of navigation cannot grow it for ever.
#pragma once

#include "platform/date_time.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

namespace veltra {

class TDayMemo {
public:
    explicit TDayMemo(std::function<std::string(TDateTime)> lookUp, std::size_t capacity = 4096)
        : FLookUp(std::move(lookUp)), FCapacity(capacity)
    {
    }

    const std::string &Get(TDateTime date)
    {
        const auto day = static_cast<std::int64_t>(std::floor(date));
        auto it = FTexts.find(day);
        if (it != FTexts.end())
            return it->second;
        if (FTexts.size() >= FCapacity)
            FTexts.clear();
        return FTexts.emplace(day, FLookUp(static_cast<TDateTime>(day))).first->second;
    }

private:
    std::function<std::string(TDateTime)> FLookUp;
    std::size_t FCapacity;
    std::unordered_map<std::int64_t, std::string> FTexts;
};

} // namespace veltra
