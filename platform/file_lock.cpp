#include "platform/file_lock.h"

#include "platform/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace veltra {

// flock conflicts between open files, not processes; the file identity and
// the thread make a second take by the same thread a nested one.
struct TFileLock::TKey {
    dev_t Device;
    ino_t Inode;
    int Fd;
    int Depth;
};

namespace {

std::map<std::pair<dev_t, ino_t>, TFileLock::TKey *> &HeldLocks()
{
    // Freed with the thread: its locks are gone by then.
    thread_local std::map<std::pair<dev_t, ino_t>, TFileLock::TKey *> held;
    return held;
}

int OpenLockFile(const std::string &path)
{
    // Non-blocking open: a FIFO planted at the name must not hold a save.
    constexpr int kFlags = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0666);
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(path.c_str(), O_RDONLY | kFlags);
    return fd;
}

} // namespace

TFileLock::TFileLock(const std::string &path, std::chrono::milliseconds wait)
{
    const int fd = OpenLockFile(path);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    auto &held = HeldLocks();
    const auto id = std::make_pair(st.st_dev, st.st_ino);
    if (const auto it = held.find(id); it != held.end()) {
        ::close(fd);
        FKey = it->second;
        ++FKey->Depth;
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    auto pause = std::chrono::milliseconds(1);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EINTR)
            continue;
        if (err != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            throw TFileError(err, path);
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
    FKey = new TKey{st.st_dev, st.st_ino, fd, 1};
    held.emplace(id, FKey);
}

TFileLock::~TFileLock()
{
    if (!FKey || --FKey->Depth > 0)
        return;
    HeldLocks().erase({FKey->Device, FKey->Inode});
    // Closing the only descriptor of the open file releases its flock.
    ::close(FKey->Fd);
    delete FKey;
}

} // namespace veltra
