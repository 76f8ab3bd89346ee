// Colour arithmetic of the calendars. Colours are 0x00BBGGRR, red in the low
// byte. The hue/luminance/saturation scale runs 0-240, the scale the
// highlight rule was tuned on, so its integer rounding is reproduced exactly.
#pragma once

#include <span>

#include <cstdint>

namespace veltra {

using TColor = std::int32_t;

// The original program's system colours: 0xFF000000 with the index of one of
// the desktop's colours (clWindow is 0xFF000005, clBtnFace 0xFF00000F), which
// "Config.ini" holds as negative numbers. They stay stored as they are and
// stand for what the desktop shows; -1 (no colour) is none of them.
inline constexpr int kSystemColorCount = 31;
inline bool IsSystemColor(TColor c)
{
    const auto u = static_cast<std::uint32_t>(c);
    return (u & 0xFF000000u) == 0xFF000000u && (u & 0x00FFFFFFu) < kSystemColorCount;
}
// The plain colour of system colour `index`, as the original program's
// desktop shows it by default (clWindow white, clWindowText black); drawing
// takes the running desktop's own (qt_color.h).
TColor DefaultSystemColor(int index);
// `c` as 0x00BBGGRR: a system colour resolved, any other as it is.
inline TColor PlainColor(TColor c)
{
    return IsSystemColor(c) ? DefaultSystemColor(c & 0xFF) : c;
}

inline int RedOf(TColor c)
{
    return PlainColor(c) & 0xFF;
}
inline int GreenOf(TColor c)
{
    return (PlainColor(c) >> 8) & 0xFF;
}
inline int BlueOf(TColor c)
{
    return (PlainColor(c) >> 16) & 0xFF;
}
inline TColor MakeColor(int r, int g, int b)
{
    return r | (g << 8) | (b << 16);
}

// Nearest integer, an exact half going to the even neighbour.
int RoundHalfEven(double x);

struct THls {
    int H = 0;
    int L = 0;
    int S = 0;
};

THls ColorToHls(TColor c);
// Luminance may lie above 240; channels are cut to 0-255.
TColor HlsToColor(const THls &hls);

// Today's cell and the blinking day: 50 luminance steps lighter, or darker
// for colours that are already light and strongly saturated or that lighter
// would turn white.
TColor HighlightColor(TColor c);
TColor InvertColor(TColor c);
// Channel-wise average, as the bevel label blends its relief colours.
TColor MixColor(TColor a, TColor b);

// Contrast as the web's accessibility guidelines measure it: relative
// luminance of the linearised sRGB channels, and (L1 + 0.05) / (L2 + 0.05).
double RelativeLuminance(TColor c);
double ContrastRatio(TColor a, TColor b);
inline constexpr double kBodyTextContrast = 4.5;
inline constexpr double kLargeTextContrast = 3.0;

// `fill` with its hue and saturation kept and only its luminance moved,
// nearest first, until `text` reaches `target` on it. A fill meant to stand
// out from `avoid` (-1 for none) keeps at least 20 luminance steps from it.
// Where no luminance reaches the target, the large-text target is tried,
// then the luminance that comes closest.
TColor ReadableFill(TColor fill, TColor text, double target, TColor avoid = -1);
// The same for a fill under several texts (a day's number and the names
// below it, in another colour): every one of them reaches `target`.
TColor ReadableFill(TColor fill, std::span<const TColor> texts, double target, TColor avoid = -1);

// The outline round text over a see-through background: black or white,
// whichever stands further from the text. Every colour reaches 4.5:1 with
// one of the two (mid grey, the worst, reaches about 4.6:1), whatever shows
// through behind the outline.
TColor OutlineColor(TColor text);

} // namespace veltra
