// The data folder below the user's Documents folder, and the paths of the
// files and sub-folders in it.
#pragma once

#include <string>

namespace veltra {

// What the Documents folder is found from. FromProcess() takes the real
// environment; tests fill the fields themselves.
struct TUserFolders {
    std::string Home;          // $HOME, or the password database's home
    std::string XdgConfigHome; // $XDG_CONFIG_HOME, empty when unset

    static TUserFolders FromProcess();
};

// XDG_DOCUMENTS_DIR of user-dirs.dirs in the XDG config folder (~/.config when
// XdgConfigHome is empty), else Home + "/Documents". When that folder does not
// exist, or the entry points at the home folder itself (the XDG way of saying
// "none"), the home folder. When not even a home folder is known, the current
// folder, so that start-up still goes on.
std::string FindDocumentsFolder(const TUserFolders &folders);

// documents + "/Quenlo/VeltraData", without a trailing separator.
std::string DataFolderOf(const std::string &documentsFolder);

// The data folder the program and veltra-cal use: the one below the
// Documents folder, except while that one does not exist and the one below
// the home folder (where it lives on a desktop without a Documents folder)
// holds settings or schedules. A Documents folder made later by the
// desktop's user-dirs update then leaves the data where it is.
std::string FindDataFolder(const TUserFolders &folders);

// Creates the data folder with any missing parents, then "Schedule",
// "AllwaysSchedule" and "WeatherIcon" in it. Returns false with the system's
// error text in `error` when a folder could not be made; the caller retries.
bool CreateDataFolder(const std::string &dataFolda, std::string *error = nullptr);

// The start-up sweep: temporary files of writes that a crash or a kill cut
// off, in the data folder (the settings, the font records, the spoken
// sound), the two schedule text folders, the forecast pictures' folder and
// the events store's folder.
// Returns how many were removed.
int RemoveStaleWrites(const std::string &dataFolda);

std::string ConfigIniPath(const std::string &dataFolda);             // .../Config.ini
std::string CalendarFontPath(const std::string &dataFolda);          // .../Font.dat
std::string PanelFontPath(const std::string &dataFolda, int calNo);  // .../Font_<n>.dat
std::string ScheduleFolderPath(const std::string &dataFolda);        // .../Schedule
std::string AllwaysScheduleFolderPath(const std::string &dataFolda); // .../AllwaysSchedule
std::string WeatherIconFolderPath(const std::string &dataFolda);     // .../WeatherIcon
std::string EventsFolderPath(const std::string &dataFolda);          // .../Events
std::string InstanceLockPath(const std::string &dataFolda);          // .../Veltra.lock

} // namespace veltra
