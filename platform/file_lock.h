// The lock every program that rewrites the data folder's shared files takes
// (the calendar, veltra-cal, a second store in another process): an
// advisory flock on a lock file beside them, so that one's read-merge-write
// of a file never overlaps another's and neither loses the other's records.
#pragma once

#include <chrono>
#include <string>

namespace veltra {

class TFileLock {
public:
    // How long a save waits for another program's save before it fails; an
    // import holds the lock in short pieces, so this is a stuck program.
    static constexpr std::chrono::milliseconds kDefaultWait{5000};

    // Takes the lock on `path`, creating the file when it is missing, and
    // waits up to `wait` while another process (or another thread) holds it.
    // Throws TFileError (EWOULDBLOCK) when the wait runs out. A thread that
    // holds the lock already takes it again at once, so a save can call
    // code that locks for itself. A lock file that cannot be made (a
    // read-only folder, a missing one) is no lock at all: nothing can write
    // there, and the write itself reports why.
    explicit TFileLock(const std::string &path, std::chrono::milliseconds wait = kDefaultWait);
    ~TFileLock();
    TFileLock(const TFileLock &) = delete;
    TFileLock &operator=(const TFileLock &) = delete;

    bool Held() const { return FKey != nullptr; }

    struct TKey; // the lock as this thread holds it

private:
    TKey *FKey = nullptr;
};

} // namespace veltra
