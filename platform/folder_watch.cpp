/*
 * Turns the kernel's inotify events into a set of changed paths. Add registers a folder and stores
 * its watch descriptor and its name at the same index of two parallel vectors. Take drains the
 * queue without blocking and uses that index to rebuild full paths, so both vectors must change
 * together.
 */
#include "platform/folder_watch.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <sys/inotify.h>
#include <unistd.h>

namespace veltra {

TFolderWatch::TFolderWatch() : FFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

TFolderWatch::~TFolderWatch()
{
    if (FFd >= 0)
        ::close(FFd);
}

bool TFolderWatch::Add(const std::string &folder)
{
    if (FFd < 0)
        return false;
    // In-place writes are seen when the file is closed, replacements when
    // the new file is renamed over the old: never half a write.
    const int wd = ::inotify_add_watch(FFd, folder.c_str(),
                                       IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE |
                                           IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
    if (wd < 0)
        return false;
    // The kernel returns the same descriptor for a folder already watched, so a second Add leaves
    // both vectors alone.
    if (std::find(FWatches.begin(), FWatches.end(), wd) == FWatches.end()) {
        FWatches.push_back(wd);
        FFolders.push_back(folder);
    }
    return true;
}

TFolderWatch::TChanges TFolderWatch::Take()
{
    TChanges out;
    if (FFd < 0)
        return out;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t n = ::read(FFd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // One read can return several records of different lengths: a fixed header, then len bytes
        // of padded name.
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            if (e->mask & (IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
                out.Lost = true;
                if (e->mask & IN_IGNORED) {
                    // The folder's watch is gone; Add it again once it is back.
                    const auto it = std::find(FWatches.begin(), FWatches.end(), e->wd);
                    if (it != FWatches.end()) {
                        // The index comes from the iterator into FWatches, so the name goes first;
                        // erasing from FWatches invalidates the iterator.
                        FFolders.erase(FFolders.begin() + (it - FWatches.begin()));
                        FWatches.erase(it);
                    }
                }
                continue;
            }
            const auto it = std::find(FWatches.begin(), FWatches.end(), e->wd);
            // An event without a name concerns the folder itself.
            if (it == FWatches.end() || e->len == 0)
                continue;
            out.Paths.insert(FFolders[static_cast<std::size_t>(it - FWatches.begin())] + "/" + e->name);
        }
    }
    return out;
}

} // namespace veltra
