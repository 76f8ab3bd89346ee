// The day's picture for a weather code of the national weather service,
// drawn by the program rather than fetched: a sun, a cloud, rain or snow,
// and for the codes that mix two of them both parts, side by side with an
// arrow for a change ("後", "から") or the second one small beside the first
// for a spell ("時々", "一時"). The text is SVG for the Qt layer to render.
#pragma once

#include <string>

namespace veltra {

inline constexpr int kJmaIconWidth = 47;
inline constexpr int kJmaIconHeight = 30;

// An SVG document of kJmaIconWidth x kJmaIconHeight; empty for a code
// outside the families.
std::string JmaIconSvg(int code);

} // namespace veltra
