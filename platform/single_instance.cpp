#include "platform/single_instance.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltra {
namespace {

constexpr const char *kLockName = "Veltra.lock";

bool IsAbsolute(const char *path)
{
    return path && path[0] == '/';
}

} // namespace

std::vector<TLockPlace> SingleInstanceLockPlaces(const char *runtimeDir, const char *tempDir, const char *cacheHome,
                                                 const char *home, unsigned uid)
{
    std::vector<TLockPlace> places;
    if (IsAbsolute(runtimeDir)) {
        struct stat st {};
        if (::stat(runtimeDir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid)
            places.push_back({runtimeDir, false});
    }
    const std::string temp = IsAbsolute(tempDir) ? tempDir : "/tmp";
    places.push_back({temp + "/Veltra-" + std::to_string(uid), true});
    if (IsAbsolute(cacheHome))
        places.push_back({std::string(cacheHome) + "/Veltra", true});
    else if (IsAbsolute(home))
        places.push_back({std::string(home) + "/.cache/Veltra", true});
    return places;
}

TSingleInstanceLock::~TSingleInstanceLock()
{
    Release();
}

TSingleInstanceLock::TResult TSingleInstanceLock::LockOpened(int fd, bool anyOwner)
{
    if (fd < 0)
        return TResult::Failed;
    // Someone else's file planted at our name in a shared folder must not
    // decide whether we run.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (!anyOwner && st.st_uid != ::getuid())) {
        ::close(fd);
        return TResult::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        return err == EWOULDBLOCK ? TResult::HeldByOther : TResult::Failed;
    }
    Fd = fd;
    return TResult::Acquired;
}

TSingleInstanceLock::TResult TSingleInstanceLock::TryAcquire(const std::string &path)
{
    Release();
    // Non-blocking: a FIFO planted at the name must not hold start-up.
    return LockOpened(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600));
}

TSingleInstanceLock::TResult TSingleInstanceLock::TryAcquireAnyOwner(const std::string &path)
{
    Release();
    constexpr int kFlags = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0600);
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(path.c_str(), O_RDONLY | kFlags);
    return LockOpened(fd, true);
}

TSingleInstanceLock::TResult TSingleInstanceLock::TryAcquireInPrivateFolder(const std::string &folder)
{
    Release();
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return TResult::Failed;
    // Checked through the open folder, so that it cannot be swapped between
    // the check and the use.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return TResult::Failed;
    struct stat st {};
    if (::fstat(dir, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        ::close(dir);
        return TResult::Failed;
    }
    // Ours but readable by others (made by hand, or by a wider umask): nobody
    // else could have put anything in it, so closing it is enough. Writable
    // by others, it may hold anything.
    if ((st.st_mode & 077) != 0 && ((st.st_mode & 022) != 0 || ::fchmod(dir, 0700) != 0)) {
        ::close(dir);
        return TResult::Failed;
    }
    const int fd = ::openat(dir, kLockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    ::close(dir);
    return LockOpened(fd);
}

TSingleInstanceLock::TResult TSingleInstanceLock::AcquireFirstUsable(const std::vector<TLockPlace> &places)
{
    for (const TLockPlace &place : places) {
        const std::string path = place.Folder + "/" + kLockName;
        const TResult r = place.Private ? TryAcquireInPrivateFolder(place.Folder) : TryAcquire(path);
        if (r != TResult::Failed) {
            FPath = path;
            return r;
        }
    }
    FPath.clear();
    return TResult::Failed;
}

void TSingleInstanceLock::Release()
{
    if (Fd >= 0) {
        ::flock(Fd, LOCK_UN);
        ::close(Fd);
        Fd = -1;
    }
}

} // namespace veltra
