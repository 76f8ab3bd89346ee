// The controller and the settings object, created and started in the one
// order the rest of the program relies on: the controller finds the data
// folder and builds the month windows, then the settings object reads
// "Config.ini" into them. The program and the widget tests start the same way.
#pragma once

#include "app/main_form.h"
#include "settings_dialog/config_form.h"

#include <functional>
#include <memory>

namespace veltra {

class IClock;
class IKeyState;
class IWindowStack;

struct TProgramStartHooks {
    // Asked once the controller has started: an end requested while it
    // waited for the data folder leaves nothing to store, so the settings
    // object is not made.
    std::function<bool()> EndRequested;
    // The settings object is made and linked but has read nothing yet.
    std::function<void(TVeltraConfigForm &)> SettingsMade;
};

class TProgramCore {
public:
    TProgramCore(IClock &clock, IKeyState &keys, IWindowStack &stack);
    // The settings object goes first, unlinked, while the controller is whole.
    ~TProgramCore();
    TProgramCore(const TProgramCore &) = delete;
    TProgramCore &operator=(const TProgramCore &) = delete;

    // False when an end was requested before the settings object was made,
    // or another program runs on the data folder (Main.DataFolderInUse).
    bool Start(const TProgramStartHooks &hooks = {});

    // Before the controller and the settings object, which both follow it.
    TSettingsStore Settings;
    TVeltraMainForm Main;
    std::unique_ptr<TVeltraConfigForm> Config;
};

} // namespace veltra
