/*
 * Merges an edited settings value into the live one member by member, and emits at most one
 * Changed after the last member is stored, so a slot that reads Current() finds the finished
 * value.
 */
#include "settings/settings_store.h"

#include "settings/data_folder.h"

namespace veltra {

TSettingsStore::TSettingsStore(std::string dataFolder) : FDataFolder(std::move(dataFolder)) {}

std::string TSettingsStore::ConfigIniFile() const
{
    return ConfigIniPath(FDataFolder);
}

void TSettingsStore::Apply(const TVeltraSettings &value, TSettingsParts parts)
{
    TSettingsParts changed;
    auto take = [&](TSettingsParts part, auto member) {
        if (!parts.Has(part) || FValue.*member == value.*member)
            return;
        FValue.*member = value.*member;
        changed = changed | part;
    };
    take(kMonthsPart, &TVeltraSettings::Months);
    take(kLooksPart, &TVeltraSettings::Looks);
    take(kWeekPart, &TVeltraSettings::Week);
    // Shares a bit with Week: if both differ, kWeekPart is still reported once.
    take(kWeekPart, &TVeltraSettings::MonthMode);
    take(kAlarmsPart, &TVeltraSettings::Alarms);
    take(kForecastPart, &TVeltraSettings::Forecast);
    take(kCalDavPart, &TVeltraSettings::CalDav);
    take(kSpeechPart, &TVeltraSettings::SpeakPlan);
    if (changed.Bits != 0)
        emit Changed(changed);
}

} // namespace veltra
