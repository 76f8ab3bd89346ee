// The month windows' count and the per-window keys of "Config.ini" that the
// window set, the tray menu and the settings share.
#pragma once

#include <string>

namespace veltra {

inline constexpr int kMaxCalendars = 12;

// [Calendar] key of month n's background opacity.
inline std::string AlphaBlendKey(int n)
{
    return "AlphaBlendValue_" + std::to_string(n);
}

} // namespace veltra
