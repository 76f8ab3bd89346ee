#include "app/schedule_watch.h"

#include "schedules/schedule_store.h"
#include "settings/data_folder.h"
#include "settings/ini_file.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace veltra {
namespace {

// Each watched file costs one of the user's inotify watches; past this
// many, changes made in place (not through a new file) in the folders'
// further files are seen only with the next change of a folder.
constexpr int kMaxWatchedFiles = 2000;

} // namespace

TScheduleWatch::TScheduleWatch(TScheduleStore &store) : FStore(store)
{
    FSettle.setSingleShot(true);
    FSettle.setInterval(kSettleMs);
    connect(&FSettle, &QTimer::timeout, this, [this] {
        CatchUp();
        WatchFiles();
    });
    const auto changed = [this] {
        if (!FSettle.isActive())
            FSettle.start();
    };
    connect(&FWatcher, &QFileSystemWatcher::directoryChanged, this, changed);
    connect(&FWatcher, &QFileSystemWatcher::fileChanged, this, changed);
    WatchFiles();
}

void TScheduleWatch::WatchFiles()
{
    const std::string data = FStore.DataFolda();
    if (data.empty())
        return;
    const QString folders[] = {QString::fromStdString(data), QString::fromStdString(ScheduleFolderPath(data)),
                               QString::fromStdString(AllwaysScheduleFolderPath(data))};
    QStringList wanted;
    for (const QString &folder : folders)
        if (QDir(folder).exists() && !FWatcher.directories().contains(folder))
            wanted << folder;
    QStringList files{QString::fromStdString(ConfigIniPath(data))};
    // A name filter would compile a pattern with the toolkit's regular
    // expressions and load their library's code at every start, for a suffix.
    for (int i = 1; i < 3; ++i)
        for (const QString &name : QDir(folders[i]).entryList(QDir::Files))
            if (name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
                files << folders[i] + QLatin1Char('/') + name;
    const QStringList present = FWatcher.files();
    int count = static_cast<int>(present.size());
    for (const QString &f : files) {
        if (count >= kMaxWatchedFiles)
            break;
        if (!present.contains(f) && QFileInfo::exists(f)) {
            wanted << f;
            ++count;
        }
    }
    if (!wanted.isEmpty())
        FWatcher.addPaths(wanted);
}

bool TScheduleWatch::CatchUp()
{
    TScheduleStore fresh(FStore.DataFolda());
    try {
        const TIniFile ini(ConfigIniPath(FStore.DataFolda()));
        // A settings file gone or unreadable for the moment would read as no
        // schedules at all; the store keeps what it has until it is back.
        if (ini.Status() != TReadStatus::Ok)
            return false;
        fresh.Load(ini);
    } catch (const std::exception &e) {
        // Left as it is; the next change is read again.
        std::fprintf(stderr, "Veltra: %s\n", e.what());
        return false;
    }
    if (fresh == FStore)
        return false;
    FStore = std::move(fresh);
    emit StoreChanged(TChangedDays{{}, {}, true});
    return true;
}

} // namespace veltra
