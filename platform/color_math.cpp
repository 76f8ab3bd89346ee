#include "platform/color_math.h"

#include <algorithm>
#include <span>
#include <cmath>
#include <cstdlib>

namespace veltra {

TColor DefaultSystemColor(int index)
{
    // The default colours of the desktop the original program ran on, by
    // system colour index, as 0x00BBGGRR.
    static constexpr TColor kDefaults[kSystemColorCount] = {
        0xC8C8C8, // scroll bar
        0x000000, // desktop
        0xD1B499, // active caption
        0xDBCDBF, // inactive caption
        0xF0F0F0, // menu
        0xFFFFFF, // window
        0x646464, // window frame
        0x000000, // menu text
        0x000000, // window text
        0x000000, // caption text
        0xB4B4B4, // active border
        0xFCF7F4, // inactive border
        0xABABAB, // application workspace
        0xD77800, // highlight
        0xFFFFFF, // highlighted text
        0xF0F0F0, // button face
        0xA0A0A0, // button shadow
        0x6D6D6D, // grey text
        0x000000, // button text
        0x000000, // inactive caption text
        0xFFFFFF, // button highlight
        0x696969, // 3D dark shadow
        0xE3E3E3, // 3D light
        0x000000, // tooltip text
        0xE1FFFF, // tooltip background
        0x000000, // (unused)
        0xCC6600, // hot-tracked item
        0xEAD1B9, // active caption's gradient
        0xF2E4D7, // inactive caption's gradient
        0xFF9933, // menu highlight
        0xF0F0F0, // menu bar
    };
    return index >= 0 && index < kSystemColorCount ? kDefaults[index] : 0;
}

// 2.5 gives 2 and 3.5 gives 4. Because floor goes down for negatives too, -2.5 starts from -3 with
// a difference of 0.5 and ends at -2.
int RoundHalfEven(double x)
{
    const double f = std::floor(x);
    const double diff = x - f;
    long long r = static_cast<long long>(f);
    if (diff > 0.5 || (diff == 0.5 && (r % 2 != 0)))
        ++r;
    return static_cast<int>(r);
}

THls ColorToHls(TColor c)
{
    const int r = RedOf(c), g = GreenOf(c), b = BlueOf(c);
    const int mx = std::max({r, g, b});
    const int mn = std::min({r, g, b});
    THls out;
    out.L = ((mx + mn) * 240 + 255) / 510;
    // A grey has no hue, and the divisions by d below would be by zero; black would also make the
    // saturation's divisor zero. The fixed hue 160 has no effect in HlsToColor while S is 0.
    if (mx == mn) {
        out.S = 0;
        out.H = 160;
        return out;
    }
    const int d = mx - mn;
    // The rule adds exact halves before truncating; doubling both sides keeps
    // it in integers.
    if (out.L <= 120)
        out.S = (2 * d * 240 + (mx + mn)) / (2 * (mx + mn));
    else
        out.S = (2 * d * 240 + (510 - mx - mn)) / (2 * (510 - mx - mn));
    const int rd = (2 * (mx - r) * 40 + d) / (2 * d);
    const int gd = (2 * (mx - g) * 40 + d) / (2 * d);
    const int bd = (2 * (mx - b) * 40 + d) / (2 * d);
    int h;
    if (r == mx)
        h = bd - gd;
    else if (g == mx)
        h = 80 + rd - bd;
    else
        h = 160 + gd - rd;
    // Magenta (255, 0, 255) gives bd - gd = 0 - 40 = -40, which becomes 200.
    if (h < 0)
        h += 240;
    if (h > 240)
        h -= 240;
    out.H = h;
    return out;
}

namespace {

// Height of one channel at hue h, between the low level m1 and the high level m2: a ramp over 40
// steps, a plateau over 80, a ramp down, then flat. One wrap is enough, as callers shift a hue of
// 0-240 by at most 80.
double HuePart(double m1, double m2, double h)
{
    if (h < 0)
        h += 240;
    else if (h > 240)
        h -= 240;
    double v;
    if (h < 40)
        v = m1 + ((m2 - m1) * h + 20) / 40;
    else if (h < 120)
        v = m2;
    else if (h < 160)
        v = m1 + ((m2 - m1) * (160 - h) + 20) / 40;
    else
        v = m1;
    return RoundHalfEven(v);
}

int Channel(double v)
{
    return std::clamp(RoundHalfEven(v), 0, 255);
}

} // namespace

TColor HlsToColor(const THls &hls)
{
    const double l = hls.L, s = hls.S, h = hls.H;
    if (hls.S == 0) {
        const int v = Channel(l * 255 / 240);
        return MakeColor(v, v, v);
    }
    // Pure red (H 0, L 120, S 240) gives m2 = 240.5 and m1 = -0.5; red then comes to 255.5, rounds
    // to 256 and is cut to 255 by Channel.
    const double m2 = hls.L <= 120 ? (l * (240 + s) + 120) / 240 : l + s - (l * s + 120) / 240;
    const double m1 = 2 * l - m2;
    const int r = Channel((HuePart(m1, m2, h + 80) * 255 + 120) / 240);
    const int g = Channel((HuePart(m1, m2, h) * 255 + 120) / 240);
    const int b = Channel((HuePart(m1, m2, h - 80) * 255 + 120) / 240);
    return MakeColor(r, g, b);
}

TColor HighlightColor(TColor c)
{
    // White has L = 240, and 290 would be too high, so it drops to 190 and comes back as grey 202.
    // A colour with L below 50 always goes lighter, so L cannot become negative.
    THls hls = ColorToHls(c);
    // Lighter unless the colour is light and strongly saturated; and darker
    // too where lighter would run into white, or today's cell on a white or
    // pale month would look like any other day.
    if ((hls.S <= 220 || hls.L < 50) && hls.L + 50 <= 240)
        hls.L += 50;
    else
        hls.L -= 50;
    return HlsToColor(hls);
}

TColor InvertColor(TColor c)
{
    return MakeColor(255 - RedOf(c), 255 - GreenOf(c), 255 - BlueOf(c));
}

TColor MixColor(TColor a, TColor b)
{
    return MakeColor((RedOf(a) + RedOf(b)) / 2, (GreenOf(a) + GreenOf(b)) / 2, (BlueOf(a) + BlueOf(b)) / 2);
}

namespace {

double Linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

double RelativeLuminance(TColor c)
{
    return 0.2126 * Linear(RedOf(c)) + 0.7152 * Linear(GreenOf(c)) + 0.0722 * Linear(BlueOf(c));
}

double ContrastRatio(TColor a, TColor b)
{
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

namespace {

// The weakest contrast of `c` with any of the texts drawn on it.
double LeastContrast(TColor c, std::span<const TColor> texts)
{
    double least = 1e9;
    for (const TColor t : texts)
        least = std::min(least, ContrastRatio(c, t));
    return least;
}

// The fill of `start`'s hue and saturation nearest in luminance to it that
// reaches `target` under every text; false when none does.
bool NearestReadable(const THls &start, std::span<const TColor> texts, double target, int avoidL, int apart,
                     TColor &out, double &bestRatio)
{
    for (int step = 0; step <= 240; ++step) {
        for (const int l : {start.L + step, start.L - step}) {
            if (l < 0 || l > 240 || std::abs(l - avoidL) < apart)
                continue;
            const TColor c = HlsToColor({start.H, l, start.S});
            const double ratio = LeastContrast(c, texts);
            if (ratio >= target) {
                out = c;
                return true;
            }
            if (ratio > bestRatio) {
                bestRatio = ratio;
                out = c;
            }
        }
    }
    return false;
}

} // namespace

TColor ReadableFill(TColor fill, TColor text, double target, TColor avoid)
{
    return ReadableFill(fill, std::span<const TColor>(&text, 1), target, avoid);
}

TColor ReadableFill(TColor fill, std::span<const TColor> texts, double target, TColor avoid)
{
    constexpr int kApart = 20;
    const THls start = ColorToHls(fill);
    const int avoidL = avoid < 0 ? -1000 : ColorToHls(avoid).L;
    if (LeastContrast(fill, texts) >= target && std::abs(start.L - avoidL) >= kApart)
        return fill;
    TColor out = fill;
    double bestRatio = -1;
    if (NearestReadable(start, texts, target, avoidL, kApart, out, bestRatio))
        return out;
    // Bold day numbers read as large text; better that than a fill that
    // hides them or looks like every other day.
    if (target > kLargeTextContrast &&
        NearestReadable(start, texts, kLargeTextContrast, avoidL, kApart, out, bestRatio))
        return out;
    return out;
}

TColor OutlineColor(TColor text)
{
    return ContrastRatio(text, 0x000000) >= ContrastRatio(text, 0xFFFFFF) ? 0x000000 : 0xFFFFFF;
}

} // namespace veltra
