// Time reaches the rest of the program through this seam, so that tests can
// pass a clock of their own and never depend on the real time of day.
#pragma once

#include "platform/date_time.h"

#include <cstdint>

namespace veltra {

class IClock {
public:
    virtual ~IClock() = default;
    // Local date and time of day.
    virtual TDateTime Now() const = 0;
    // Milliseconds since some fixed moment, wrapping at 2^32 like the tick
    // counter the program's throttles were written against.
    virtual std::uint32_t TickCount() const = 0;
};

// The machine's clock in the local time zone.
IClock &SystemClock();

// Absolute difference of two tick counts; a wrap of the counter between
// them reads as a large gap, the way the throttles have always treated it.
inline std::uint32_t TickDistance(std::uint32_t a, std::uint32_t b)
{
    return a >= b ? a - b : b - a;
}

} // namespace veltra
