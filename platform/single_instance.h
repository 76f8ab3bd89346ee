// One running program per user. The lock is an flock on a file that belongs
// to the user, so it goes away with the process however the process ends.
#pragma once

#include <string>

namespace veltra {

// $XDG_RUNTIME_DIR/Veltra.lock when that folder is usable, else a name in
// /tmp that carries the user id so that users do not block each other.
std::string SingleInstanceLockPath(const char *runtimeDir, unsigned uid);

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
    void Release();

private:
    int Fd = -1;
};

} // namespace veltra
