#include "settings/data_folder.h"

#include "platform/atomic_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltra {
namespace {

// An unset variable and an empty one both give an empty string, so callers need only test empty().
std::string Env(const char *name)
{
    const char *v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string StripTrailingSlashes(std::string path)
{
    // Stopping at one character keeps the root "/" intact, while "/home/a//" becomes "/home/a".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The value of XDG_DOCUMENTS_DIR in a user-dirs.dirs file: a quoted path,
// absolute or starting with $HOME; nothing else is allowed by its format.
std::string DocumentsFromUserDirs(const std::string &file, const std::string &home)
{
    std::string text;
    // A missing, unreadable or oversized file counts as naming no folder, and the caller falls
    // back on its own default.
    if (ReadFileBounded(file, text, 1024 * 1024) != TReadStatus::Ok)
        return {};
    std::string found;
    size_t pos = 0;
    while (pos < text.size()) {
        auto end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        // After a last line without a newline this is one past the size, which ends the loop.
        pos = end + 1;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        constexpr std::string_view key = "XDG_DOCUMENTS_DIR=";
        if (line.substr(0, key.size()) != key)
            continue;
        line.remove_prefix(key.size());
        if (line.size() < 2 || line.front() != '"')
            continue;
        // The search starts behind the opening quote. For "$HOME/Docs" in quotes the closing one
        // is at 11, so the value is the 10 characters from 1.
        const auto close = line.find('"', 1);
        if (close == std::string_view::npos)
            continue;
        std::string_view value = line.substr(1, close - 1);
        constexpr std::string_view homeVar = "$HOME";
        // The name must end there or be followed by a slash, so "$HOMEWORK/x" is not expanded; not
        // being absolute either, it leaves an earlier result standing.
        if (value.substr(0, homeVar.size()) == homeVar &&
            (value.size() == homeVar.size() || value[homeVar.size()] == '/')) {
            if (home.empty())
                continue;
            found = home + std::string(value.substr(homeVar.size()));
        } else if (!value.empty() && value.front() == '/') {
            found = std::string(value);
        }
        // The last assignment wins, as when the file is sourced by a shell.
    }
    return found;
}

bool MakeFolder(const std::string &path, std::string *error)
{
    // Trying first and then accepting an existing directory means that a folder made by another
    // process in the meantime is no failure. A plain file of that name still is.
    if (::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && DirectoryExists(path)))
        return true;
    if (error)
        *error = std::string(std::strerror(errno)) + ": " + path;
    return false;
}

bool MakeFolderWithParents(const std::string &path, std::string *error)
{
    if (DirectoryExists(path))
        return true;
    // Creates parents from the top down, since mkdir makes only one level: "/a/b/c" gives "/a",
    // then "/a/b", and the last call adds the full path. Starting at 1 skips the root slash.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string parent = path.substr(0, slash);
        if (!DirectoryExists(parent) && !MakeFolder(parent, error))
            return false;
    }
    return MakeFolder(path, error);
}

// Whether a data folder holds anything beyond what a start makes in it:
// empty sub-folders and the instance lock.
bool HoldsData(const std::string &dataFolda)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::directory_iterator it(dataFolda, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path &entry = it->path();
        if (entry.filename() == fs::path(InstanceLockPath(dataFolda)).filename())
            continue;
        std::error_code inner;
        if (it->is_directory(inner) && !it->is_symlink(inner) && fs::is_empty(entry, inner) && !inner)
            continue;
        return true;
    }
    return false;
}

} // namespace

TUserFolders TUserFolders::FromProcess()
{
    TUserFolders f;
    f.Home = Env("HOME");
    if (f.Home.empty()) {
        // The user database is asked only when HOME gives nothing; its record is in storage that
        // later calls may overwrite, so the path is copied at once.
        if (const passwd *pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
            f.Home = pw->pw_dir;
    }
    f.XdgConfigHome = Env("XDG_CONFIG_HOME");
    return f;
}

std::string FindDocumentsFolder(const TUserFolders &folders)
{
    std::string home = StripTrailingSlashes(folders.Home);
    std::string config = folders.XdgConfigHome;
    // A relative XDG_CONFIG_HOME is invalid and is to be ignored.
    if (config.empty() || config.front() != '/')
        config = home.empty() ? std::string() : home + "/.config";
    std::string docs;
    if (!config.empty())
        docs = StripTrailingSlashes(DocumentsFromUserDirs(config + "/user-dirs.dirs", home));
    if (docs.empty() && !home.empty())
        docs = home + "/Documents";
    if (!docs.empty() && docs != home && DirectoryExists(docs))
        return docs;
    if (!home.empty())
        return home;
    return ".";
}

std::string DataFolderOf(const std::string &documentsFolder)
{
    return StripTrailingSlashes(documentsFolder) + "/Quenlo/VeltraData";
}

std::string FindDataFolder(const TUserFolders &folders)
{
    std::string chosen = DataFolderOf(FindDocumentsFolder(folders));
    const std::string home = StripTrailingSlashes(folders.Home);
    if (home.empty() || DirectoryExists(chosen))
        return chosen;
    const std::string earlier = DataFolderOf(home);
    return earlier != chosen && HoldsData(earlier) ? earlier : chosen;
}

bool CreateDataFolder(const std::string &dataFolda, std::string *error)
{
    if (!MakeFolderWithParents(dataFolda, error))
        return false;
    // Stops at the first failure and leaves the folders made so far; a repeated call accepts those
    // and goes on.
    for (const auto &sub :
         {ScheduleFolderPath(dataFolda), AllwaysScheduleFolderPath(dataFolda), WeatherIconFolderPath(dataFolda)})
        if (!MakeFolder(sub, error))
            return false;
    return true;
}

int RemoveStaleWrites(const std::string &dataFolda)
{
    return RemoveStaleTempFiles(dataFolda) + RemoveStaleTempFiles(ScheduleFolderPath(dataFolda)) +
           RemoveStaleTempFiles(AllwaysScheduleFolderPath(dataFolda)) +
           RemoveStaleTempFiles(WeatherIconFolderPath(dataFolda)) + RemoveStaleTempFiles(EventsFolderPath(dataFolda));
}

std::string EventsFolderPath(const std::string &dataFolda)
{
    return dataFolda + "/Events";
}

std::string ConfigIniPath(const std::string &dataFolda)
{
    return dataFolda + "/Config.ini";
}
std::string CalendarFontPath(const std::string &dataFolda)
{
    return dataFolda + "/Font.dat";
}
std::string PanelFontPath(const std::string &dataFolda, int calNo)
{
    return dataFolda + "/Font_" + std::to_string(calNo) + ".dat";
}
std::string ScheduleFolderPath(const std::string &dataFolda)
{
    return dataFolda + "/Schedule";
}
std::string AllwaysScheduleFolderPath(const std::string &dataFolda)
{
    return dataFolda + "/AllwaysSchedule";
}
std::string WeatherIconFolderPath(const std::string &dataFolda)
{
    return dataFolda + "/WeatherIcon";
}

std::string InstanceLockPath(const std::string &dataFolda)
{
    return dataFolda + "/Veltra.lock";
}

} // namespace veltra
