// veltra-cal: the month calendar and the holiday rules in a terminal, and
// the schedules to and from iCalendar files.
#include "rules/almanac_lookup.h"
#include "rules/month_calendar_text.h"
#include "settings/data_folder.h"
#include "tools/ics_commands.h"

#include <ctime>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace {

veltra::TDateTime Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0, so 124 and 1 stand for February 2024.
    return veltra::EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

bool WantColour()
{
    const char *noColour = std::getenv("NO_COLOR");
    // Only the standard output is asked, so redirected text carries no colour codes. An empty
    // NO_COLOR counts as not set.
    return isatty(STDOUT_FILENO) && (noColour == nullptr || *noColour == '\0');
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    // Asked first, so the data folder is looked up only for the schedule commands.
    if (veltra::IsIcsCommand(args)) {
        const std::string data = veltra::FindDataFolder(veltra::TUserFolders::FromProcess());
        return veltra::RunIcsCommand(args, data, Today(), std::time(nullptr), std::cout, std::cerr);
    }
    auto lookup = [](veltra::TDateTime d) { return veltra::TDayAlmanac{veltra::GetRokuyo(d), veltra::GetSekki(d)}; };
    const int status = veltra::RunVeltraCal(args, Today(), lookup, WantColour(), std::cout, std::cerr);
    // RunVeltraCal has printed its own help by now; the schedule commands' part follows only when
    // that succeeded and help was the sole argument.
    if (status == 0 && args.size() == 1 && (args[0] == "--help" || args[0] == "-h"))
        veltra::WriteIcsHelp(std::cout);
    return status;
}
