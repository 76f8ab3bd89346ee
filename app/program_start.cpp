#include "app/program_start.h"

#include "platform/start_trace.h"

namespace veltra {

TProgramCore::TProgramCore(IClock &clock, IKeyState &keys, IWindowStack &stack) : Main(clock, keys, stack, Settings) {}

TProgramCore::~TProgramCore()
{
    Main.ConfigForm = nullptr;
    Config.reset();
}

bool TProgramCore::Start(const TProgramStartHooks &hooks)
{
    Main.FormCreate();
    StartMark("controller created");
    if (Main.DataFolderInUse || (hooks.EndRequested && hooks.EndRequested()))
        return false;
    Settings.SetDataFolder(Main.DataFolda.toStdString());
    Config = std::make_unique<TVeltraConfigForm>(Main.SettingsHost(), Settings);
    StartMark("settings object made");
    Main.ConfigForm = Config.get();
    if (hooks.SettingsMade)
        hooks.SettingsMade(*Config);
    Config->FormCreate();
    return true;
}

} // namespace veltra
