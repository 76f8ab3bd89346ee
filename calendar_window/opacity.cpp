/*
 * Sets a month's back window alpha and keeps a copy, with Hold saving the value that RestoreAlpha
 * later reads.
 */
#include "calendar_window/opacity.h"

#include "calendar_window/back_window.h"
#include "calendar_window/window_layout.h"
#include "settings/config_keys.h"
#include "settings/ini_file.h"

namespace veltra {

void TCalendarOpacity::Set(int n, int value)
{
    FBacks[n]->SetAlphaBlendValue(value);
    CurrentCalFormAlphaBlendValue[n] = value;
}

void TCalendarOpacity::Hold(int n, int value)
{
    // Read before Set runs, since Set overwrites the window's alpha.
    AlphaValueBeforeChange[n] = FBacks[n]->AlphaBlendValue();
    Set(n, value);
}

void TCalendarOpacity::RestoreAlpha(int n)
{
    Set(n, RestoredAlpha(AlphaValueBeforeChange[n]));
}

void TCalendarOpacity::WriteKeys(const std::string &iniPath, int n, bool withTransparent) const
{
    TIniFile ini(iniPath);
    ini.BeginUpdate();
    if (withTransparent)
        Write(ini, kCalendarTransparentOf(n), IsCalFormTransparent[n]);
    // The alpha comes from the window itself, not from the CurrentCalFormAlphaBlendValue copy.
    Write(ini, kCalendarAlphaBlendValueOf(n), FBacks[n]->AlphaBlendValue());
    ini.EndUpdate();
}

} // namespace veltra
