#include "platform/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltra {
namespace {

// The static inside the function is built on first use, so the hook exists whatever the order in
// which static objects are initialised.
TWriteFaultHook &FaultHook()
{
    static TWriteFaultHook hook;
    return hook;
}

// Gives 0, meaning carry on, while no hook is set.
int InjectedFault(std::string_view step)
{
    const auto &hook = FaultHook();
    return hook ? hook(step) : 0;
}

// A bare "a.ini" gives ".", "/a.ini" gives "/" instead of an empty string, and "/x/a.ini" gives
// "/x".
std::string FolderOf(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Owns one descriptor and closes it on every way out, exceptions included; a negative value owns
// nothing. Two copies would close the same number twice, so copying is deleted.
class TFd {
public:
    explicit TFd(int fd) : Fd(fd) {}
    ~TFd()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    TFd(const TFd &) = delete;
    TFd &operator=(const TFd &) = delete;
    // Leaves -1 behind, so the destructor does not close what the caller now closes itself.
    int Release()
    {
        const int fd = Fd;
        Fd = -1;
        return fd;
    }
    int Fd;
};

} // namespace

TFileError::TFileError(int errorNumber, const std::string &path)
    : std::runtime_error(std::string(std::strerror(errorNumber)) + ": " + path), FErrorNumber(errorNumber), FPath(path)
{
}

void SetWriteFaultHookForTesting(TWriteFaultHook hook)
{
    FaultHook() = std::move(hook);
}

TFileStamp StampOf(const std::string &path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::uint64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

// stat follows links: a link to a regular file counts, a dangling one does not.
bool FileExists(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

TReadStatus ReadUpTo(const std::string &path, std::string &out, std::uint64_t limit, bool keepHead, int *errorNumber)
{
    out.clear();
    auto failed = [&](int err) {
        if (errorNumber)
            *errorNumber = err;
        out.clear();
        return TReadStatus::Failed;
    };
    // Opening a FIFO for reading waits for a writer that may never come, with
    // the start-up and the single-instance lock stuck behind it.
    TFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    // A parent that is not a folder (ENOTDIR) means the file cannot exist, so it counts as missing
    // too.
    if (fd.Fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? TReadStatus::Missing : failed(errno);
    // Asking the open descriptor, not the path, describes the very file that is read below, even
    // if the path is replaced meanwhile.
    struct stat st {};
    if (::fstat(fd.Fd, &st) != 0)
        return failed(errno);
    if (!S_ISREG(st.st_mode))
        return failed(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    if (static_cast<std::uint64_t>(st.st_size) > limit && !keepHead)
        return TReadStatus::TooLarge;
    // Capped at the limit, so taking the head of a huge file does not reserve its full size.
    out.reserve(static_cast<size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size), limit)));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd.Fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failed(errno);
        }
        if (n == 0)
            return TReadStatus::Ok;
        // The file may grow while it is read; the bound holds all the same.
        if (out.size() + static_cast<size_t>(n) > limit) {
            // With a limit of 100000 and full buffers, the first read adds 65536 bytes and the
            // second only the 34464 that still fit.
            if (keepHead)
                out.append(buf, static_cast<size_t>(limit - out.size()));
            else
                out.clear();
            return TReadStatus::TooLarge;
        }
        out.append(buf, static_cast<size_t>(n));
    }
}

} // namespace

TReadStatus ReadFileBounded(const std::string &path, std::string &out, std::uint64_t limit, int *errorNumber)
{
    return ReadUpTo(path, out, limit, false, errorNumber);
}

TReadStatus ReadFileHead(const std::string &path, std::string &out, std::uint64_t limit)
{
    return ReadUpTo(path, out, limit, true, nullptr);
}

namespace {

// The suffix mkstemp fills in after "<stem>.tmp-": six letters or digits.
bool IsTempNameOf(std::string_view name, std::string_view stem)
{
    constexpr std::string_view tag = ".tmp-";
    if (name.size() != stem.size() + tag.size() + 6 || !name.starts_with(stem) ||
        name.substr(stem.size(), tag.size()) != tag)
        return false;
    const auto suffix = name.substr(stem.size() + tag.size());
    return std::all_of(suffix.begin(), suffix.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
}

// A write holds a lock on its temporary file from its making to its rename,
// so a file of that name that is not locked was left by a write that was
// killed. Removes `name` in the folder `dirFd` when it is such a file of this
// user; a write still under way keeps its file.
bool RemoveIfCutOff(int dirFd, const char *name)
{
    struct stat st {};
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    TFd fd(::openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (fd.Fd < 0 || ::flock(fd.Fd, LOCK_EX | LOCK_NB) != 0)
        return false;
    // Still the file that was looked at, not one made under the name since.
    struct stat held {
    }, now{};
    if (::fstat(fd.Fd, &held) != 0 || ::fstatat(dirFd, name, &now, AT_SYMLINK_NOFOLLOW) != 0 ||
        held.st_dev != now.st_dev || held.st_ino != now.st_ino)
        return false;
    return ::unlinkat(dirFd, name, 0) == 0;
}

// What killed writes of `path` left beside it: an export to a folder of the
// user's has no start-up sweep, so each write clears its own name.
void RemoveCutOffWritesOf(const std::string &path, const std::string &folder)
{
    const auto slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent *e = ::readdir(dir)) {
        if (IsTempNameOf(e->d_name, name))
            RemoveIfCutOff(dirFd, e->d_name);
    }
    ::closedir(dir);
}

// A temporary file beside `path`, locked for as long as the returned lock is
// open; throws TFileError.
int MakeLockedTemp(const std::string &path, std::string &temp, TFd &lock)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        temp = path + ".tmp-XXXXXX";
        TFd fd(::mkstemp(temp.data()));
        if (fd.Fd < 0)
            throw TFileError(errno, path);
        // A lock on a second descriptor of the same open file lasts until the
        // rename, even once the written one is closed to learn of late errors.
        TFd held(::dup(fd.Fd));
        if (held.Fd < 0 || ::flock(held.Fd, LOCK_EX) != 0) {
            const int err = errno;
            ::unlink(temp.c_str());
            throw TFileError(err, path);
        }
        // Another write may have taken the new file for a killed one in the
        // moment before the lock.
        struct stat mine {
        }, named{};
        if (::fstat(fd.Fd, &mine) == 0 && ::stat(temp.c_str(), &named) == 0 && mine.st_dev == named.st_dev &&
            mine.st_ino == named.st_ino) {
            lock.Fd = held.Release();
            return fd.Release();
        }
    }
    throw TFileError(EAGAIN, path);
}

// 0, or the errno of the write that failed.
int WriteAll(int fd, std::string_view data)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += static_cast<size_t>(n);
    }
    return 0;
}

// A FIFO or a character device takes the data as any program writing to it
// would give it (a reader gets it, /dev/full says it is full); what it stands
// for is not a file to replace.
void WriteInto(const std::string &path, std::string_view data)
{
    // Without O_NONBLOCK a FIFO nobody reads would hold the write for ever.
    TFd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.Fd < 0)
        throw TFileError(errno, path);
    const int flags = ::fcntl(fd.Fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd.Fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        throw TFileError(errno, path);
    if (int err = WriteAll(fd.Fd, data))
        throw TFileError(err, path);
    if (::close(fd.Release()) != 0)
        throw TFileError(errno, path);
}

} // namespace

void WriteFileAtomically(const std::string &linkOrPath, std::string_view data)
{
    // Replacing a symbolic link would cut it; replace what it points to.
    std::string path = linkOrPath;
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char *target = ::realpath(path.c_str(), nullptr);
        if (!target)
            throw TFileError(errno, linkOrPath);
        path = target;
        std::free(target);
    }
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        if (S_ISFIFO(existing.st_mode) || S_ISCHR(existing.st_mode))
            return WriteInto(path, data);
        // A folder, a disk, a socket: nothing a file's text belongs in.
        throw TFileError(S_ISDIR(existing.st_mode) ? EISDIR : EINVAL, path);
    }
    if (IsReadOnlyFile(path))
        throw TReadOnlyFileError(path);
    const std::string folder = FolderOf(path);
    RemoveCutOffWritesOf(path, folder);
    std::string temp;
    TFd lock(-1);
    TFd fd(MakeLockedTemp(path, temp, lock));

    auto fail = [&](int err) {
        ::close(fd.Release());
        ::unlink(temp.c_str());
        throw TFileError(err, path);
    };

    // mkstemp makes the file private; a replaced file keeps its own bits and a
    // new one gets what the umask allows, as a plain create would.
    struct stat old {};
    mode_t mode;
    if (::stat(path.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd.Fd, mode) != 0)
        fail(errno);

    if (int err = InjectedFault("write"))
        fail(err);
    if (int err = WriteAll(fd.Fd, data))
        fail(err);
    if (int err = InjectedFault("fsync"))
        fail(err);
    if (::fsync(fd.Fd) != 0)
        fail(errno);
    if (::close(fd.Release()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        throw TFileError(err, path);
    }
    int err = InjectedFault("rename");
    if (err == 0 && ::rename(temp.c_str(), path.c_str()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(temp.c_str());
        throw TFileError(err, path);
    }
    TFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Fd >= 0)
        ::fsync(dir.Fd);
}

bool IsReadOnlyFile(const std::string &path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // The owner's write bit decides even for a process that could override
    // it: a file its owner froze stays frozen.
    if ((st.st_mode & S_IWUSR) == 0)
        return true;
    return ::access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EPERM);
}

namespace {

// One of our files (settings, font records, schedule texts, the spoken
// sound, the forecast pictures) with the suffix mkstemp fills in.
bool IsTempName(std::string_view name)
{
    if (name.size() <= std::string_view(".tmp-XXXXXX").size())
        return false;
    const auto stem = name.substr(0, name.size() - std::string_view(".tmp-XXXXXX").size());
    constexpr std::string_view ours[] = {".ini", ".dat", ".txt", ".wav", ".png", ".event"};
    return std::any_of(std::begin(ours), std::end(ours), [&](std::string_view ext) { return stem.ends_with(ext); }) &&
           IsTempNameOf(name, stem);
}

} // namespace

int RemoveStaleTempFiles(const std::string &folder)
{
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    int removed = 0;
    const int dirFd = ::dirfd(dir);
    while (const dirent *e = ::readdir(dir)) {
        if (IsTempName(e->d_name) && RemoveIfCutOff(dirFd, e->d_name))
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

void RemoveFile(const std::string &path)
{
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        throw TFileError(errno, path);
}

} // namespace veltra
