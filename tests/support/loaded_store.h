// A schedule store as the program opens it: the data folder's texts together
// with the marks and colours kept in its Config.ini.
#pragma once

#include "schedules/schedule_store.h"
#include "settings/data_folder.h"
#include "settings/ini_file.h"

#include <string>

namespace veltra::test {

inline TScheduleStore LoadedStore(const std::string &data)
{
    TScheduleStore store(data);
    store.Load(TIniFile(ConfigIniPath(data)));
    return store;
}

} // namespace veltra::test
