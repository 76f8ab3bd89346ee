#include "platform/single_instance.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltra {

std::string SingleInstanceLockPath(const char *runtimeDir, unsigned uid)
{
    if (runtimeDir && runtimeDir[0] == '/') {
        struct stat st{};
        if (::stat(runtimeDir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid)
            return std::string(runtimeDir) + "/Veltra.lock";
    }
    return "/tmp/Veltra-" + std::to_string(uid) + ".lock";
}

TSingleInstanceLock::~TSingleInstanceLock()
{
    Release();
}

TSingleInstanceLock::TResult TSingleInstanceLock::TryAcquire(const std::string &path)
{
    Release();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return TResult::Failed;
    // Someone else's file planted at our name in a shared folder must not
    // decide whether we run.
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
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

void TSingleInstanceLock::Release()
{
    if (Fd >= 0) {
        ::flock(Fd, LOCK_UN);
        ::close(Fd);
        Fd = -1;
    }
}

} // namespace veltra
