// What the settings dialog asks of the month windows beyond the settings
// they follow: their fonts, opacity and size, which are the windows' own
// (the wheel, the tray and the desktop change them), rebuilding them for a
// new count, and the month they start from. The set of month windows
// answers it; the dialog's tests put a stand-in.
#pragma once

#include "settings/font_file.h"

namespace veltra {

// A month window's grid and header fonts, each with its colour.
struct TMonthFonts {
    TFontFileRecord Grid, Panel;
};

struct TMonthOpacity {
    int Alpha = 0; // the back window's, 0 see-through … 255 opaque
    bool Transparent = false;
};

class IMonthLooks {
public:
    virtual ~IMonthLooks() = default;

    // Whether month window n (1 … 12) was made.
    virtual bool Exists(int n) const = 0;
    virtual TMonthFonts Fonts(int n) const = 0;
    virtual TMonthOpacity OpacityOf(int n) const = 0;
    // The dialog's slider: a month at 0 is see-through.
    virtual void SetOpacity(int n, int alpha) = 0;
    virtual int Width(int n) const = 0;
    virtual int Height(int n) const = 0;
    // Window n takes a size; FitSizes then lays it out, with `toAll` gives
    // every window its size, and fits the back windows.
    virtual void SetSize(int n, int width, int height) = 0;
    virtual void FitSizes(int n, bool toAll) = 0;
    // The calendar font of the settings onto month n, kept as chosen rather
    // than fitted to the window's size.
    virtual void ApplyCalendarFont(int n) = 0;
    // Makes and shows the windows of the settings' count with their looks
    // from "Config.ini", hiding all first when `hideFirst`.
    virtual void SetUp(bool hideFirst) = 0;
    // Year and month window 1 shows; false when there is none.
    virtual bool FirstShownMonth(int &year, int &month) const = 0;
    // The header font of every shown window into its font file; throws.
    virtual void SavePanelFonts() const = 0;
};

} // namespace veltra
