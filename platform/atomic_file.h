// Whole-file reads with a size bound and crash-safe whole-file replacement.
// Every file the program rewrites (the settings file, the font records, the
// schedule texts) goes through here, so that a crash or a power cut in the
// middle of a write leaves either the old file or the new one, never a
// truncated mix.
#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace veltra {

// Nothing the program stores comes near this; a bigger file is hand-made or
// damaged, and reading it whole could exhaust memory.
inline constexpr std::uint64_t kMaxFileBytes = 64ull * 1024 * 1024;

// A failed file operation. what() is the system's error text followed by the
// path, ready for an error box.
class TFileError : public std::runtime_error {
public:
    TFileError(int errorNumber, const std::string &path);
    int ErrorNumber() const { return FErrorNumber; }
    const std::string &Path() const { return FPath; }

private:
    int FErrorNumber;
    std::string FPath;
};

// The file exists and its owner has taken away the right to write it (a
// `chmod 444` is how settings are frozen). Replacing it by a rename would
// still work, which is exactly what must not happen.
class TReadOnlyFileError : public TFileError {
public:
    explicit TReadOnlyFileError(const std::string &path) : TFileError(EACCES, path) {}
};

// Whether `path` is an existing file this process may not write.
bool IsReadOnlyFile(const std::string &path);

enum class TReadStatus { Ok, Missing, TooLarge, Failed };

// Reads the whole file into `out` when it exists and is at most `limit` bytes;
// otherwise `out` is empty. On Failed, `errorNumber` (when given) receives the
// errno. Anything but a regular file (a FIFO, a device, a folder) is Failed,
// and is never waited on.
TReadStatus ReadFileBounded(const std::string &path, std::string &out, std::uint64_t limit = kMaxFileBytes,
                            int *errorNumber = nullptr);

// Like ReadFileBounded, but a longer file gives its first `limit` bytes in
// `out` along with TooLarge.
TReadStatus ReadFileHead(const std::string &path, std::string &out, std::uint64_t limit);

// Replaces `path` with `data`: a temporary file in the same folder is written,
// flushed to the disk and renamed over the old one, and the folder is flushed
// so the rename itself survives a power cut. Keeps the old file's permission
// bits; when `path` is a symbolic link, the file it points to is replaced and
// the link stays. Throws TFileError; the old file is then untouched. A file
// this process may not write throws TReadOnlyFileError and stays as it is.
// What is not a regular file is never replaced: a FIFO or a character device
// (or a link to one) is written into, a FIFO without a reader and anything
// else (a folder, a disk) throw. Temporary files of `path` that a killed write
// left beside it are removed first.
void WriteFileAtomically(const std::string &path, std::string_view data);

// Removes `path`; a file that is already gone is not an error. Throws TFileError.
void RemoveFile(const std::string &path);

// Removes what a write cut off by a crash or a kill left in `folder`: regular
// files of this user named "<name>.tmp-XXXXXX" as WriteFileAtomically makes
// them, for the names the program writes (*.ini, *.dat, *.txt, *.wav,
// *.png, *.event), unless a write still under way holds them. For start-up. Returns
// how many were removed.
int RemoveStaleTempFiles(const std::string &folder);

// What tells one version of a file from another without reading it: a file
// replaced through a rename is another inode, one written in place has
// another size or time.
struct TFileStamp {
    std::uint64_t Device = 0, Inode = 0, Size = 0;
    std::int64_t ModifiedNs = 0, ChangedNs = 0;
    bool operator==(const TFileStamp &) const = default;
};
// All zero for a file that is not there.
TFileStamp StampOf(const std::string &path);

bool FileExists(const std::string &path);
bool DirectoryExists(const std::string &path);

// Test seam: when set, called before each step of WriteFileAtomically with the
// step's name ("write", "fsync", "rename"); a non-zero result is taken as the
// errno of a failure at that step. Tests use it to show that a failed write
// leaves the old file as it was.
using TWriteFaultHook = std::function<int(std::string_view step)>;
void SetWriteFaultHookForTesting(TWriteFaultHook hook);

} // namespace veltra
