// When the windows' layout is stored: a while after the last change of it,
// so that a drag or a run of wheel notches writes the file once, and an end
// that never reaches the close (a lost X server, a kill) still keeps it.
#pragma once

#include <cstdint>

namespace veltra {

class TLayoutStoreDelay {
public:
    static constexpr std::uint32_t kDelayMs = 2000;
    // A window moved, was resized, shown or hidden, or faded at `now` (ms).
    void Changed(std::uint32_t now);
    // True once, at the first call kDelayMs or more after the last change;
    // the tick count may wrap around meanwhile.
    bool Due(std::uint32_t now);

private:
    bool FPending = false;
    std::uint32_t FChangedAt = 0;
};

} // namespace veltra
