#include "schedules/event_store.h"

#include "platform/atomic_file.h"
#include "platform/utf8.h"
#include "settings/data_folder.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace veltra {
namespace {

// The first line of every entry: what tells an entry of this store from
// anything else a person or a program left in the folder.
constexpr std::string_view kMagic = "VeltraEvent 1";

// Far above any event a calendar program writes; an entry bigger than this
// is damaged or hand-made, and reading it whole could exhaust memory.
constexpr std::uint64_t kMaxEntryBytes = 8ull * 1024 * 1024;

constexpr std::string_view kEntryExtension = ".event";

// Header values are single lines; an href or an ETag from a server could
// carry anything, so the few bytes that would break a line are escaped.
std::string EscapeValue(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        if (c == '%' || c == '\r' || c == '\n' || c == '\0') {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> UnescapeValue(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '%') {
            out += value[i];
            continue;
        }
        if (i + 2 >= value.size())
            return std::nullopt;
        const int high = HexDigitValue(value[i + 1]), low = HexDigitValue(value[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

std::string OriginName(TEventOrigin origin)
{
    return origin == TEventOrigin::Synced ? "Synced" : "Imported";
}

std::string EntryText(const TStoredEvent &event)
{
    std::string text(kMagic);
    text += '\n';
    text += "Key:" + EscapeValue(event.Key) + '\n';
    text += "Origin:" + OriginName(event.Origin) + '\n';
    text += "Href:" + EscapeValue(event.Href) + '\n';
    text += "ETag:" + EscapeValue(event.ETag) + '\n';
    text += "Uid:" + EscapeValue(event.Uid) + '\n';
    text += '\n';
    text += event.Ics;
    return text;
}

std::optional<TStoredEvent> ParseEntry(std::string_view text)
{
    size_t pos = 0;
    auto nextLine = [&]() -> std::optional<std::string_view> {
        const size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            return std::nullopt;
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        return line;
    };
    if (nextLine() != kMagic)
        return std::nullopt;
    TStoredEvent event;
    bool haveKey = false, haveOrigin = false;
    for (;;) {
        const auto line = nextLine();
        if (!line)
            return std::nullopt;
        if (line->empty())
            break;
        const size_t colon = line->find(':');
        if (colon == std::string_view::npos)
            return std::nullopt;
        const std::string_view name = line->substr(0, colon);
        auto value = UnescapeValue(line->substr(colon + 1));
        if (!value)
            return std::nullopt;
        if (name == "Key") {
            event.Key = std::move(*value);
            haveKey = true;
        } else if (name == "Origin") {
            if (*value == "Synced")
                event.Origin = TEventOrigin::Synced;
            else if (*value == "Imported")
                event.Origin = TEventOrigin::Imported;
            else
                return std::nullopt;
            haveOrigin = true;
        } else if (name == "Href") {
            event.Href = std::move(*value);
        } else if (name == "ETag") {
            event.ETag = std::move(*value);
        } else if (name == "Uid") {
            event.Uid = std::move(*value);
        }
        // Other names are left for a later version to add.
    }
    if (!haveKey || event.Key.empty() || !haveOrigin)
        return std::nullopt;
    event.Ics = std::string(text.substr(pos));
    return event;
}

// The entry's file name follows from its key alone, so that two processes
// writing the same event (the calendar and the terminal tool) replace the
// same file. FNV-1a: stable across builds and machines, unlike std::hash.
std::string EntryName(std::string_view key)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : key) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash));
    return std::string(buf) + std::string(kEntryExtension);
}

bool EndsWith(std::string_view s, std::string_view tail)
{
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

} // namespace

TEventStore::TEventStore(std::string dataFolda) : FDataFolda(std::move(dataFolda)) {}

std::string TEventStore::Folder() const
{
    return EventsFolderPath(FDataFolda);
}

void TEventStore::Load()
{
    FEvents.clear();
    FFiles.clear();
    Damaged.clear();
    ++FGeneration;
    const std::string folder = Folder();
    std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) {
        if (errno == ENOENT)
            return;
        throw TFileError(errno, folder);
    }
    std::vector<std::string> names;
    while (const dirent *entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        // Anything else (a write a crash cut off, a person's own file) is
        // not the store's to judge.
        if (EndsWith(name, kEntryExtension))
            names.emplace_back(name);
    }
    for (const std::string &name : names) {
        std::string text;
        const TReadStatus status = ReadFileBounded(folder + "/" + name, text, kMaxEntryBytes);
        std::optional<TStoredEvent> event = status == TReadStatus::Ok ? ParseEntry(text) : std::nullopt;
        if (!event || FEvents.count(event->Key)) {
            Damaged.push_back(name);
            continue;
        }
        FFiles[event->Key] = name;
        const std::string key = event->Key;
        FEvents.emplace(key, std::move(*event));
    }
}

const TStoredEvent *TEventStore::Find(std::string_view key) const
{
    const auto it = FEvents.find(key);
    return it == FEvents.end() ? nullptr : &it->second;
}

std::string TEventStore::FileOf(std::string_view key) const
{
    if (const auto it = FFiles.find(key); it != FFiles.end())
        return it->second;
    return EntryName(key);
}

void TEventStore::Put(TStoredEvent event)
{
    if (event.Key.empty())
        throw TFileError(EINVAL, Folder());
    const std::string folder = Folder();
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
        throw TFileError(errno, folder);
    const std::string name = FileOf(event.Key);
    WriteFileAtomically(folder + "/" + name, EntryText(event));
    FFiles[event.Key] = name;
    const std::string key = event.Key;
    FEvents.insert_or_assign(key, std::move(event));
    ++FGeneration;
}

namespace {

struct TFd {
    int Fd = -1;
    explicit TFd(int fd) : Fd(fd) {}
    ~TFd()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    TFd(const TFd &) = delete;
    TFd &operator=(const TFd &) = delete;
};

// Writes `data` to a new private file beside `path`; returns its name.
std::string WriteTemp(const std::string &path, std::string_view data)
{
    std::string temp = path + ".tmp-XXXXXX";
    TFd fd(::mkstemp(temp.data()));
    if (fd.Fd < 0)
        throw TFileError(errno, path);
    // As a Put makes them: what the umask allows, not mkstemp's private bits.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd.Fd, 0666 & ~mask);
    for (std::size_t done = 0; done < data.size();) {
        const ssize_t n = ::write(fd.Fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::unlink(temp.c_str());
            throw TFileError(err, path);
        }
        done += static_cast<std::size_t>(n);
    }
    const int fd2 = fd.Fd;
    fd.Fd = -1;
    if (::close(fd2) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        throw TFileError(err, path);
    }
    return temp;
}

} // namespace

void TEventStore::PutAll(std::vector<TStoredEvent> events)
{
    if (events.empty())
        return;
    const std::string folder = Folder();
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
        throw TFileError(errno, folder);
    // Every new text is written out first and reaches the disk in one flush
    // before any of them replaces an entry: after a crash each entry is its
    // old text or its new one, as with a Put each.
    std::vector<std::string> temps;
    auto removeTemps = [&](std::size_t from) {
        for (std::size_t i = from; i < temps.size(); ++i)
            ::unlink(temps[i].c_str());
    };
    try {
        for (const TStoredEvent &event : events) {
            if (event.Key.empty())
                throw TFileError(EINVAL, folder);
            temps.push_back(WriteTemp(folder + "/" + FileOf(event.Key), EntryText(event)));
        }
    } catch (...) {
        removeTemps(0);
        throw;
    }
    TFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Fd < 0 || ::syncfs(dir.Fd) != 0) {
        const int err = errno;
        removeTemps(0);
        throw TFileError(err, folder);
    }
    for (std::size_t i = 0; i < events.size(); ++i) {
        const std::string name = FileOf(events[i].Key);
        if (::rename(temps[i].c_str(), (folder + "/" + name).c_str()) != 0) {
            const int err = errno;
            removeTemps(i);
            ++FGeneration;
            throw TFileError(err, folder + "/" + name);
        }
        FFiles[events[i].Key] = name;
        const std::string key = events[i].Key;
        FEvents.insert_or_assign(key, std::move(events[i]));
    }
    ::fsync(dir.Fd);
    ++FGeneration;
}

void TEventStore::Remove(std::string_view key)
{
    const auto it = FEvents.find(key);
    if (it == FEvents.end())
        return;
    RemoveFile(Folder() + "/" + FileOf(key));
    FFiles.erase(FFiles.find(key));
    FEvents.erase(it);
    ++FGeneration;
}

TDateTime FirstDayOf(const TEventOccurrence &occurrence)
{
    return std::floor(occurrence.Start);
}

TDateTime LastDayOf(const TEventOccurrence &occurrence)
{
    if (occurrence.End <= occurrence.Start)
        return FirstDayOf(occurrence);
    return std::max(FirstDayOf(occurrence), std::ceil(occurrence.End) - 1);
}

std::map<TDateTime, std::vector<const TEventOccurrence *>> OccurrencesByDay(const TExpansion &expansion, TDateTime from,
                                                                            TDateTime to)
{
    std::map<TDateTime, std::vector<const TEventOccurrence *>> days;
    from = std::floor(from);
    to = std::floor(to);
    for (const TEventOccurrence &o : expansion.Occurrences) {
        const TDateTime last = std::min(LastDayOf(o), to);
        for (TDateTime day = std::max(FirstDayOf(o), from); day <= last; day += 1)
            days[day].push_back(&o);
    }
    return days;
}

} // namespace veltra
