#include "platform/clock.h"

#include <chrono>
#include <ctime>

namespace veltra {
namespace {

class TSystemClock final : public IClock {
public:
    TDateTime Now() const override
    {
        const auto now = std::chrono::system_clock::now();
        const std::time_t secs = std::chrono::system_clock::to_time_t(now);
        std::tm local{};
        localtime_r(&secs, &local);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
        const TDateTime day = EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
        const double fraction =
            (local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + static_cast<double>(ms) / 1000.0) / 86400.0;
        return day + fraction;
    }

    std::uint32_t TickCount() const override
    {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        // The cast keeps the low 32 bits, so the count wraps after about 49.7 days.
        return static_cast<std::uint32_t>(ms);
    }
};

} // namespace

IClock &SystemClock()
{
    static TSystemClock clock;
    return clock;
}

} // namespace veltra
