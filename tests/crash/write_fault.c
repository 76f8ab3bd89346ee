/* Preloaded into the program to make its file replacement fail the way a
 * full disk or a read-only folder does, while the switch file named by
 * VELTRA_WRITE_FAULT exists. Its first word:
 *   enospc  writes to a replacement file stop half way with ENOSPC
 *   erofs   creating, renaming and removing files fail with EROFS
 * Only replacement files (".tmp-" in the name) and the renames and removals
 * of files are touched, so the X connection and the logs keep working. A
 * root user ignores folder permissions, so chmod alone cannot show this. */
/* RTLD_NEXT needs _GNU_SOURCE, which the build defines for this file. */
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

enum { kNone, kNoSpace, kReadOnly };

static int Mode(void)
{
    const char *path = getenv("VELTRA_WRITE_FAULT");
    if (!path)
        return kNone;
    int saved = errno;
    int fd = (int)syscall(SYS_openat, AT_FDCWD, path, O_RDONLY | O_CLOEXEC);
    errno = saved;
    if (fd < 0)
        return kNone;
    char word[16] = {0};
    ssize_t n = syscall(SYS_read, fd, word, sizeof word - 1);
    syscall(SYS_close, fd);
    errno = saved;
    if (n <= 0)
        return kNone;
    if (strncmp(word, "enospc", 6) == 0)
        return kNoSpace;
    if (strncmp(word, "erofs", 5) == 0)
        return kReadOnly;
    return kNone;
}

static int IsReplacementFile(int fd)
{
    char link[64], target[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    int saved = errno;
    ssize_t n = readlink(link, target, sizeof target - 1);
    errno = saved;
    if (n <= 0)
        return 0;
    target[n] = '\0';
    return strstr(target, ".tmp-") != NULL;
}

#define NEXT(name) ((__typeof__(&(name)))dlsym(RTLD_NEXT, #name))

ssize_t write(int fd, const void *buf, size_t count)
{
    static __typeof__(&write) next;
    static __thread int half_written;
    if (!next)
        next = NEXT(write);
    if (count > 0 && IsReplacementFile(fd) && Mode() == kNoSpace) {
        /* A disk fills up in the middle of a file: some bytes go, then none. */
        if (!half_written && count > 1) {
            half_written = 1;
            return next(fd, buf, count / 2);
        }
        half_written = 0;
        errno = ENOSPC;
        return -1;
    }
    return next(fd, buf, count);
}

static int ReadOnly(void)
{
    if (Mode() != kReadOnly)
        return 0;
    errno = EROFS;
    return 1;
}

int mkstemp(char *tmpl)
{
    static __typeof__(&mkstemp) next;
    if (!next)
        next = NEXT(mkstemp);
    return ReadOnly() ? -1 : next(tmpl);
}

int mkostemp(char *tmpl, int flags)
{
    static __typeof__(&mkostemp) next;
    if (!next)
        next = NEXT(mkostemp);
    return ReadOnly() ? -1 : next(tmpl, flags);
}

int rename(const char *from, const char *to)
{
    static __typeof__(&rename) next;
    if (!next)
        next = NEXT(rename);
    return ReadOnly() ? -1 : next(from, to);
}

int unlink(const char *path)
{
    static __typeof__(&unlink) next;
    if (!next)
        next = NEXT(unlink);
    return ReadOnly() ? -1 : next(path);
}
