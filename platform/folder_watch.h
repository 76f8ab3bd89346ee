// Which files of a few folders changed, by name, as the kernel reports them
// (inotify): one watch per folder however many files it holds, so a data
// folder of a hundred thousand schedule files costs no more to watch than
// an empty one, and a change names the file it touched.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace veltra {

class TFolderWatch {
public:
    TFolderWatch();
    ~TFolderWatch();
    TFolderWatch(const TFolderWatch &) = delete;
    TFolderWatch &operator=(const TFolderWatch &) = delete;

    // False when the system gave no watch (the descriptor or the folder).
    bool Usable() const { return FFd >= 0; }
    // Watches `folder` for files written and closed, replaced by a rename,
    // made or removed. Adding a watched folder again changes nothing.
    bool Add(const std::string &folder);
    const std::vector<std::string> &Folders() const { return FFolders; }
    // To wait on for changes; never blocks when read.
    int Fd() const { return FFd; }

    struct TChanges {
        std::set<std::string> Paths; // folder + "/" + name, each once
        // Events were lost (the kernel's queue ran over, or a folder went
        // away): anything may have changed.
        bool Lost = false;
    };
    // What was reported since the last call.
    TChanges Take();

private:
    int FFd = -1;
    std::vector<std::string> FFolders; // by watch descriptor order
    std::vector<int> FWatches;
};

} // namespace veltra
