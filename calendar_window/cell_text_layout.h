// How the names under a day number fit their cell: the holiday name, the
// first schedule line and the solar term. Stated without a font, so the
// choices can be checked with made-up widths: the caller measures.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace veltra {

struct TCellTextLine {
    std::u16string Text;
    int Size = 0; // font size in points
    bool operator==(const TCellTextLine &) const = default;
};

struct TCellTextSpace {
    int Width = 0;     // pixels a line may take
    int Height = 0;    // pixels below the day number
    int BaseSize = 0;  // the size names are drawn at when they fit
    int FloorSize = 0; // smallest size still read comfortably
};

// Width of a text at a size, and the distance from one line to the next.
using TTextWidth = std::function<int(const std::u16string &text, int size)>;
using TLinePitch = std::function<int(int size)>;

inline constexpr char16_t kEllipsis = u'\u2026';
// Names shrink to fit down to this many points and no further: Japanese
// below it turns to smudges on an ordinary screen.
inline constexpr int kNameFloorSize = 7;

// Lines to draw, top to bottom. In order of preference, each at the largest
// size from BaseSize down to FloorSize where it works: all names on one line;
// each name on a line of its own; a name too wide for one line broken into
// two. Failing all of these, the lines that fit at FloorSize, each name cut
// with an ellipsis where it has to be. Empty names are left out; nothing is
// returned when not one line fits the height.
std::vector<TCellTextLine> FitCellText(const std::vector<std::u16string> &names, const TCellTextSpace &space,
                                       const TTextWidth &width, const TLinePitch &pitch);

// The longest start of `text` that fits `width` with an ellipsis after it;
// the text itself when it fits whole.
std::u16string Ellipsize(const std::u16string &text, int width,
                         const std::function<int(const std::u16string &)> &measure);

} // namespace veltra
