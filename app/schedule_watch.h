// Schedule files changed by other programs (the terminal tool, a sync tool,
// a text editor) while the calendar runs: the store takes them in and the
// months and the alarms show them within a moment.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <functional>

namespace veltra {

class TVeltraMainForm;

class TScheduleWatch : public QObject {
    Q_OBJECT
public:
    explicit TScheduleWatch(TVeltraMainForm &mainForm);

    // Reads the store's files as they are now; when that differs from the
    // store, the store takes it, the months are repainted and Changed runs.
    // The program's own saves leave files and store alike, so they change
    // nothing here. Returns whether the store changed.
    bool CatchUp();

    // After the store took another program's change: the alarms' day lists.
    std::function<void()> Changed;

    // Files and folders any change of which is looked at; refreshed after
    // each look, since a file replaced through a rename is a new file.
    QStringList Watched() const;

    // A burst of changes (a file, then "Config.ini") is read once, this long
    // after its first change.
    static constexpr int kSettleMs = 250;

private:
    void WatchFiles();

    TVeltraMainForm &FMainForm;
    QFileSystemWatcher FWatcher;
    QTimer FSettle;
};

} // namespace veltra
