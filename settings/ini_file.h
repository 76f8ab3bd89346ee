// The settings file "Config.ini": sections in square brackets, "key=value"
// lines, names matched without regard to letter case.
//
// The object reads the file when it is made and answers reads from that copy.
// Every write takes the file's lock (shared with every other program that
// writes the data folder), re-reads the file, applies the change and
// replaces the file on disk before it returns, so two objects on the same
// file, in one process or in two, never undo each other's writes. Between
// BeginUpdate and EndUpdate the lock is held and the writes are collected;
// the file is replaced once, at EndUpdate.
//
// On disk the file is code page 932 with CR LF line ends, as the program has
// always written it. Lines the object does not change are written back byte
// for byte, comments and blank lines included. A value code page 932 cannot
// hold is written in an escaped form of code page 932 characters that the
// reads here give back as it was, so that one such value neither loses what
// the user typed nor makes the rest of the file unreadable to older readers.
// A file in UTF-8 with a byte-order mark, as an earlier version wrote it, is
// read, and written back as code page 932.
#pragma once

#include "platform/date_time.h"
#include "platform/atomic_file.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace veltra {

// A settings file of years of daily schedules stays well below a megabyte;
// one beyond this is damaged, and reading it could exhaust memory.
inline constexpr std::uint64_t kMaxIniBytes = 16ull * 1024 * 1024;

// Value forms shared with every reader of the file. A value beginning with
// 0x, 0X or "$" (after an optional sign) is hexadecimal; hexadecimal values
// take all 32 bits, so "$FFFFFFFF" is -1.
std::optional<std::int32_t> ParseIniInteger(std::string_view text);

// Section and key names match without regard to ASCII letter case; this is
// the form they are compared in.
std::string FoldIniName(std::string_view name);
// yyyy/mm/dd, also with one-digit month or day; nullopt for anything else,
// including impossible dates such as 2019/02/30.
std::optional<TDateTime> ParseIniDate(std::string_view text);

class TFileLock;

class TIniFile {
public:
    explicit TIniFile(std::string fileName);
    // Takes the lock, then reads: a batch (as after BeginUpdate) over the
    // file as it is on disk now, read once; EndUpdate writes it and lets go.
    static TIniFile OpenForUpdate(std::string fileName);

    const std::string &FileName() const { return FFileName; }
    // The lock file beside it: the file's name followed by ".lock".
    std::string LockPath() const { return FFileName + ".lock"; }
    // Whether the file could be read at the last (re)load; a missing file
    // reads as empty, a file over kMaxIniBytes or one that cannot be opened
    // reads as empty too, and then refuses writes rather than overwrite it.
    TReadStatus Status() const { return FStatus; }
    // Why the file could not be read: EFBIG when too large, else the errno.
    int ReadError() const { return FStatus == TReadStatus::TooLarge ? EFBIG : FReadError != 0 ? FReadError : EIO; }
    // Whether the file was read as UTF-8 with a byte-order mark.
    bool Utf8WithBom() const { return FUtf8Bom; }
    // The file as this object last read or wrote it; another writer since
    // then gives the file another stamp.
    const TFileStamp &Stamp() const { return FStamp; }

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    // Section names in file order, as written in their headers; a name that
    // occurs twice is listed once (the first section of a name is the one read).
    std::vector<std::string> ReadSections() const;
    // Key names of a section in file order, as written.
    std::vector<std::string> ReadSectionKeys(std::string_view section) const;
    std::vector<std::pair<std::string, std::string>> ReadSectionValues(std::string_view section) const;

    std::optional<std::string> ReadValue(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t defaultValue) const;
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
    TDateTime ReadDate(std::string_view section, std::string_view key, TDateTime defaultValue) const;
    std::int32_t ReadColor(std::string_view section, std::string_view key, std::int32_t defaultValue) const;

    // Writes throw TFileError when the file cannot be replaced (the system's
    // error text is in what()); the file on disk is then as it was, and so
    // are this object's reads. Section and key names that would break the
    // file's syntax, or that code page 932 cannot hold, throw
    // std::invalid_argument. Line breaks in a value become spaces.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);
    void WriteDate(std::string_view section, std::string_view key, TDateTime value);
    void WriteColor(std::string_view section, std::string_view key, std::int32_t value);
    void DeleteKey(std::string_view section, std::string_view key);

    // Nested calls count; only the outermost EndUpdate writes. BeginUpdate
    // throws TFileError when another program holds the lock too long;
    // EndUpdate throws like a write; the batch is over either way.
    void BeginUpdate();
    void EndUpdate();

    // Reads the file again.
    void Reload();

private:
    // Neither reads nor locks yet.
    TIniFile(std::string fileName, int) : FFileName(std::move(fileName)) {}

    struct TLine {
        std::string Text; // UTF-8
        std::string Raw;  // the bytes read, kept while the line is unchanged
        bool HasRaw = false;
    };
    struct TSection {
        std::string Name;
        bool HasHeader = false;
        TLine Header;
        std::vector<TLine> Body;
        std::unordered_map<std::string, size_t> Keys; // folded key -> first body line
        size_t EndOfKeys = 0;                         // body index after the last key line
    };

    const TSection *FindSection(std::string_view section) const;
    TSection *FindSection(std::string_view section);
    const TLine *FindLine(std::string_view section, std::string_view key) const;
    void Parse(std::string_view bytes);
    void IndexSection(TSection &s);
    void AddLine(std::string text, std::string raw, bool hasRaw);
    class TOneWrite;
    void Save();
    std::string Serialize() const;

    std::string FFileName;
    TReadStatus FStatus = TReadStatus::Missing;
    TFileStamp FStamp;
    std::size_t FBytesRead = 0;
    int FReadError = 0;
    bool FUtf8Bom = false;
    int FUpdateDepth = 0;
    bool FDirty = false;
    std::shared_ptr<TFileLock> FLock; // held from the outermost BeginUpdate to its EndUpdate
    std::vector<TSection> FSections;  // [0]: lines before the first header
    std::unordered_map<std::string, size_t> FSectionIndex;
};

} // namespace veltra
