#include "calendar_window/opacity.h"

#include "calendar_window/back_window.h"
#include "calendar_window/window_layout.h"
#include "settings/ini_file.h"

namespace veltra {

void TCalendarOpacity::Set(int n, int value)
{
    FBacks[n]->SetAlphaBlendValue(value);
    CurrentCalFormAlphaBlendValue[n] = value;
}

void TCalendarOpacity::Hold(int n, int value)
{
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
        ini.WriteBool("Calendar", "Transparent" + std::to_string(n), IsCalFormTransparent[n]);
    ini.WriteInteger("Calendar", AlphaBlendKey(n), FBacks[n]->AlphaBlendValue());
    ini.EndUpdate();
}

} // namespace veltra
