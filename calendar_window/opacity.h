// The background opacity of the month windows: what each back window shows
// now, whether the month is see-through, and the value a see-through or
// opaque month returns to.
#pragma once

#include "settings/config_keys.h"

#include <array>
#include <string>

namespace veltra {

class TBackForm;

class TCalendarOpacity {
public:
    explicit TCalendarOpacity(const std::array<TBackForm *, kMaxCalendars + 1> &backs) : FBacks(backs) {}

    // Month n's back window takes `value`, which is remembered as the
    // month's own; a see-through month is one at 0.
    void Set(int n, int value);
    // Month n held at `value` (0 see-through, 255 opaque); RestoreAlpha
    // brings back the value it had.
    void Hold(int n, int value);
    // Restores the saved alpha of month n (120 when none was saved).
    void RestoreAlpha(int n);
    // Writes month n's alpha, and with `withTransparent` its see-through
    // flag, to the settings file at `iniPath`; throws when it cannot.
    void WriteKeys(const std::string &iniPath, int n, bool withTransparent) const;

    std::array<int, kMaxCalendars + 1> AlphaValueBeforeChange{};
    std::array<int, kMaxCalendars + 1> CurrentCalFormAlphaBlendValue{};
    std::array<bool, kMaxCalendars + 1> IsCalFormTransparent{};

private:
    const std::array<TBackForm *, kMaxCalendars + 1> &FBacks;
};

} // namespace veltra
