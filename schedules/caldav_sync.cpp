/*
 * Keeps the schedule's days and yearly entries, and the events of other calendar programs, in step
 * with one CalDAV collection by comparing both sides with what the last sync recorded. Run loads
 * that record and starts a chain in which the answer to one request sends the next: a listing,
 * fetches, writes of other programs' events, then writes of the program's own entries. Finish ends
 * the run, saves the record and hands over the report. The steps share FState and the queues, so
 * one run goes at a time and answers to an ended run are dropped. TSyncSchedule decides when a run
 * is due.
 */
#include "schedules/caldav_sync.h"

#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/dav_server.h"
#include "schedules/event_store.h"
#include "schedules/icalendar.h"
#include "schedules/schedule_alarm.h"
#include "schedules/schedule_store.h"

#include <QByteArray>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace veltra {

namespace {

// Yearly keys carry a day in this year, so a yearly entry for 29 February encodes to a real date.
constexpr int kYearlyYear = 2000; // has 29 February
// The first line of the state file is this text and a version number; LoadSyncState rejects a file
// that begins otherwise.
constexpr std::string_view kStateHeader = "VeltraCalDavSync ";
// Other programs' objects larger than this are not kept: no calendar event
// needs a megabyte, and each is held in memory while it is read.
constexpr std::size_t kMaxEventBytes = 1024 * 1024;
// Put before a resource's path to make the event store's key for it. Each lookup of another
// program's event builds the key the same way, so a changed prefix would no longer find the events
// already stored.
constexpr std::string_view kEventKeyPrefix = "dav:";

bool Is2xx(int status)
{
    return status >= 200 && status < 300;
}

// The state file ends records with LF and separates fields with tabs, so neither may appear inside
// a value. The backslash is doubled as well; otherwise a typed backslash followed by "t" would
// come back from Unescape as a tab.
std::string Escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Reverses Escape. A character after a backslash that is not t, r or n stands for itself, which is
// also how a doubled backslash becomes one.
std::string Unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing after it to read, so it is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 't' ? '\t' : c == 'r' ? '\r' : c == 'n' ? '\n' : c;
    }
    return out;
}

// Empty fields are kept: n tabs give n + 1 fields, so an empty ETag still holds its place in the
// record. The results are views into the line and last only as long as its text.
std::vector<std::string_view> SplitTabs(std::string_view line)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            return out;
        start = tab + 1;
    }
}

// Accepts a text only when all of it is a number within 32 bits: "12x" stops after 2 of 3
// characters and gives nothing. An empty or non-numeric text makes stoll throw, which also gives
// nothing.
std::optional<std::int32_t> Number(std::string_view text)
{
    try {
        std::size_t used = 0;
        const std::string s(text);
        const long long v = std::stoll(s, &used);
        if (used != s.size() || v < INT32_MIN || v > INT32_MAX)
            return std::nullopt;
        return static_cast<std::int32_t>(v);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// The last segment of a server path, decoded: the resource's name.
std::string ResourceName(const std::string &href)
{
    // With no slash in the path lastIndexOf gives -1, so mid starts at 0 and the whole path is the
    // name.
    const QString path = QUrl(QString::fromStdString(href)).path();
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).toStdString();
}

// Our resource names: the entry's key, or key + "-at-" + n for the n-th
// time in its lines.
struct TOurName {
    std::string Key;
    // True for the events written per scheduled time. They follow from the entry's lines, so they
    // are written and deleted but not read back into a day.
    bool Timed = false;
};

// Tells the program's own resources from those of others by the name alone: "day-20240305.ics"
// gives that key, "day-20240305-at-2.ics" the same key with Timed set. No result means that the
// resource belongs to another program and is treated as a plain event.
std::optional<TOurName> OurName(const std::string &href)
{
    const std::string name = ResourceName(href);
    constexpr std::string_view ext = ".ics";
    if (name.size() <= ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
        return std::nullopt;
    std::string stem = name.substr(0, name.size() - ext.size());
    if (ParseSyncKey(stem))
        return TOurName{stem, false};
    // The digits after "-at-" must be there: all_of is true for an empty range, so an ending
    // without a number is refused by its own test.
    const auto at = stem.rfind("-at-");
    if (at == std::string::npos || at + 4 == stem.size() ||
        !std::all_of(stem.begin() + static_cast<std::ptrdiff_t>(at + 4), stem.end(),
                     [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    stem.resize(at);
    if (!ParseSyncKey(stem))
        return std::nullopt;
    return TOurName{stem, true};
}

// Gives the name without ".ics". The Timed sets hold this form, and Listed cuts the extension off
// listed names so that they match.
std::string TimedName(const std::string &key, std::size_t n)
{
    return key + "-at-" + std::to_string(n);
}

std::string Describe(const TDavAnswer &answer)
{
    if (answer.Status == 0 || answer.OwnReason)
        return answer.ErrorText.empty() ? "応答がありません" : answer.ErrorText;
    return "HTTP " + std::to_string(answer.Status);
}

// A digest of an event's text, to tell an edit made here from the text the
// last sync stored (FNV-1a).
std::string Digest(std::string_view text)
{
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // 64 bits are 16 hexadecimal digits, zero-padded, so digests have one length and compare as
    // text.
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// The first UID of an object, read as text: the object is not parsed here.
std::string ScanUid(std::string_view ics)
{
    std::size_t pos = 0;
    while (pos < ics.size()) {
        std::size_t end = ics.find('\n', pos);
        if (end == std::string_view::npos)
            end = ics.size();
        std::string_view line = ics.substr(pos, end - pos);
        pos = end + 1;
        if (line.size() < 4 || (line.substr(0, 4) != "UID:" && line.substr(0, 4) != "uid:"))
            continue;
        std::string uid(line.substr(4));
        // Folded onto the next lines.
        while (pos < ics.size() && (ics[pos] == ' ' || ics[pos] == '\t')) {
            std::size_t next = ics.find('\n', pos);
            if (next == std::string_view::npos)
                next = ics.size();
            // Unfolding drops the line break and one blank: "UID:ab", CR LF, " cd" gives "abcd".
            // The CR is still in the text at this point and is erased after the loop.
            uid += ics.substr(pos + 1, next - pos - 1);
            pos = next + 1;
        }
        std::erase(uid, '\r');
        return uid;
    }
    return {};
}

bool LooksLikeCalendar(std::string_view text)
{
    return text.find("BEGIN:VCALENDAR") != std::string_view::npos ||
           text.find("begin:vcalendar") != std::string_view::npos;
}

// XML turns the CR LF line ends of calendar-data into LF (unless the
// server wrote them as references); iCalendar text has CR LF, as GET gives it.
std::string WithCrLf(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A LF that already has its CR is left alone, so text with proper line ends passes through
        // unchanged.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

// Needed for the sync token and the paths put into request bodies: a bare "&" in one of them would
// make the XML malformed.
std::string XmlEscaped(const std::string &text)
{
    return QString::fromStdString(text).toHtmlEscaped().toStdString();
}

} // namespace

// Joins both sides without losing a line: ours come first, then the lines of theirs that ours
// lack, with the conflict mark before them. Lines are matched by count, so ours {A, B} and theirs
// {B, B, C} give A, B, marked B, marked C. For the mark, colour and holiday our value wins where
// it is set.
TSyncEntry MergeConflict(const TSyncEntry &ours, const TSyncEntry &theirs)
{
    TSyncEntry out = ours;
    std::vector<std::string> left = ours.Lines;
    for (const auto &line : theirs.Lines) {
        // A line already kept from an earlier conflict counts as had, so a
        // conflict met again (the merged upload refused) marks nothing twice.
        const std::string marked = std::string(kConflictMark) + line;
        auto it = std::find(left.begin(), left.end(), line);
        if (it == left.end())
            it = std::find(left.begin(), left.end(), marked);
        if (it != left.end()) {
            // One line of ours answers for one line of theirs; without the erase, a line that
            // theirs holds twice would be merged as if held once.
            left.erase(it);
            continue;
        }
        out.Lines.push_back(marked);
    }
    // 0 for the mark and -1 for the colour mean that nothing is set, so the other side may fill
    // them in.
    if (out.Mark == 0)
        out.Mark = theirs.Mark;
    if (out.Colour == -1)
        out.Colour = theirs.Colour;
    if (!out.Holiday)
        out.Holiday = theirs.Holiday;
    return out;
}

// These names are both the keys of the state file and the names of the resources, and ParseSyncKey
// must read them back. 5 March 2024 gives "day-20240305"; a yearly 29 February gives
// "yearly-0229", with the year left out.
std::string SyncKeyName(const TSyncKey &key)
{
    int y, m, d;
    DecodeDate(key.Day, y, m, d);
    char buf[32];
    if (key.Yearly)
        std::snprintf(buf, sizeof buf, "yearly-%02d%02d", m, d);
    else
        std::snprintf(buf, sizeof buf, "day-%04d%02d%02d", y, m, d);
    return buf;
}

// The strict reverse of SyncKeyName: length, prefix and digits must all fit and the date must
// exist, so "day-20240230" is refused. Since OurName relies on it, a looser test here would claim
// other programs' resources as our own.
std::optional<TSyncKey> ParseSyncKey(std::string_view name)
{
    auto digits = [](std::string_view s) {
        return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    auto num = [](std::string_view s) { return std::stoi(std::string(s)); };
    TSyncKey key;
    // "day-" is 4 characters, so the year is at 4, the month at 8 and the day at 10. The digits
    // are checked first, so stoi cannot throw on these short pieces.
    if (name.size() == 12 && name.substr(0, 4) == "day-" && digits(name.substr(4))) {
        if (!TryEncodeDate(num(name.substr(4, 4)), num(name.substr(8, 2)), num(name.substr(10, 2)), key.Day))
            return std::nullopt;
        return key;
    }
    if (name.size() == 11 && name.substr(0, 7) == "yearly-" && digits(name.substr(7))) {
        key.Yearly = true;
        if (!TryEncodeDate(kYearlyYear, num(name.substr(7, 2)), num(name.substr(9, 2)), key.Day))
            return std::nullopt;
        return key;
    }
    return std::nullopt;
}

// Collects what this side has to sync, by key. Entries with nothing in them are left out, so a
// cleared day looks the same as one that was never written.
std::map<std::string, TSyncEntry> LocalSyncEntries(const TScheduleStore &store)
{
    std::map<std::string, TSyncEntry> out;
    for (const auto &r : store.AllwaysSchedule) {
        TSyncKey key{true, 0};
        // Of several records for one date, the one the store's lookup returns counts. Local uses
        // the same lookup, so both see the same entry.
        if (store.FindYearlyEntry(r.Month, r.Day) != &r || !TryEncodeDate(kYearlyYear, r.Month, r.Day, key.Day))
            continue;
        TSyncEntry e{r.SL, r.MarkNo, r.DayBackColor, std::nullopt};
        if (!e.Empty())
            out.emplace(SyncKeyName(key), std::move(e));
    }
    for (const auto &r : store.Schedule) {
        for (std::size_t k = 0; k < r.Date.size(); ++k) {
            int y, m, d;
            DecodeDate(r.Date[k], y, m, d);
            const auto ref = store.FindDayEntry(r.Date[k]);
            // The same rule for days: the lookup must lead back to this record and this index, or
            // the slot is a duplicate and is passed over.
            if (!IsValidDate(y, m, d) || !ref || ref->Record != &r || ref->K != k)
                continue;
            TSyncEntry e{r.SL[k], r.MarkNo[k], r.DayBackColor[k], store.FindPersonalHoliday(r.Date[k])};
            if (!e.Empty())
                out.emplace(SyncKeyName({false, r.Date[k]}), std::move(e));
        }
    }
    for (const auto &r : store.PersonalHoliday) {
        for (const TDateTime day : r.Date) {
            int y, m, d;
            DecodeDate(day, y, m, d);
            if (!IsValidDate(y, m, d))
                continue;
            // A day that has a holiday override and no other content has no entry yet; the index
            // operator makes an empty one to carry the override.
            TSyncEntry &e = out[SyncKeyName({false, day})];
            e.Holiday = store.FindPersonalHoliday(day);
        }
    }
    return out;
}

std::string SyncStatePath(const std::string &dataFolda)
{
    return dataFolda + "/CalDavSync.txt";
}

std::string SyncRepairPath(const std::string &dataFolda)
{
    return dataFolda + "/CalDavRepair.txt";
}

// Reads what SaveSyncState wrote, and also the older version 1. A file that cannot be read or has
// an unknown version gives an empty state of version 0, which makes Run list everything and
// repair.
TSyncState LoadSyncState(const std::string &path)
{
    TSyncState state;
    state.Version = 0;
    std::string text;
    if (ReadFileBounded(path, text) != TReadStatus::Ok)
        return state;
    std::size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        if (first) {
            const auto version =
                line.starts_with(kStateHeader) ? Number(line.substr(kStateHeader.size())) : std::nullopt;
            // A version above the current one is refused too, because the layout of its fields is
            // unknown.
            if (!version || *version < 1 || *version > kSyncStateVersion) {
                state = {};
                state.Version = 0;
                return state;
            }
            state.Version = *version;
            first = false;
            continue;
        }
        const auto f = SplitTabs(line);
        // Version 1 wrote no holiday field.
        const std::size_t fixed = state.Version >= 2 ? 8 : 6;
        if (f.size() == 2 && f[0] == "C") {
            state.Collection = Unescape(f[1]);
        } else if (f.size() == 2 && f[0] == "T") {
            state.SyncToken = Unescape(f[1]);
        } else if (f.size() == 2 && f[0] == "N") {
            state.Told.insert(Unescape(f[1]));
        } else if (f.size() == 5 && f[0] == "F" && state.Version >= 2) {
            // Version 1 merged other programs' resources into the days and
            // kept only their ETags: their events are fetched anew.
            TSyncState::TForeign &r = state.Foreign[Unescape(f[1])];
            r.ETag = Unescape(f[2]);
            r.Digest = Unescape(f[3]);
            r.Refused = Number(f[4]).value_or(0);
        } else if (f.size() >= 3 && f[0] == "D" && state.Entries.contains(std::string(f[1]))) {
            // A D record needs the E record of its key before it, or it is dropped; SaveSyncState
            // writes them in that order.
            state.Entries[std::string(f[1])].Timed.insert(Unescape(f[2]));
        } else if (f.size() >= fixed && f[0] == "E" && ParseSyncKey(f[1])) {
            // Version 2 has the fields E, key, ETag, mark, colour, holiday, refusals, line count,
            // then the lines, so the count is field 7. Version 1 lacks holiday and refusals, and
            // its count is field 5.
            const auto mark = Number(f[3]), colour = Number(f[4]), count = Number(f[fixed - 1]);
            const auto holiday = state.Version >= 2 ? Number(f[5]) : std::optional<std::int32_t>(-1);
            const auto refused = state.Version >= 2 ? Number(f[6]) : std::optional<std::int32_t>(0);
            // Tabs inside lines are escaped, so the number of fields must fit the count exactly. A
            // record that does not fit is skipped, and its entry then counts as never synced.
            if (!mark || !colour || !count || !holiday || !refused || *count < 0 ||
                f.size() != fixed + static_cast<std::size_t>(*count))
                continue;
            TSyncState::TRecord r;
            r.ETag = Unescape(f[2]);
            r.Synced.Mark = *mark;
            r.Synced.Colour = *colour;
            // -1 stands for a day without an override and leaves Holiday unset, which is not the
            // same as 0, an override to "no holiday".
            if (*holiday == 0 || *holiday == 1)
                r.Synced.Holiday = *holiday == 1;
            r.Refused = *refused;
            for (std::size_t i = fixed; i < f.size(); ++i)
                r.Synced.Lines.push_back(Unescape(f[i]));
            state.Entries[std::string(f[1])] = std::move(r);
        }
    }
    return state;
}

// Writes the state in the layout LoadSyncState reads, one record to a line. An empty token gets no
// line, and the next run then asks for a full listing.
void SaveSyncState(const std::string &path, const TSyncState &state)
{
    std::string out(kStateHeader);
    out += std::to_string(kSyncStateVersion);
    out += "\nC\t" + Escape(state.Collection) + "\n";
    if (!state.SyncToken.empty())
        out += "T\t" + Escape(state.SyncToken) + "\n";
    for (const auto &[key, r] : state.Entries) {
        const int holiday = r.Synced.Holiday ? (*r.Synced.Holiday ? 1 : 0) : -1;
        out += "E\t" + key + "\t" + Escape(r.ETag) + "\t" + std::to_string(r.Synced.Mark) + "\t" +
               std::to_string(r.Synced.Colour) + "\t" + std::to_string(holiday) + "\t" + std::to_string(r.Refused) +
               "\t" + std::to_string(r.Synced.Lines.size());
        for (const auto &line : r.Synced.Lines)
            out += "\t" + Escape(line);
        out += "\n";
        for (const auto &name : r.Timed)
            out += "D\t" + key + "\t" + Escape(name) + "\n";
    }
    for (const auto &[href, r] : state.Foreign)
        out += "F\t" + Escape(href) + "\t" + Escape(r.ETag) + "\t" + Escape(r.Digest) + "\t" +
               std::to_string(r.Refused) + "\n";
    for (const auto &told : state.Told)
        out += "N\t" + Escape(told) + "\n";
    // Finish catches an exception from here and turns it into a failed report.
    WriteFileAtomically(path, out);
}

// Reads a WebDAV multistatus answer in one pass into one entry per response element. Malformed or
// cut-off XML and a different root element give no result, so callers can tell a broken answer
// from an empty listing.
std::optional<TMultistatus> ParseMultistatus(std::string_view xml)
{
    const QLatin1String dav("DAV:");
    const QLatin1String caldav("urn:ietf:params:xml:ns:caldav");
    QXmlStreamReader r(QByteArray(xml.data(), static_cast<qsizetype>(xml.size())));
    TMultistatus out;
    bool root = false;
    // The number of open elements, with the root at 1. It tells the sync-token directly under the
    // root from one deeper inside.
    int depth = 0;
    // Points into out.Entries, which may move when it grows; so it is set anew at each response
    // and cleared at its end.
    TDavEntry *current = nullptr;
    // Inside a propstat: its properties count only when its status is 2xx
    // (a server lists the properties it lacks under 404).
    bool inPropstat = false;
    TDavEntry props;
    std::string propstatStatus;
    // Looks for the status class in a line such as "HTTP/1.1 200 OK". A propstat without a status
    // counts as good.
    auto statusOk = [](const std::string &status) { return status.empty() || status.find(" 2") != std::string::npos; };
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            // The status may follow the properties, so they wait in props and go into the entry
            // here, once the whole propstat has been read.
            if (r.namespaceUri() == dav && r.name() == QLatin1String("propstat") && current && inPropstat) {
                inPropstat = false;
                if (statusOk(propstatStatus)) {
                    if (!props.ETag.empty())
                        current->ETag = props.ETag;
                    current->Collection = current->Collection || props.Collection;
                    if (!props.CalendarData.empty())
                        current->CalendarData = std::move(props.CalendarData);
                }
            } else if (r.namespaceUri() == dav && r.name() == QLatin1String("response")) {
                current = nullptr;
            }
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        const auto name = r.name();
        if (!root) {
            if (r.namespaceUri() != dav || name != QLatin1String("multistatus"))
                return std::nullopt;
            root = true;
            continue;
        }
        if (r.namespaceUri() == caldav && name == QLatin1String("calendar-data") && inPropstat) {
            // readElementText also consumes the end tag. The loop never sees that EndElement, so
            // depth is lowered by hand, here and after the other reads of this kind.
            props.CalendarData = r.readElementText().toStdString();
            --depth;
            continue;
        }
        if (r.namespaceUri() != dav)
            continue;
        if (name == QLatin1String("response")) {
            current = &out.Entries.emplace_back();
        } else if (name == QLatin1String("sync-token") && depth == 2) {
            out.SyncToken = r.readElementText().trimmed().toStdString();
            --depth;
        } else if (current && name == QLatin1String("href") && current->Href.empty()) {
            // Takes the first href of the response, which names the resource; a later one, inside
            // a property, does not replace it.
            current->Href = r.readElementText().trimmed().toStdString();
            --depth;
        } else if (current && name == QLatin1String("propstat")) {
            inPropstat = true;
            props = {};
            propstatStatus.clear();
        } else if (current && name == QLatin1String("status")) {
            const std::string status = r.readElementText().trimmed().toStdString();
            --depth;
            // A status within a propstat speaks of the properties. One directly in the response
            // speaks of the resource, and 404 there is how sync-collection reports a deletion.
            if (inPropstat)
                propstatStatus = status;
            else if (status.find(" 404") != std::string::npos)
                current->Gone = true;
        } else if (current && name == QLatin1String("getetag")) {
            const std::string etag = r.readElementText().trimmed().toStdString();
            --depth;
            if (!etag.empty())
                (inPropstat ? props : *current).ETag = etag;
        } else if (current && name == QLatin1String("collection")) {
            (inPropstat ? props : *current).Collection = true;
        }
    }
    if (r.hasError() || !root)
        return std::nullopt;
    return out;
}

// Keeps the collection's path in encoded form with a slash at its end. Listed compares paths in
// that form, and HrefOf and PutTimed append names to it directly.
TCalDavSync::TCalDavSync(TScheduleStore &store, TEventStore &events, IDavClient &client, std::string statePath,
                         std::string collection)
    : FStore(store), FEvents(events), FClient(client), FStatePath(std::move(statePath)),
      FCollection(std::move(collection))
{
    QUrl url(QString::fromStdString(FCollection));
    QString path = url.path(QUrl::FullyEncoded);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    FCollectionPath = path.toStdString();
}

// The answer handler holds this object, so a request still under way is aborted before the object
// goes.
TCalDavSync::~TCalDavSync()
{
    if (Running())
        FClient.Abort();
}

// Every request of a sync goes through here, for its deadline and for the check that its answer
// still belongs to the current run.
void TCalDavSync::Send(TDavRequest request, IDavClient::TDone done, bool listing)
{
    request.Deadline = listing ? ListingDeadline : RequestDeadline;
    // The run number is copied at sending time. Finish raises FRun, so an answer that arrives
    // later finds another number and is ignored.
    FClient.Send(request, [this, run = FRun, done = std::move(done)](const TDavAnswer &a) {
        if (run == FRun && Running())
            done(a);
    });
}

// Starts a sync and returns; the result comes through done. While a run is under way the call does
// nothing, and its done is not called.
void TCalDavSync::Run(TDateTime today, std::time_t stamp, TDone done)
{
    if (Running())
        return;
    if (!IcalendarAvailable()) {
        // No entry could be written or read: nothing is touched.
        TSyncReport report;
        report.ErrorText = "the iCalendar module was not found beside the program";
        if (done)
            done(report);
        return;
    }
    ++FRun;
    FDone = std::move(done);
    FToday = today;
    FStamp = stamp;
    FReport = {};
    FState = LoadSyncState(FStatePath);
    // Read before the state may be emptied below, so an old state leads to a repair even when the
    // collection has changed as well.
    FRepair = FState.Version < kSyncStateVersion;
    // ETags, token and records describe one collection. Kept for another one, they would make its
    // missing resources look like deletions.
    if (FState.Collection != FCollection) {
        FState = {};
        FState.Collection = FCollection;
    }
    FState.Version = kSyncStateVersion;
    FNewToken.clear();
    FOurChanges.clear();
    FOurHrefs.clear();
    FTimedListed.clear();
    FToFetch.clear();
    FTheirs.clear();
    FTheirTags.clear();
    FForeignQueue.clear();
    FQueue.clear();
    FToldNow.clear();
    FCopied.clear();
    FRepairLog.clear();
    FChanged = {};
    // A server without multiget is found out anew in each run; FetchNext clears this at the first
    // such answer.
    FUseMultiget = true;
    // The repair compares every resource with the days: it lists them all.
    List(!FRepair && !FState.SyncToken.empty());
}

// Asks for the changes since the saved token, or with an empty token for everything. It falls back
// in steps, from the token to the full report and from there to PROPFIND, and does not go back up,
// so the chain ends.
void TCalDavSync::List(bool incremental)
{
    TDavRequest request;
    request.Method = "REPORT";
    request.Headers = {{"Depth", "1"}, {"Content-Type", "application/xml; charset=utf-8"}};
    request.Body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<d:sync-collection xmlns:d=\"DAV:\">" +
                   (incremental ? "<d:sync-token>" + XmlEscaped(FState.SyncToken) + "</d:sync-token>"
                                : std::string("<d:sync-token/>")) +
                   "<d:sync-level>1</d:sync-level><d:prop><d:getetag/></d:prop></d:sync-collection>\n";
    Send(
        request,
        [this, incremental](const TDavAnswer &a) {
            // A 207 whose body cannot be parsed goes on to the same fallbacks as a refused report.
            if (a.Status == 207) {
                if (const auto listing = ParseMultistatus(a.Body)) {
                    FNewToken = listing->SyncToken;
                    return Listed(*listing, !incremental);
                }
            }
            if (a.Status == 0 || a.Status == 401)
                return Fail(a, "カレンダーの一覧");
            // A token the server no longer knows: all of it again. No
            // sync-collection at all: the ETag listing.
            if (incremental)
                return List(false);
            ListByPropfind();
        },
        !incremental);
}

// The listing for servers without sync-collection: all resources with their ETags, from which
// Listed works out the changes itself.
void TCalDavSync::ListByPropfind()
{
    TDavRequest request;
    request.Method = "PROPFIND";
    request.Headers = {{"Depth", "1"}, {"Content-Type", "application/xml; charset=utf-8"}};
    request.Body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                   "<d:propfind xmlns:d=\"DAV:\"><d:prop><d:resourcetype/><d:getetag/></d:prop></d:propfind>\n";
    Send(
        request,
        [this](const TDavAnswer &a) {
            if (a.Status != 207)
                return Fail(a, "カレンダーの一覧");
            const auto listing = ParseMultistatus(a.Body);
            if (!listing)
                return Finish(false, "カレンダーの一覧: サーバーの応答を読めませんでした");
            // This way gives no token. An empty one is saved at the end, so the next run lists in
            // full as well.
            FNewToken.clear();
            Listed(*listing, true);
        },
        true);
}

// Reports a notice once across runs: Told is kept in the state file, and a text already in it is
// not reported again. FToldNow collects what came up in this run, and a full listing drops the
// rest from Told.
void TCalDavSync::Tell(const std::string &notice)
{
    FToldNow.insert(notice);
    if (FState.Told.insert(notice).second)
        FReport.Notices.push_back(notice);
}

// Sorts the listing into our entries, their timed events and other programs' resources, finds what
// changed or went away, and queues the fetches. With full set the listing names everything, so
// what is missing was deleted; otherwise it names changes, and a missing name means nothing.
void TCalDavSync::Listed(const TMultistatus &listing, bool full)
{
    const QUrl collection(QString::fromStdString(FCollection));
    std::map<std::string, std::string> foreignListed; // href -> ETag
    std::set<std::string> foreignGone;
    std::set<std::string> oursListed;
    for (const auto &e : listing.Entries) {
        // The listing can hold the collection itself and collections inside it, which are no
        // calendar entries.
        if (e.Collection || e.Href.empty() || e.Href.back() == '/')
            continue;
        // Servers may send a full URL or a bare path. Resolving and encoding brings both to one
        // form, which serves as the key of the foreign records and must stay the same between
        // runs.
        const QUrl target = collection.resolved(QUrl(QString::fromStdString(e.Href)));
        if (!SameDavServer(collection, target)) {
            // The account goes to no other server; the rest syncs.
            Tell("別のサーバーにある予定は同期しません: " + target.toDisplayString(QUrl::RemoveUserInfo).toStdString());
            continue;
        }
        const std::string href = target.path(QUrl::FullyEncoded).toStdString();
        if (href == FCollectionPath)
            continue;
        if (const auto ours = OurName(href)) {
            if (ours->Timed) {
                // The 4 characters cut off are ".ics", which leaves the form TimedName makes.
                // Timed events are noted but not fetched; Put later deletes those that no longer
                // have a time.
                const std::string name = ResourceName(href).substr(0, ResourceName(href).size() - 4);
                if (!e.Gone)
                    FTimedListed[ours->Key].insert(name);
                else if (const auto rec = FState.Entries.find(ours->Key); rec != FState.Entries.end())
                    rec->second.Timed.erase(name);
                continue;
            }
            // The path as the server gave it is kept for later requests on this entry; HrefOf
            // prefers it to one built from the key.
            FOurHrefs[ours->Key] = href;
            if (e.Gone) {
                // In FOurChanges an empty optional means deleted on the server, and a text is the
                // ETag of a changed resource. A key that is not there is unchanged.
                FOurChanges[ours->Key] = std::nullopt;
                continue;
            }
            oursListed.insert(ours->Key);
            const auto rec = FState.Entries.find(ours->Key);
            // An empty ETag proves nothing, so such a resource is read each time. A repair reads
            // them all, to look for copied lines.
            if (rec == FState.Entries.end() || rec->second.ETag != e.ETag || e.ETag.empty() || FRepair)
                FOurChanges[ours->Key] = e.ETag;
            continue;
        }
        if (e.Gone)
            foreignGone.insert(href);
        else
            foreignListed[href] = e.ETag;
    }
    // Recorded entries and foreign resources that a full listing does not name are handled as
    // deleted.
    if (full) {
        for (const auto &[key, rec] : FState.Entries)
            if (!oursListed.contains(key))
                FOurChanges[key] = std::nullopt;
        for (const auto &[href, rec] : FState.Foreign)
            if (!foreignListed.contains(href))
                foreignGone.insert(href);
        // Events in the store without a record, as after a lost state file, are checked too, or
        // they would stay here for good.
        for (const auto &[key, event] : FEvents.All())
            if (event.Origin == TEventOrigin::Synced && !foreignListed.contains(event.Href))
                foreignGone.insert(event.Href);
    }
    // A notice that no longer applies may be told again when it does.
    if (full)
        std::erase_if(FState.Told, [&](const std::string &t) { return !FToldNow.contains(t); });

    for (const auto &href : foreignGone) {
        const std::string key = std::string(kEventKeyPrefix) + href;
        const TStoredEvent *event = FEvents.Find(key);
        const auto rec = FState.Foreign.find(href);
        // An edit is a text whose digest differs from the one stored at the last sync. Without a
        // digest there is nothing to compare, and the event does not count as edited.
        const bool edited = event && rec != FState.Foreign.end() && !rec->second.Digest.empty() &&
                            Digest(event->Ics) != rec->second.Digest;
        if (edited) {
            // Deleted there, edited here: the edit stays and goes up anew.
            FState.Foreign[href].ETag.clear();
            // With the ETag cleared, ForeignNext uploads the event as a new resource, and
            // AfterFetch does not queue it a second time.
            FForeignQueue.push_back(href);
            continue;
        }
        try {
            if (event) {
                FEvents.Remove(key);
                ++FReport.Downloaded;
                FChanged.All = true;
            }
        } catch (const std::exception &ex) {
            return Finish(false, ex.what());
        }
        FState.Foreign.erase(href);
    }
    for (const auto &[href, etag] : foreignListed) {
        const auto rec = FState.Foreign.find(href);
        const TStoredEvent *event = FEvents.Find(std::string(kEventKeyPrefix) + href);
        const bool known = rec != FState.Foreign.end() && !etag.empty() && rec->second.ETag == etag;
        // Known and unchanged, whether kept here, deleted here (it goes from
        // the server below) or not kept at all.
        if (known)
            continue;
        // A stored event with the listed ETag and no record needs no download; its record is made
        // again from the text kept here.
        if (!known && event && !etag.empty() && event->ETag == etag && rec == FState.Foreign.end()) {
            // Kept from before the state was lost: the same text.
            FState.Foreign[href] = {etag, Digest(event->Ics), 0};
            continue;
        }
        FToFetch.push_back(href);
    }
    // A deleted entry has no ETag here and nothing to fetch. One listed with an empty ETag still
    // has a value and is fetched.
    for (const auto &[key, change] : FOurChanges)
        if (change)
            FToFetch.push_back(HrefOf(key));
    FetchNext();
}

// An entry the server has not listed in this run gets a built path: "day-20240305" becomes the
// collection's path and "day-20240305.ics".
std::string TCalDavSync::HrefOf(const std::string &key) const
{
    const auto it = FOurHrefs.find(key);
    return it != FOurHrefs.end() ? it->second : FCollectionPath + key + ".ics";
}

// Fetches the queue batch by batch: the answer goes to Fetched, which calls this again until the
// queue is empty and AfterFetch takes over.
void TCalDavSync::FetchNext()
{
    if (FToFetch.empty())
        return AfterFetch();
    std::vector<std::string> batch;
    // A BatchSize of 0 still takes one path, or the queue would never get shorter.
    while (!FToFetch.empty() && batch.size() < std::max<std::size_t>(BatchSize, 1)) {
        batch.push_back(FToFetch.front());
        FToFetch.pop_front();
    }
    if (!FUseMultiget)
        return FetchOneByOne(std::move(batch));
    TDavRequest request;
    request.Method = "REPORT";
    request.Headers = {{"Depth", "1"}, {"Content-Type", "application/xml; charset=utf-8"}};
    request.Body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                   "<c:calendar-multiget xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
                   "<d:prop><d:getetag/><c:calendar-data/></d:prop>";
    for (const auto &href : batch)
        request.Body += "<d:href>" + XmlEscaped(href) + "</d:href>";
    request.Body += "</c:calendar-multiget>\n";
    Send(request, [this, batch](const TDavAnswer &a) mutable {
        const auto answer = a.Status == 207 ? ParseMultistatus(a.Body) : std::nullopt;
        if (!answer) {
            // No answer or a refused login would meet a GET just the same, so the run ends here
            // instead of trying the other way.
            if (a.Status == 0 || a.Status == 401)
                return Fail(a, "予定の取得");
            // No multiget here: one GET each.
            FUseMultiget = false;
            return FetchOneByOne(std::move(batch));
        }
        const QUrl collection(QString::fromStdString(FCollection));
        std::map<std::string, TFetched> got;
        for (const auto &e : answer->Entries) {
            if (e.Gone || e.CalendarData.empty())
                continue;
            // Brought to the form Listed uses, so the server's own spelling of a path still
            // matches the one asked for.
            const QUrl target = collection.resolved(QUrl(QString::fromStdString(e.Href)));
            const std::string href = target.path(QUrl::FullyEncoded).toStdString();
            got[href] = {href, e.ETag, WithCrLf(e.CalendarData)};
        }
        std::vector<TFetched> items;
        // Goes by what was asked: the items keep the order of the batch, and resources the server
        // adds unasked are left out.
        for (const auto &href : batch) {
            auto it = got.find(href);
            // Gone since the listing: the next sync sees it.
            if (it != got.end())
                items.push_back(std::move(it->second));
        }
        Fetched(items);
    });
}

// Reads one path with GET. A 404 passes on to the next path, since the resource went away after
// the listing; other failures end the run.
void TCalDavSync::FetchOneByOne(std::vector<std::string> hrefs)
{
    if (hrefs.empty())
        return FetchNext();
    const std::string href = hrefs.front();
    hrefs.erase(hrefs.begin());
    TDavRequest request;
    request.Method = "GET";
    request.Href = href;
    Send(request, [this, href, hrefs = std::move(hrefs)](const TDavAnswer &a) mutable {
        if (a.Status != 404 && !Is2xx(a.Status))
            return Fail(a, "予定の取得 " + ResourceName(href));
        if (Is2xx(a.Status)) {
            std::vector<TFetched> one{{href, a.ETag, a.Body}};
            // Fetched continues with FetchNext, so the rest of the batch goes back to the front of
            // the queue first. Of {a, b, c}, a is taken and the next batch starts with b.
            FToFetch.insert(FToFetch.begin(), hrefs.begin(), hrefs.end());
            return Fetched(one);
        }
        FetchOneByOne(std::move(hrefs));
    });
}

// Our entries are parsed and wait in FTheirs, because they must be compared with the days; other
// programs' events go into the event store at once.
void TCalDavSync::Fetched(const std::vector<TFetched> &items)
{
    try {
        for (auto &item : items) {
            const auto ours = OurName(item.Href);
            if (ours && !ours->Timed) {
                // A body that cannot be read is stored as an empty optional. TakeQuietly and
                // Decide leave such an entry alone on both sides.
                FTheirs[ours->Key] = Theirs(ours->Key, item.Body);
                // The ETag that came with the body fits it best; the listed one is used when the
                // answer has none.
                FTheirTags[ours->Key] = item.ETag.empty() ? FOurChanges[ours->Key].value_or("") : item.ETag;
            } else if (!ours) {
                TakeForeign(item);
            }
        }
    } catch (const std::exception &e) {
        return Finish(false, e.what());
    }
    FlushChanged();
    FetchNext();
}

// Puts one resource of another program into the event store and records its ETag and digest. When
// both sides changed, the server's text wins and the person is told. An event whose text and
// fields are the same is not written again.
void TCalDavSync::TakeForeign(const TFetched &item)
{
    const std::string key = std::string(kEventKeyPrefix) + item.Href;
    const TStoredEvent *event = FEvents.Find(key);
    // Makes an empty record for a new resource. The old digest is needed for the edit test just
    // below, so the record is filled in at the end.
    auto &rec = FState.Foreign[item.Href];
    const bool edited = event && !rec.Digest.empty() && Digest(event->Ics) != rec.Digest;
    if (item.Body.size() > kMaxEventBytes || !LooksLikeCalendar(item.Body)) {
        // Not kept; remembered by its ETag, so it is not fetched every time.
        Tell("読まなかった予定があります (" +
             std::string(item.Body.size() > kMaxEventBytes ? "大きすぎます" : "カレンダーではありません") +
             "): " + ResourceName(item.Href));
        // An event edited here stays, even though the server's new body cannot be kept.
        if (event && !edited) {
            FEvents.Remove(key);
            FChanged.All = true;
        }
        // The empty digest marks a resource that is known but not kept. AfterFetch skips it, so
        // its missing event is not taken for a deletion.
        rec = {item.ETag, "", 0};
        return;
    }
    if (edited && event->Ics != item.Body) {
        // Changed on both sides: the server's text is taken, and the person
        // is told which event lost its edit here.
        ++FReport.Conflicts;
        Tell("他の端末でも変更された予定はサーバーの内容にしました: " + ResourceName(item.Href));
    }
    TStoredEvent stored;
    stored.Key = key;
    stored.Origin = TEventOrigin::Synced;
    stored.Href = item.Href;
    stored.ETag = item.ETag;
    stored.Uid = ScanUid(item.Body);
    stored.Ics = item.Body;
    const bool same = event && *event == stored;
    if (!same) {
        FEvents.Put(std::move(stored));
        ++FReport.Downloaded;
        FChanged.All = true;
    }
    // The digest of the server's text is the base for the next run: a stored event that differs
    // from it was edited here.
    rec = {item.ETag, Digest(item.Body), 0};
}

// Runs once when all is fetched. The repair comes first, since it needs the fetched events and
// fills the table of copied lines that TakeQuietly and Decide use. After that the upload queues
// are built.
void TCalDavSync::AfterFetch()
{
    if (FRepair) {
        try {
            Repair();
        } catch (const std::exception &e) {
            return Finish(false, e.what());
        }
    }
    try {
        TakeQuietly();
    } catch (const std::exception &e) {
        return Finish(false, e.what());
    }
    // Events edited or deleted here go back to their resources.
    for (const auto &[href, rec] : FState.Foreign) {
        // No digest means not kept here. No ETag means that Listed has already queued the event,
        // or that the last upload returned none; in both cases there is nothing to compare or to
        // put into If-Match.
        if (rec.Digest.empty() || rec.ETag.empty())
            continue;
        const TStoredEvent *event = FEvents.Find(std::string(kEventKeyPrefix) + href);
        // A missing event was deleted here and a different digest means edited here; ForeignNext
        // tells the two apart by looking again.
        if (!event || Digest(event->Ics) != rec.Digest)
            FForeignQueue.push_back(href);
    }
    // Three sources are joined: what is here, what was synced before and what the server changed.
    // A deletion shows up in the second or third, and the set keeps a key found in several from
    // being handled twice.
    std::set<std::string> keys;
    for (const auto &[key, entry] : LocalSyncEntries(FStore))
        keys.insert(key);
    for (const auto &[key, record] : FState.Entries)
        keys.insert(key);
    for (const auto &[key, change] : FOurChanges)
        keys.insert(key);
    FQueue.assign(keys.begin(), keys.end());
    ForeignNext();
}

// What the server changed and this side did not is taken here at once,
// many entries at a time (a first sync takes thousands); only what has to
// go back to the server waits for its turn in the queue.
void TCalDavSync::TakeQuietly()
{
    std::vector<std::string> taken;
    std::vector<std::pair<std::string, TSyncEntry>> saves;
    for (const auto &[key, fetched] : FTheirs) {
        if (!fetched)
            continue;
        const TSyncEntry theirs = FRepair ? Repaired(key, *fetched, false) : *fetched;
        // The repair took lines out, so the server needs the new text as well; Decide handles that
        // in the queue.
        if (theirs != *fetched)
            continue;
        const auto now = Local(key);
        const TSyncEntry mine = now ? *now : TSyncEntry{};
        const auto last = FState.Entries.find(key);
        // An entry that is empty on both sides during a repair is left to Decide, which removes
        // its resource.
        const bool same = mine == theirs && !(mine.Empty() && FRepair);
        // The server's side can be taken without asking when nothing changed here since the last
        // sync, or when there is nothing here that could be lost.
        const bool onlyThere = !same && ((last != FState.Entries.end() && mine == last->second.Synced) || mine.Empty());
        if (!same && !onlyThere)
            continue;
        if (onlyThere)
            saves.emplace_back(key, theirs);
        taken.push_back(key);
    }
    // The store's saves of a piece share one take of the folder's lock and
    // one write of its settings file.
    constexpr std::size_t kPiece = 500;
    // 1200 saves go in three pieces: 0 to 499, 500 to 999 and 1000 to 1199.
    for (std::size_t from = 0; from < saves.size(); from += kPiece) {
        FStore.SaveTogether([&] {
            for (std::size_t i = from; i < std::min(saves.size(), from + kPiece); ++i)
                ApplyLocal(saves[i].first, saves[i].second);
        });
    }
    // Records are written after all the saves. If a save throws, none of these entries is recorded
    // as synced, and they are compared again in the next run.
    for (const auto &key : taken) {
        auto &rec = FState.Entries[key];
        rec.ETag = FTheirTags[key];
        rec.Synced = *FTheirs[key];
        // With both marks gone and the record equal to the day, Next passes over the key.
        FTheirs.erase(key);
        FOurChanges.erase(key);
    }
}

// Sends one edit or deletion of another program's event and comes back here after its answer; an
// empty queue leads on to our own entries in Next.
void TCalDavSync::ForeignNext()
{
    if (FForeignQueue.empty())
        return Next();
    const std::string href = FForeignQueue.front();
    FForeignQueue.pop_front();
    const std::string key = std::string(kEventKeyPrefix) + href;
    const TStoredEvent *event = FEvents.Find(key);
    const auto rec = FState.Foreign.find(href);
    if (rec == FState.Foreign.end())
        return ForeignNext();
    // An event missing because its file could not be read was not deleted:
    // while any file is damaged, no event is deleted on the server.
    if (!event && !FEvents.Damaged.empty()) {
        Tell("読めない予定のファイルがあるため、予定の削除は同期していません: " + FEvents.Folder());
        return ForeignNext();
    }
    TDavRequest request;
    request.Href = href;
    if (event) {
        request.Method = "PUT";
        request.Headers = {{"Content-Type", "text/calendar; charset=utf-8"}};
        // Without an ETag the event must be new on the server: "If-None-Match: *" refuses to
        // overwrite a resource that is there. With one, If-Match lets the write through as long as
        // the resource is the one last seen. Either refusal comes back as 412.
        if (rec->second.ETag.empty())
            request.Headers.emplace_back("If-None-Match", "*");
        else
            request.Headers.emplace_back("If-Match", rec->second.ETag);
        request.Body = event->Ics;
    } else {
        request.Method = "DELETE";
        request.Headers = {{"If-Match", rec->second.ETag}};
    }
    const bool put = event != nullptr;
    Send(request, [this, href, key, put](const TDavAnswer &a) {
        try {
            if (a.Status == 412)
                return ForeignRefetch(href);
            if (put) {
                if (!Is2xx(a.Status))
                    return Fail(a, "予定の書き込み " + ResourceName(href));
                if (const TStoredEvent *now = FEvents.Find(key)) {
                    TStoredEvent updated = *now;
                    updated.ETag = a.ETag;
                    FState.Foreign[href] = {a.ETag, Digest(updated.Ics), 0};
                    FEvents.Put(std::move(updated));
                }
                ++FReport.Uploaded;
            } else {
                // A 404 means that the resource is already gone, which is what the deletion was
                // for.
                if (!Is2xx(a.Status) && a.Status != 404)
                    return Fail(a, "予定の削除 " + ResourceName(href));
                FState.Foreign.erase(href);
                ++FReport.DeletedOnServer;
            }
        } catch (const std::exception &e) {
            return Finish(false, e.what());
        }
        ForeignNext();
    });
}

// Changed or deleted there since it was read: the server's side wins, and
// an edit made here is told as lost.
void TCalDavSync::ForeignRefetch(const std::string &href)
{
    TDavRequest request;
    request.Method = "GET";
    request.Href = href;
    Send(request, [this, href](const TDavAnswer &a) {
        if (a.Status != 404 && !Is2xx(a.Status))
            return Fail(a, "予定の取得 " + ResourceName(href));
        try {
            ++FReport.Conflicts;
            Tell("他の端末でも変更された予定はサーバーの内容にしました: " + ResourceName(href));
            // Without a digest TakeForeign sees no edit, so this conflict is not counted and told
            // a second time.
            FState.Foreign[href].Digest.clear();
            if (Is2xx(a.Status)) {
                TakeForeign({href, a.ETag, a.Body});
            } else {
                const std::string key = std::string(kEventKeyPrefix) + href;
                if (FEvents.Find(key)) {
                    FEvents.Remove(key);
                    FChanged.All = true;
                }
                FState.Foreign.erase(href);
            }
        } catch (const std::exception &e) {
            return Finish(false, e.what());
        }
        ForeignNext();
    });
}

// Walks the queue of our keys and hands those with work to Step, whose requests lead back here. An
// empty queue ends the run as a success.
void TCalDavSync::Next()
{
    FlushChanged();
    // Entries with nothing to do are passed over here, not by recursion:
    // there may be tens of thousands.
    while (!FQueue.empty()) {
        const std::string key = FQueue.front();
        FQueue.pop_front();
        const auto rec = FState.Entries.find(key);
        const bool known = rec != FState.Entries.end();
        if (!FOurChanges.contains(key)) {
            const auto local = Local(key);
            // With no change on the server, a recorded entry is done when it equals its last
            // synced content, and an unrecorded one when nothing is here.
            if (known ? local.value_or(TSyncEntry{}) == rec->second.Synced : !local)
                continue;
        }
        return Step(key);
    }
    Finish(true);
}

// Gives the store's current content for a key. A missing entry and one with nothing in it give the
// same empty result, by the same rules as LocalSyncEntries, so both can be compared with a record.
std::optional<TSyncEntry> TCalDavSync::Local(const std::string &name) const
{
    const auto key = ParseSyncKey(name);
    if (!key)
        return std::nullopt;
    std::optional<TSyncEntry> out;
    if (key->Yearly) {
        int y, m, d;
        DecodeDate(key->Day, y, m, d);
        if (const TAllwaysSchedule *r =
                FStore.FindYearlyEntry(static_cast<std::uint16_t>(m), static_cast<std::uint16_t>(d)))
            out = TSyncEntry{r->SL, r->MarkNo, r->DayBackColor, std::nullopt};
    } else {
        if (const auto ref = FStore.FindDayEntry(key->Day))
            out = TSyncEntry{ref->Record->SL[ref->K], ref->Record->MarkNo[ref->K], ref->Record->DayBackColor[ref->K],
                             std::nullopt};
        if (const auto holiday = FStore.FindPersonalHoliday(key->Day)) {
            if (!out)
                out = TSyncEntry{};
            out->Holiday = holiday;
        }
    }
    if (out && out->Empty())
        out.reset();
    return out;
}

// Makes the store's entry equal to the given one, as far as it can, and writes just the parts that
// differ. An empty entry clears the lines, mark and colour. The day is noted in FChanged, and the
// listener hears of it at the next FlushChanged.
void TCalDavSync::ApplyLocal(const std::string &name, const TSyncEntry &entry)
{
    const auto key = ParseSyncKey(name);
    if (!key)
        return;
    const auto now = Local(name);
    const TSyncEntry here = now ? *now : TSyncEntry{};
    const std::string text = LinesToText(entry.Lines);
    int y, m, d;
    DecodeDate(key->Day, y, m, d);
    const bool body = here.Lines != entry.Lines || here.Mark != entry.Mark || here.Colour != entry.Colour;
    if (key->Yearly) {
        if (body)
            FStore.SaveYearlyEntry(static_cast<std::uint16_t>(m), static_cast<std::uint16_t>(d), text, entry.Mark,
                                   entry.Colour);
        FChanged.Yearly.emplace_back(m, d);
    } else {
        // Removing what is not there would add an empty record.
        const bool hasRecord = FStore.FindDayEntry(key->Day).has_value();
        if (body && (hasRecord || !entry.Lines.empty() || entry.Mark != 0 || entry.Colour != -1))
            FStore.SaveDayEntry(key->Day, text, entry.Mark, entry.Colour);
        // An override is never removed, only set: the store keeps them.
        if (entry.Holiday && entry.Holiday != here.Holiday)
            FStore.SavePersonalHoliday(key->Day, *entry.Holiday);
        FChanged.Dates.push_back(key->Day);
    }
    // Clearing a day, merging a conflict and repairing a day come through here too, so this count
    // includes them.
    ++FReport.Downloaded;
}

void TCalDavSync::FlushChanged()
{
    if (FChanged.Empty())
        return;
    // The list is moved out and emptied before the callback, so changes noted while it runs go
    // into a new list and are not lost.
    const TChangedDays changed = std::move(FChanged);
    FChanged = {};
    if (StoreChanged)
        StoreChanged(changed);
}

// Turns a fetched body into an entry. No result means that it could not be read, which callers
// must keep apart from an entry that was read and is empty.
std::optional<TSyncEntry> TCalDavSync::Theirs(const std::string &name, const std::string &body) const
{
    const auto key = ParseSyncKey(name);
    if (!key || body.size() > kMaxEventBytes)
        return std::nullopt;
    const auto day = ReadEntryIcs(body, key->Yearly, key->Day);
    if (!day)
        return std::nullopt;
    // Yearly entries carry no holiday in Local either; a value here would make the two sides
    // differ in every run.
    return TSyncEntry{day->Lines, day->MarkNo, day->DayBackColor, key->Yearly ? std::nullopt : day->Holiday};
}

// Uploads an entry and then its timed events. An empty ifMatch says that no resource should exist
// yet; otherwise it is the ETag the server must still have. retried is set after one refetch, so a
// second 412 ends in Refused and the exchange cannot go round for ever.
void TCalDavSync::Put(const std::string &key, const TSyncEntry &entry, const std::string &ifMatch, bool retried)
{
    // An entry of nothing is no resource.
    if (entry.Empty()) {
        // Nothing here and no known resource there: dropping the record is all there is to do.
        if (ifMatch.empty()) {
            FState.Entries.erase(key);
            return Next();
        }
        return Delete(key, ifMatch, retried);
    }
    const auto k = ParseSyncKey(key);
    TDavRequest request;
    request.Method = "PUT";
    request.Href = HrefOf(key);
    request.Headers = {{"Content-Type", "text/calendar; charset=utf-8"}};
    if (ifMatch.empty())
        request.Headers.emplace_back("If-None-Match", "*");
    else
        request.Headers.emplace_back("If-Match", ifMatch);
    request.Body = EntryIcs(k->Yearly, k->Day, entry.Lines, entry.Mark, entry.Colour, FStamp, entry.Holiday);
    Send(request, [this, key, entry, retried](const TDavAnswer &a) {
        if (a.Status == 412) {
            if (!retried)
                return Refetch(key);
            return Refused(key);
        }
        if (!Is2xx(a.Status))
            return Fail(a, "予定の書き込み " + key);
        ++FReport.Uploaded;
        auto &rec = FState.Entries[key];
        // When the answer has no ETag this stays empty. The next listing that names the resource
        // then sees a difference and has it read again.
        rec.ETag = a.ETag;
        rec.Synced = entry;
        rec.Refused = 0;
        const auto which = ParseSyncKey(key);
        const auto texts = EntryTimedIcs(which->Yearly, which->Day, entry.Lines, AlarmLeadMinutes, FStamp);
        std::vector<std::pair<std::string, std::string>> resources;
        // Starts with all timed names known from the record and the listing, then loses those
        // written now. With times 0, 1 and 2 known and two texts to write, "-at-2" is left over
        // and gets deleted.
        std::set<std::string> stale = rec.Timed;
        stale.insert(FTimedListed[key].begin(), FTimedListed[key].end());
        for (std::size_t n = 0; n < texts.size(); ++n) {
            resources.emplace_back(TimedName(key, n), texts[n]);
            stale.erase(TimedName(key, n));
        }
        PutTimed(key, std::move(resources), std::move(stale));
    });
}

// The timed events are ours alone and follow their entry: written over
// whatever is there, and removed when their time is gone.
void TCalDavSync::PutTimed(const std::string &key, std::vector<std::pair<std::string, std::string>> resources,
                           std::set<std::string> stale)
{
    TDavRequest request;
    std::string name;
    // Each call sends one request and passes the shortened lists on: first the uploads, then the
    // deletions, and with both empty on to the next entry.
    if (!resources.empty()) {
        name = resources.front().first;
        request.Method = "PUT";
        request.Headers = {{"Content-Type", "text/calendar; charset=utf-8"}};
        request.Body = std::move(resources.front().second);
        resources.erase(resources.begin());
    } else if (!stale.empty()) {
        name = *stale.begin();
        stale.erase(stale.begin());
        request.Method = "DELETE";
    } else {
        return Next();
    }
    // No If-Match goes with this request, so it needs no ETag and cannot meet a conflict.
    request.Href = FCollectionPath + name + ".ics";
    const bool put = request.Method == "PUT";
    Send(request, [this, key, name, put, resources = std::move(resources),
                   stale = std::move(stale)](const TDavAnswer &a) mutable {
        if (!Is2xx(a.Status) && !(a.Status == 404 && !put))
            return Fail(a, "予定の書き込み " + name);
        auto rec = FState.Entries.find(key);
        // After the deletion of an entry its record is already gone, and there is nothing to
        // update.
        if (rec != FState.Entries.end()) {
            if (put)
                rec->second.Timed.insert(name);
            else
                rec->second.Timed.erase(name);
        }
        // Finish adds the names in FTimedListed to the records, so a deleted one must leave this
        // list as well.
        if (!put)
            FTimedListed[key].erase(name);
        PutTimed(key, std::move(resources), std::move(stale));
    });
}

// Called after a 412: reads what is on the server now and decides again. What follows has retried
// set, so there is one such round for an entry in a run.
void TCalDavSync::Refetch(const std::string &key)
{
    TDavRequest request;
    request.Method = "GET";
    request.Href = HrefOf(key);
    Send(request, [this, key](const TDavAnswer &a) {
        if (a.Status == 404) {
            // Gone since: ours goes up as a new resource.
            const auto local = Local(key);
            if (!local)
                return Next();
            return Put(key, *local, {}, true);
        }
        if (!Is2xx(a.Status))
            return Fail(a, "予定の取得 " + key);
        Decide(key, a.ETag, Theirs(key, a.Body), true);
    });
}

// Puts the entry off to a later sync without failing the run. The count is kept in the state file
// and goes back to 0 when an upload succeeds.
void TCalDavSync::Refused(const std::string &key)
{
    ++FReport.Deferred;
    auto &rec = FState.Entries[key];
    // Equality and not "at least", so the notice comes once in a row of refusals.
    if (++rec.Refused == kRefusalsTold)
        FReport.Notices.push_back("サーバーが書き込みを受け付けない予定があります: " + key);
    Next();
}

// Picks the action for one entry from three facts: what is here, what was last synced, and whether
// the server changed or deleted the resource. A change there goes to Decide; the other cases are
// settled here.
void TCalDavSync::Step(const std::string &key)
{
    const auto local = Local(key);
    const auto rec = FState.Entries.find(key);
    const bool known = rec != FState.Entries.end();
    const TSyncEntry here = local ? *local : TSyncEntry{};
    // An entry without a record counts as changed here, since there is nothing to compare it with.
    const bool localChanged = !known || here != rec->second.Synced;
    const auto change = FOurChanges.find(key);

    if (change != FOurChanges.end() && change->second) {
        const auto theirs = FTheirs.find(key);
        if (theirs == FTheirs.end())
            return Next(); // gone since the listing: the next sync sees it
        return Decide(key, FTheirTags[key], theirs->second, false);
    }
    if (change != FOurChanges.end()) {
        // Deleted on the server, with whatever timed events are left.
        std::set<std::string> stale = known ? rec->second.Timed : std::set<std::string>{};
        stale.insert(FTimedListed[key].begin(), FTimedListed[key].end());
        // Unchanged here since the last sync, so the deletion on the server is carried out here
        // too.
        if (known && !localChanged) {
            try {
                ApplyLocal(key, {});
            } catch (const std::exception &e) {
                return Finish(false, e.what());
            }
            FState.Entries.erase(key);
            return PutTimed(key, {}, std::move(stale));
        }
        // Gone on both sides: what remains is the record and the timed events.
        if (!local) {
            FState.Entries.erase(key);
            return PutTimed(key, {}, std::move(stale));
        }
        // Changed here since: the day is kept and goes up again.
        if (known)
            ++FReport.Conflicts;
        FState.Entries.erase(key);
        // The empty ETag creates the resource again, since the old one no longer exists.
        return Put(key, *local, {}, false);
    }
    if (!known) {
        if (!local)
            return Next();
        return Put(key, *local, {}, false);
    }
    if (!localChanged)
        return Next();
    // An entry cleared here arrives empty, and Put turns it into a deletion.
    return Put(key, here, rec->second.ETag, false);
}

// Deletes the resource if it is still the one last seen, then its timed events. A 412 means that
// someone changed it; the first leads to a new reading, the second to Refused.
void TCalDavSync::Delete(const std::string &key, const std::string &ifMatch, bool retried)
{
    TDavRequest request;
    request.Method = "DELETE";
    request.Href = HrefOf(key);
    request.Headers = {{"If-Match", ifMatch}};
    Send(request, [this, key, retried](const TDavAnswer &a) {
        if (a.Status == 412)
            return retried ? Refused(key) : Refetch(key);
        if (!Is2xx(a.Status) && a.Status != 404)
            return Fail(a, "予定の削除 " + key);
        ++FReport.DeletedOnServer;
        // The names from the listing and from the record are gathered before the record is erased,
        // or the events known just from the record would stay on the server.
        std::set<std::string> stale = FTimedListed[key];
        if (const auto gone = FState.Entries.find(key); gone != FState.Entries.end()) {
            stale.insert(gone->second.Timed.begin(), gone->second.Timed.end());
            FState.Entries.erase(gone);
        }
        PutTimed(key, {}, std::move(stale));
    });
}

// The three-way comparison of an entry the server changed: mine, theirs and the last synced
// content. The side that did not change gives way to the other; when both changed they are merged.
// Whatever the server does not have yet goes up under the ETag just read.
void TCalDavSync::Decide(const std::string &key, const std::string &etag, const std::optional<TSyncEntry> &fetched,
                         bool retried)
{
    if (!fetched)
        return Next(); // not a calendar: left alone
    const TSyncEntry theirs = FRepair ? Repaired(key, *fetched, false) : *fetched;
    // Read again: the store may have changed while the answer travelled.
    const auto now = Local(key);
    const TSyncEntry mine = now ? *now : TSyncEntry{};
    const auto last = FState.Entries.find(key);
    try {
        if (mine == theirs) {
            // Both sides agree, so the record is brought up to date without a write, unless the
            // repair altered the entry or left it with nothing.
            auto &rec = FState.Entries[key];
            rec.ETag = etag;
            rec.Synced = mine;
            // Held nothing but copied lines: the resource goes.
            if (theirs != *fetched || (mine.Empty() && FRepair))
                return Put(key, mine, etag, retried);
        } else if ((last != FState.Entries.end() && mine == last->second.Synced) || mine.Empty()) {
            // Only the server changed; an entry deleted here but edited
            // there comes back rather than losing the edit.
            ApplyLocal(key, theirs);
            auto &rec = FState.Entries[key];
            rec.ETag = etag;
            rec.Synced = theirs;
            if (theirs != *fetched)
                return Put(key, theirs, etag, retried);
        } else if (theirs.Empty()) {
            // Emptied there, edited here: the edit stays and goes up.
            return Put(key, mine, etag, retried);
        } else {
            // With {A} last synced, {A, B} here and {A, C} there, the day becomes A, B and C with
            // the conflict mark, and the same three lines go up.
            const TSyncEntry merged = MergeConflict(mine, theirs);
            ++FReport.Conflicts;
            ApplyLocal(key, merged);
            return Put(key, merged, etag, retried);
        }
    } catch (const std::exception &e) {
        return Finish(false, e.what());
    }
    Next();
}

// The old sync wrote other programs' events into the days as lines (a
// title on each day an event touched, "[hh:mm] " before it on a timed
// event's first day) and uploaded those days as its own. Those lines are
// recognised by text and day against the collection's events, once, when a
// state of the old sync is met; what is taken out is kept in a file.
void TCalDavSync::Repair()
{
    std::vector<const TStoredEvent *> events;
    for (const auto &[key, event] : FEvents.All())
        if (event.Origin == TEventOrigin::Synced)
            events.push_back(&event);
    if (!events.empty()) {
        // The old sync's window reached a year back and two ahead of each
        // sync; an event the budget cannot afford keeps its copies, since
        // nothing is taken out on a guess.
        const TExpansion expansion = ExpandEvents(events, FToday - 3 * 366, FToday + 3 * 366);
        for (const TEventOccurrence &o : expansion.Occurrences) {
            std::string title = o.Summary;
            // A day's text is split into lines, so a title with a line break could not have been
            // copied as one line; the breaks become blanks before the comparison.
            std::replace(title.begin(), title.end(), '\r', ' ');
            std::replace(title.begin(), title.end(), '\n', ' ');
            if (title.empty())
                continue;
            const TDateTime first = std::floor(o.Start);
            // An end at midnight belongs to the day before.
            const TDateTime last = o.End > o.Start ? std::ceil(o.End) - 1 : first;
            // Whole numbers are days. An event from 4.5 to 5.0 ends at midnight, ceil(5.0) - 1
            // gives 4, and it touches one day; ending at 5.25 it gives 5 and touches two.
            for (TDateTime day = first; day <= last; day += 1) {
                std::string line = title;
                if (!o.AllDay && day == first && ScheduledTimesInLine(title).empty()) {
                    char at[16];
                    // The fraction of the day in minutes: 0.4375 * 1440 = 630, which is written as
                    // "[10:30] ". Rounding can reach 1440, and the % 24 below makes that 00:00.
                    const int minutes = static_cast<int>(std::lround((o.Start - first) * 1440.0));
                    std::snprintf(at, sizeof at, "[%02d:%02d] ", minutes / 60 % 24, minutes % 60);
                    line = at + title;
                }
                // Counts how many copies of a line the day could have received, so that two events
                // with the same title account for two lines and not more.
                ++FCopied[day][line];
            }
        }
    }
    if (FCopied.empty())
        return;
    int removed = 0;
    // The entries are a copy, so the days can be changed while the loop goes over them.
    for (const auto &[key, entry] : LocalSyncEntries(FStore)) {
        const auto k = ParseSyncKey(key);
        if (k->Yearly || !FCopied.contains(k->Day))
            continue;
        const TSyncEntry kept = Repaired(key, entry, true);
        if (kept == entry)
            continue;
        removed += static_cast<int>(entry.Lines.size() - kept.Lines.size());
        // What is taken out reaches the disk before the day changes.
        WriteFileAtomically(SyncRepairPath(FStore.DataFolda()), FRepairLog);
        ApplyLocal(key, kept);
    }
    if (removed > 0) {
        FReport.Repaired = removed;
        FReport.Notices.push_back("以前の同期が他のカレンダーの予定から写した " + std::to_string(removed) +
                                  " 行を予定から取り除きました。取り除いた行は " + SyncRepairPath(FStore.DataFolda()) +
                                  " にあります。");
    }
}

// The entry without the lines the old sync copied into it: the last ones
// of each kind, as often as it would have copied them.
TSyncEntry TCalDavSync::Repaired(const std::string &key, TSyncEntry entry, bool log)
{
    const auto k = ParseSyncKey(key);
    if (!k || k->Yearly)
        return entry;
    const auto copied = FCopied.find(k->Day);
    if (copied == FCopied.end())
        return entry;
    // A copy of the counts: the day here and the same day from the server are each measured
    // against the full number.
    std::map<std::string, int> left = copied->second;
    // Runs from the end, so erasing a line does not move those still to be looked at. With {X, Y,
    // X} and one copy of X known, the last X goes and {X, Y} stays.
    for (std::size_t i = entry.Lines.size(); i-- > 0;) {
        auto it = left.find(entry.Lines[i]);
        if (it == left.end() || it->second == 0)
            continue;
        --it->second;
        if (log) {
            // The file is rewritten whole, so the lines of an earlier repair are read in first and
            // the new ones follow them.
            if (FRepairLog.empty()) {
                std::string old;
                if (ReadFileBounded(SyncRepairPath(FStore.DataFolda()), old) == TReadStatus::Ok)
                    FRepairLog = std::move(old);
            }
            int y, m, d;
            DecodeDate(k->Day, y, m, d);
            char day[16];
            std::snprintf(day, sizeof day, "%04d/%02d/%02d", y, m, d);
            FRepairLog += std::string(day) + "\t" + entry.Lines[i] + "\r\n";
        }
        entry.Lines.erase(entry.Lines.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return entry;
}

void TCalDavSync::Fail(const TDavAnswer &answer, std::string_view what)
{
    Finish(false, std::string(what) + ": " + Describe(answer));
}

// The one end of a started run, good or bad. The state is saved after a failure too, because the
// entries finished so far need not be sent again.
void TCalDavSync::Finish(bool ok, std::string error)
{
    FReport.Ok = ok;
    FReport.ErrorText = std::move(error);
    // The timed events another machine wrote for an entry are its own to
    // remove when their times go, also after listings that no longer name
    // them.
    for (const auto &[key, names] : FTimedListed)
        if (const auto rec = FState.Entries.find(key); rec != FState.Entries.end())
            rec->second.Timed.insert(names.begin(), names.end());
    // The token moves on only with everything it stands for taken in; a
    // failed sync asks again from the old one.
    if (ok) {
        // Set on success alone. After a PROPFIND listing this is empty and clears the old token.
        FState.SyncToken = FNewToken;
    } else if (FRepair) {
        // Not repaired yet: the next sync repairs again.
        FState.Version = kSyncStateVersion - 1;
    }
    try {
        SaveSyncState(FStatePath, FState);
    } catch (const std::exception &e) {
        FReport.Ok = false;
        FReport.ErrorText = e.what();
    }
    FlushChanged();
    FQueue.clear();
    FForeignQueue.clear();
    FToFetch.clear();
    // The callback is taken out and the run closed before it is called, so done may start the next
    // run at once.
    TDone done = std::move(FDone);
    FDone = nullptr;
    // From here on, answers to requests of this run no longer match and are dropped by Send.
    ++FRun;
    if (done)
        done(FReport);
}

// Answers whether a sync should start at this tick. A yes also counts as the start: it clears the
// wish and sets the time the waits are measured from, so the caller must then begin a sync.
bool TSyncSchedule::Due(std::uint32_t tick, bool running)
{
    if (running)
        return false;
    // After a failure the wait holds for a wanted sync as well, so repeated saves do not hammer a
    // server that is not answering.
    if (FFailing && TickDistance(tick, FLast) < FRetryMs)
        return false;
    // Without a wish the period must have passed since the last start; the very first call does
    // not wait for it.
    if (!FWanted && FStarted && TickDistance(tick, FLast) < kPeriodMs)
        return false;
    FWanted = false;
    FStarted = true;
    FLast = tick;
    return true;
}

// Sets the wait after a sync and returns true for the first failure in a row, so the caller can
// report it once and stay quiet until a sync has succeeded.
bool TSyncSchedule::Finished(const TSyncReport &report)
{
    if (report.Ok) {
        FFailing = false;
        FRetryMs = kFirstRetryMs;
        return false;
    }
    const bool news = !FFailing;
    // The first failure keeps the wait as it is and each further one doubles it, up to the normal
    // period: after a good sync that is the first wait, then 2, 4 and 8 times as long.
    if (FFailing)
        FRetryMs = std::min(kPeriodMs, FRetryMs * 2);
    FFailing = true;
    return news;
}

} // namespace veltra
