#include "schedules/caldav_sync.h"

#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "schedules/icalendar.h"
#include "schedules/schedule_store.h"

#include <QByteArray>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace veltra {

namespace {

constexpr int kYearlyYear = 2000; // has 29 February
constexpr std::string_view kStateHeader = "VeltraCalDavSync 1";

bool Is2xx(int status)
{
    return status >= 200 && status < 300;
}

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

std::string Unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 't' ? '\t' : c == 'r' ? '\r' : c == 'n' ? '\n' : c;
    }
    return out;
}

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
    const QString path = QUrl(QString::fromStdString(href)).path();
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).toStdString();
}

std::optional<std::string> OurKey(const std::string &href)
{
    const std::string name = ResourceName(href);
    constexpr std::string_view ext = ".ics";
    if (name.size() <= ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
        return std::nullopt;
    const std::string key = name.substr(0, name.size() - ext.size());
    if (!ParseSyncKey(key))
        return std::nullopt;
    return key;
}

std::string Describe(const TDavAnswer &answer)
{
    if (answer.Status == 0)
        return answer.ErrorText.empty() ? "no answer" : answer.ErrorText;
    return "HTTP " + std::to_string(answer.Status);
}

} // namespace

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
            left.erase(it);
            continue;
        }
        out.Lines.push_back(marked);
    }
    if (out.Mark == 0)
        out.Mark = theirs.Mark;
    if (out.Colour == -1)
        out.Colour = theirs.Colour;
    return out;
}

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

std::optional<TSyncKey> ParseSyncKey(std::string_view name)
{
    auto digits = [](std::string_view s) {
        return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    auto num = [](std::string_view s) { return std::stoi(std::string(s)); };
    TSyncKey key;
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

std::map<std::string, TSyncEntry> LocalSyncEntries(const TScheduleStore &store)
{
    std::map<std::string, TSyncEntry> out;
    for (const auto &r : store.AllwaysSchedule) {
        TSyncKey key{true, 0};
        if (store.FindYearlyEntry(r.Month, r.Day) != &r || !TryEncodeDate(kYearlyYear, r.Month, r.Day, key.Day))
            continue;
        TSyncEntry e{r.SL, r.MarkNo, r.DayBackColor};
        if (!e.Empty())
            out.emplace(SyncKeyName(key), std::move(e));
    }
    for (const auto &r : store.Schedule) {
        for (std::size_t k = 0; k < r.Date.size(); ++k) {
            int y, m, d;
            DecodeDate(r.Date[k], y, m, d);
            const auto ref = store.FindDayEntry(r.Date[k]);
            if (!IsValidDate(y, m, d) || !ref || ref->Record != &r || ref->K != k)
                continue;
            TSyncEntry e{r.SL[k], r.MarkNo[k], r.DayBackColor[k]};
            if (!e.Empty())
                out.emplace(SyncKeyName({false, r.Date[k]}), std::move(e));
        }
    }
    return out;
}

std::string SyncStatePath(const std::string &dataFolda)
{
    return dataFolda + "/CalDavSync.txt";
}

TSyncState LoadSyncState(const std::string &path)
{
    TSyncState state;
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
            if (line != kStateHeader)
                return {};
            first = false;
            continue;
        }
        const auto f = SplitTabs(line);
        if (f.size() == 2 && f[0] == "C") {
            state.Collection = Unescape(f[1]);
        } else if (f.size() == 3 && f[0] == "F") {
            state.Foreign[Unescape(f[1])] = Unescape(f[2]);
        } else if (f.size() >= 6 && f[0] == "E" && ParseSyncKey(f[1])) {
            const auto mark = Number(f[3]), colour = Number(f[4]), count = Number(f[5]);
            if (!mark || !colour || !count || *count < 0 || f.size() != 6 + static_cast<std::size_t>(*count))
                continue;
            TSyncState::TRecord r;
            r.ETag = Unescape(f[2]);
            r.Synced.Mark = *mark;
            r.Synced.Colour = *colour;
            for (std::size_t i = 6; i < f.size(); ++i)
                r.Synced.Lines.push_back(Unescape(f[i]));
            state.Entries[std::string(f[1])] = std::move(r);
        }
    }
    return state;
}

void SaveSyncState(const std::string &path, const TSyncState &state)
{
    std::string out(kStateHeader);
    out += "\nC\t" + Escape(state.Collection) + "\n";
    for (const auto &[key, r] : state.Entries) {
        out += "E\t" + key + "\t" + Escape(r.ETag) + "\t" + std::to_string(r.Synced.Mark) + "\t" +
               std::to_string(r.Synced.Colour) + "\t" + std::to_string(r.Synced.Lines.size());
        for (const auto &line : r.Synced.Lines)
            out += "\t" + Escape(line);
        out += "\n";
    }
    for (const auto &[href, etag] : state.Foreign)
        out += "F\t" + Escape(href) + "\t" + Escape(etag) + "\n";
    WriteFileAtomically(path, out);
}

std::optional<std::vector<TDavEntry>> ParseMultistatus(std::string_view xml)
{
    const QLatin1String dav("DAV:");
    QXmlStreamReader r(QByteArray(xml.data(), static_cast<qsizetype>(xml.size())));
    std::vector<TDavEntry> out;
    bool root = false;
    TDavEntry *current = nullptr;
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (r.namespaceUri() != dav)
            continue;
        const auto name = r.name();
        if (!root) {
            if (name != QLatin1String("multistatus"))
                return std::nullopt;
            root = true;
        } else if (name == QLatin1String("response")) {
            current = &out.emplace_back();
        } else if (current && name == QLatin1String("href") && current->Href.empty()) {
            current->Href = r.readElementText().trimmed().toStdString();
        } else if (current && name == QLatin1String("getetag")) {
            const std::string etag = r.readElementText().trimmed().toStdString();
            if (!etag.empty())
                current->ETag = etag;
        } else if (current && name == QLatin1String("collection")) {
            current->Collection = true;
        }
    }
    if (r.hasError() || !root)
        return std::nullopt;
    return out;
}

TCalDavSync::TCalDavSync(TScheduleStore &store, IDavClient &client, std::string statePath, std::string collection)
    : FStore(store), FClient(client), FStatePath(std::move(statePath)), FCollection(std::move(collection))
{
}

TCalDavSync::~TCalDavSync()
{
    if (Running())
        FClient.Abort();
}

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
    FDone = std::move(done);
    FToday = today;
    FStamp = stamp;
    FReport = {};
    FState = LoadSyncState(FStatePath);
    if (FState.Collection != FCollection)
        FState = {FCollection, {}, {}};
    TDavRequest request;
    request.Method = "PROPFIND";
    request.Headers = {{"Depth", "1"}, {"Content-Type", "application/xml; charset=utf-8"}};
    request.Body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                   "<d:propfind xmlns:d=\"DAV:\"><d:prop><d:resourcetype/><d:getetag/></d:prop></d:propfind>\n";
    FClient.Send(request, [this](const TDavAnswer &a) { Listed(a); });
}

void TCalDavSync::Listed(const TDavAnswer &answer)
{
    if (answer.Status != 207)
        return Fail(answer, "listing the calendar");
    const auto entries = ParseMultistatus(answer.Body);
    if (!entries)
        return Finish(false, "listing the calendar: the server's answer could not be read");
    FRemote.clear();
    FForeignQueue.clear();
    FQueue.clear();
    std::map<std::string, std::string> foreignSeen;
    for (const auto &e : *entries) {
        if (e.Collection || e.Href.empty() || e.Href.back() == '/')
            continue;
        if (const auto key = OurKey(e.Href)) {
            FRemote[*key] = e.ETag;
            continue;
        }
        foreignSeen[e.Href] = e.ETag;
        const auto known = FState.Foreign.find(e.Href);
        if (known == FState.Foreign.end() || known->second != e.ETag || e.ETag.empty())
            FForeignQueue.emplace_back(e.Href, e.ETag);
    }
    // Resources of other programs that are gone leave the days as they are.
    std::erase_if(FState.Foreign, [&](const auto &f) { return !foreignSeen.contains(f.first); });

    std::map<std::string, bool> keys;
    for (const auto &[key, entry] : LocalSyncEntries(FStore))
        keys[key] = true;
    for (const auto &[key, record] : FState.Entries)
        keys[key] = true;
    for (const auto &[key, etag] : FRemote)
        keys[key] = true;
    for (const auto &[key, unused] : keys)
        FQueue.push_back(key);
    Next();
}

void TCalDavSync::Next()
{
    if (!FForeignQueue.empty()) {
        auto [href, etag] = FForeignQueue.front();
        FForeignQueue.pop_front();
        return StepForeign(href, etag);
    }
    if (FQueue.empty())
        return Finish(true);
    const std::string key = FQueue.front();
    FQueue.pop_front();
    Step(key);
}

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
            out = TSyncEntry{r->SL, r->MarkNo, r->DayBackColor};
    } else if (const auto ref = FStore.FindDayEntry(key->Day)) {
        out = TSyncEntry{ref->Record->SL[ref->K], ref->Record->MarkNo[ref->K], ref->Record->DayBackColor[ref->K]};
    }
    if (out && out->Empty())
        out.reset();
    return out;
}

void TCalDavSync::ApplyLocal(const std::string &name, const TSyncEntry &entry)
{
    const auto key = ParseSyncKey(name);
    if (!key)
        return;
    // Removing what is not there would add an empty record.
    if (entry.Empty() && !Local(name))
        return;
    const std::string text = LinesToText(entry.Lines);
    if (key->Yearly) {
        int y, m, d;
        DecodeDate(key->Day, y, m, d);
        FStore.SaveYearlyEntry(static_cast<std::uint16_t>(m), static_cast<std::uint16_t>(d), text, entry.Mark,
                               entry.Colour);
    } else {
        FStore.SaveDayEntry(key->Day, text, entry.Mark, entry.Colour);
    }
    ++FReport.Downloaded;
    if (StoreChanged) {
        TChangedDays days;
        if (key->Yearly)
            days.Yearly.emplace_back(MonthOf(key->Day), DayOf(key->Day));
        else
            days.Dates.push_back(key->Day);
        StoreChanged(days);
    }
}

std::optional<TSyncEntry> TCalDavSync::Theirs(const std::string &name, const std::string &body) const
{
    const auto key = ParseSyncKey(name);
    if (!key)
        return std::nullopt;
    TIcsContents contents;
    try {
        contents = ReadIcs(body, FToday - kImportDaysBack, FToday + kImportDaysAhead);
    } catch (const TIcsError &) {
        return std::nullopt;
    }
    int y, m, d;
    DecodeDate(key->Day, y, m, d);
    const TImportedDay *day = nullptr;
    if (key->Yearly) {
        const auto it = contents.Yearly.find({static_cast<std::uint16_t>(m), static_cast<std::uint16_t>(d)});
        day = it == contents.Yearly.end() ? nullptr : &it->second;
    } else {
        const auto it = contents.Days.find(key->Day);
        day = it == contents.Days.end() ? nullptr : &it->second;
    }
    // A resource that no longer speaks of its day says the day is empty.
    return day ? TSyncEntry{day->Lines, day->MarkNo, day->DayBackColor} : TSyncEntry{};
}

void TCalDavSync::Put(const std::string &key, const TSyncEntry &entry, const std::string &ifMatch)
{
    const auto k = ParseSyncKey(key);
    TDavRequest request;
    request.Method = "PUT";
    request.Href = key + ".ics";
    request.Headers = {{"Content-Type", "text/calendar; charset=utf-8"}};
    if (ifMatch.empty())
        request.Headers.emplace_back("If-None-Match", "*");
    else
        request.Headers.emplace_back("If-Match", ifMatch);
    request.Body = EntryIcs(k->Yearly, k->Day, entry.Lines, entry.Mark, entry.Colour, FStamp);
    FClient.Send(request, [this, key, entry](const TDavAnswer &a) {
        if (a.Status == 412) {
            ++FReport.Deferred;
            return Next();
        }
        if (!Is2xx(a.Status))
            return Fail(a, "uploading " + key);
        ++FReport.Uploaded;
        FState.Entries[key] = {a.ETag, entry};
        Next();
    });
}

void TCalDavSync::Step(const std::string &key)
{
    const auto local = Local(key);
    const auto rec = FState.Entries.find(key);
    const auto remote = FRemote.find(key);
    const bool known = rec != FState.Entries.end();
    const TSyncEntry here = local ? *local : TSyncEntry{};
    const bool localChanged = !known || here != rec->second.Synced;

    if (remote == FRemote.end()) {
        if (known && !localChanged) {
            // Deleted on the server.
            try {
                ApplyLocal(key, {});
            } catch (const std::exception &e) {
                return Finish(false, e.what());
            }
            FState.Entries.erase(key);
            return Next();
        }
        if (!local) {
            FState.Entries.erase(key);
            return Next();
        }
        return Put(key, *local, {});
    }

    const std::string etag = remote->second;
    if (known && !etag.empty() && etag == rec->second.ETag) {
        if (!localChanged)
            return Next();
        if (local)
            return Put(key, *local, etag);
        TDavRequest request;
        request.Method = "DELETE";
        request.Href = key + ".ics";
        request.Headers = {{"If-Match", etag}};
        return FClient.Send(request, [this, key](const TDavAnswer &a) {
            if (a.Status == 412) {
                ++FReport.Deferred;
                return Next();
            }
            if (!Is2xx(a.Status) && a.Status != 404)
                return Fail(a, "deleting " + key);
            ++FReport.DeletedOnServer;
            FState.Entries.erase(key);
            Next();
        });
    }

    // The server's copy changed, or we never saw it: fetch and compare.
    TDavRequest request;
    request.Method = "GET";
    request.Href = key + ".ics";
    FClient.Send(request, [this, key, etag](const TDavAnswer &a) {
        if (a.Status == 404)
            return Next(); // deleted since the listing: the next sync sees it
        if (!Is2xx(a.Status))
            return Fail(a, "downloading " + key);
        const auto theirs = Theirs(key, a.Body);
        if (!theirs)
            return Next(); // not a calendar: left alone
        const std::string newTag = a.ETag.empty() ? etag : a.ETag;
        // Read again: the store may have changed while the answer travelled.
        const auto now = Local(key);
        const TSyncEntry mine = now ? *now : TSyncEntry{};
        const auto last = FState.Entries.find(key);
        try {
            if (mine == *theirs) {
                FState.Entries[key] = {newTag, mine};
            } else if ((last != FState.Entries.end() && mine == last->second.Synced) || mine.Empty()) {
                // Only the server changed; an entry deleted here but edited
                // there comes back rather than losing the edit.
                ApplyLocal(key, *theirs);
                FState.Entries[key] = {newTag, *theirs};
            } else if (theirs->Empty()) {
                // Emptied there, edited here: the edit stays and goes up.
                return Put(key, mine, newTag);
            } else {
                const TSyncEntry merged = MergeConflict(mine, *theirs);
                ++FReport.Conflicts;
                ApplyLocal(key, merged);
                return Put(key, merged, newTag);
            }
        } catch (const std::exception &e) {
            return Finish(false, e.what());
        }
        Next();
    });
}

void TCalDavSync::StepForeign(const std::string &href, const std::string &etag)
{
    TDavRequest request;
    request.Method = "GET";
    request.Href = href;
    FClient.Send(request, [this, href, etag](const TDavAnswer &a) {
        if (a.Status == 404)
            return Next();
        if (!Is2xx(a.Status))
            return Fail(a, "downloading " + ResourceName(href));
        try {
            const TIcsContents contents = ReadIcs(a.Body, FToday - kImportDaysBack, FToday + kImportDaysAhead);
            const TImportSummary summary = MergeIcs(FStore, contents);
            FReport.Downloaded += summary.DaysChanged;
            if (summary.DaysChanged > 0 && StoreChanged)
                StoreChanged(TChangedDays{{}, {}, true});
        } catch (const TIcsError &) {
            // Not a calendar: remembered, so it is not fetched every time.
        } catch (const std::exception &e) {
            return Finish(false, e.what());
        }
        FState.Foreign[href] = etag;
        Next();
    });
}

void TCalDavSync::Fail(const TDavAnswer &answer, std::string_view what)
{
    Finish(false, std::string(what) + ": " + Describe(answer));
}

void TCalDavSync::Finish(bool ok, std::string error)
{
    FReport.Ok = ok;
    FReport.ErrorText = std::move(error);
    try {
        SaveSyncState(FStatePath, FState);
    } catch (const std::exception &e) {
        FReport.Ok = false;
        FReport.ErrorText = e.what();
    }
    FQueue.clear();
    FForeignQueue.clear();
    TDone done = std::move(FDone);
    FDone = nullptr;
    if (done)
        done(FReport);
}

bool TSyncSchedule::Due(std::uint32_t tick, bool running)
{
    if (running)
        return false;
    if (!FWanted && FStarted && TickDistance(tick, FLast) < kPeriodMs)
        return false;
    FWanted = false;
    FStarted = true;
    FLast = tick;
    return true;
}

bool TSyncSchedule::Finished(const TSyncReport &report)
{
    if (report.Ok) {
        FFailing = false;
        return false;
    }
    const bool news = !FFailing;
    FFailing = true;
    return news;
}

} // namespace veltra
