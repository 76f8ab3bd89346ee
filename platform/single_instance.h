// One running program per user and per data folder. The locks are flocks,
// so they go away with the process however the process ends.
#pragma once

#include <string>
#include <vector>

namespace veltra {

// A folder the lock file may go in. A private one is made by us if missing
// and used only while it is ours alone (our owner, mode 0700).
struct TLockPlace {
    std::string Folder;
    bool Private = false;
    bool operator==(const TLockPlace &) const = default;
};

// In the order tried: $XDG_RUNTIME_DIR when it is the user's own folder;
// then "Veltra-<uid>" in the temporary folder; then "Veltra" in the user's
// cache folder ($XDG_CACHE_HOME, else $HOME/.cache). Each instance of one
// user walks the same list, so both meet at the first place that works.
std::vector<TLockPlace> SingleInstanceLockPlaces(const char *runtimeDir, const char *tempDir, const char *cacheHome,
                                                 const char *home, unsigned uid);

class TSingleInstanceLock {
public:
    TSingleInstanceLock() = default;
    ~TSingleInstanceLock();
    TSingleInstanceLock(const TSingleInstanceLock &) = delete;
    TSingleInstanceLock &operator=(const TSingleInstanceLock &) = delete;

    enum class TResult { Acquired, HeldByOther, Failed };
    // Never waits. The file is opened without following a symbolic link and
    // is refused unless it is a regular file owned by this user.
    TResult TryAcquire(const std::string &path);
    // For a lock file inside a folder that is the program's own (its data
    // folder): whoever may open the file takes part, whichever user it runs
    // as, so that `sudo -u` or `su` on one folder still meet. Opened
    // read-only where writing is not allowed; flock needs no more.
    TResult TryAcquireAnyOwner(const std::string &path);
    // "Veltra.lock" in the first place of `places` where the lock can be
    // taken or is held; Failed only when no place works, and then the
    // program must not start, as nothing would keep a second one out.
    TResult AcquireFirstUsable(const std::vector<TLockPlace> &places);
    // The lock file taken or found held; empty after Failed.
    const std::string &Path() const { return FPath; }
    void Release();

private:
    TResult TryAcquireInPrivateFolder(const std::string &folder);
    TResult LockOpened(int fd, bool anyOwner = false);

    int Fd = -1;
    std::string FPath;
};

} // namespace veltra
