#include "platform/start_trace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace veltra {

namespace {

// Static initialisation runs before main(), close enough to the exec for a
// start that takes a few hundred milliseconds.
const auto kProcessBegan = std::chrono::steady_clock::now();

bool TraceOn()
{
    static const bool on = [] {
        const char *v = std::getenv("VELTRA_START_TRACE");
        return v && std::strcmp(v, "0") != 0 && *v;
    }();
    return on;
}

} // namespace

void StartMark(const char *step)
{
    if (!TraceOn())
        return;
    const std::chrono::duration<double, std::milli> since = std::chrono::steady_clock::now() - kProcessBegan;
    // The wall clock too, so that a script can time the step from the launch.
    const std::chrono::duration<double> wall = std::chrono::system_clock::now().time_since_epoch();
    std::fprintf(stderr, "Veltra start: %6.1f ms %s (at %.6f)\n", since.count(), step, wall.count());
}

} // namespace veltra
