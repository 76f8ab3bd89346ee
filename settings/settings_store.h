// The settings while the program runs: one value, replaced part by part, and
// a signal that says which parts changed. The settings dialog edits a copy
// and applies it; the month windows, the alarms, the forecast, the sync and
// the tray menu's check marks follow Changed.
#pragma once

#include "settings/veltra_settings.h"

#include <QObject>

#include <string>

namespace veltra {

class TSettingsStore : public QObject {
    Q_OBJECT
public:
    // `dataFolder` holds "Config.ini" and the font files.
    explicit TSettingsStore(std::string dataFolder = {});

    const TVeltraSettings &Current() const { return FValue; }
    // Takes `parts` of `value` and leaves the others as they are; Changed
    // tells the parts that now differ, and nothing when none does.
    void Apply(const TVeltraSettings &value, TSettingsParts parts);

    const std::string &DataFolder() const { return FDataFolder; }
    void SetDataFolder(std::string folder) { FDataFolder = std::move(folder); }
    std::string ConfigIniFile() const;

signals:
    void Changed(veltra::TSettingsParts parts);

private:
    TVeltraSettings FValue;
    std::string FDataFolder;
};

} // namespace veltra
