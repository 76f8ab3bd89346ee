// The CalDAV sync's decisions, over a calendar server the test plays in
// memory: what goes up, what comes down, what stays an event, what is told.
#include "schedules/caldav_sync.h"

#include "platform/atomic_file.h"
#include "platform/dav_origin.h"
#include "schedules/event_store.h"
#include "schedules/icalendar.h"
#include "schedules/schedule_store.h"
#include "settings/data_folder.h"
#include "settings/ini_file.h"
#include "tests/support/temp_folder.h"

#include <QCoreApplication>
#include <QString>

#include <deque>
#include <gtest/gtest.h>
#include <regex>

namespace veltra {
namespace {

// Returns what stands between the first `open` at or after `from` and the next `close`. A missing
// marker gives an empty string, so a caller cannot tell an absent element from an empty one. For a
// sync token both mean "none".
std::string Between(const std::string &text, const std::string &open, const std::string &close, std::size_t from = 0)
{
    const auto a = text.find(open, from);
    if (a == std::string::npos)
        return {};
    const auto b = text.find(close, a + open.size());
    return b == std::string::npos ? std::string() : text.substr(a + open.size(), b - a - open.size());
}

// Escapes <, >, & and double quotes. ETags contain quotes and calendar text may contain any of
// these, so both pass through here before they go into an answer.
std::string Xml(const std::string &text)
{
    return QString::fromStdString(text).toHtmlEscaped().toStdString();
}

// The name is compared exactly, including case, so the fake only recognises headers in the
// spelling used here. A header that is not there reads as empty.
std::string Header(const TDavRequest &r, const std::string &name)
{
    for (const auto &[n, v] : r.Headers)
        if (n == name)
            return v;
    return {};
}

// A calendar collection at /cal/ with sync tokens, multiget and conditional
// requests, answering later like a network client does.
class TFakeDav final : public IDavClient {
public:
    // The ETag is stored with its quotes, in the same form as it travels in headers and listings.
    struct TResource {
        std::string Body;
        std::string ETag;
    };

    void SetAccount(const std::string &, const std::string &, const std::string &) override {}
    // Only records and queues the request. The answer is worked out when Pump reaches it, so it
    // reflects the resources at that moment, and `done` never runs inside Send.
    void Send(const TDavRequest &request, TDone done) override
    {
        Log.push_back(request.Method + " " + Path(request.Href));
        Sent.push_back(request);
        FPending.emplace_back([this, request, done = std::move(done)] { done(Answer(request)); });
    }
    // Requests dropped here never get their `done` called.
    void Abort() override { FPending.clear(); }

    // Runs the answers, and the requests they lead to, until none is left.
    void Pump()
    {
        // Each answer is taken off the queue before it is run, because running it may add further
        // requests or clear the queue through Abort.
        while (!FPending.empty()) {
            auto next = std::move(FPending.front());
            FPending.pop_front();
            next();
        }
    }

    // A change by another client.
    void Write(const std::string &name, const std::string &body)
    {
        // Each write gets a new ETag, even when the body is the same as before, and a new version
        // number that makes it visible to older sync tokens.
        Resources["/cal/" + name] = {body, NewTag()};
        FChanged["/cal/" + name] = ++FVersion;
    }
    void Delete(const std::string &name)
    {
        // The resource goes but its path stays in FChanged with a new version. That is how a later
        // sync-collection can report the removal.
        Resources.erase("/cal/" + name);
        FChanged["/cal/" + name] = ++FVersion;
    }
    // The resource must exist; `at` throws otherwise. Tests that are not sure ask Has first.
    const std::string &Body(const std::string &name) { return Resources.at("/cal/" + name).Body; }
    bool Has(const std::string &name) const { return Resources.contains("/cal/" + name); }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> out;
        // Cuts off the five characters of "/cal/". The map is ordered, so the names come out
        // sorted and can be compared with a literal list.
        for (const auto &[path, r] : Resources)
            out.push_back(path.substr(5));
        return out;
    }
    // Copies another server's resources as changes, so that a sync token
    // sees them.
    void CopyFrom(const TFakeDav &other)
    {
        // Going through Write gives the copies ETags and versions of this server. The receiving
        // machine thus sees them as new members, as if another client had put them there.
        for (const auto &[path, r] : other.Resources)
            Write(path.substr(5), r.Body);
    }
    int Count(const std::string &method, const std::string &body = {}) const
    {
        // With a body text, the search runs over the full requests, which is how the two kinds of
        // REPORT are told apart. Without it, the method is matched together with the space after
        // it. TMachine::Run clears both lists, so the counts cover the last run only.
        if (!body.empty())
            return static_cast<int>(std::count_if(Sent.begin(), Sent.end(), [&](const TDavRequest &r) {
                return r.Method == method && r.Body.find(body) != std::string::npos;
            }));
        return static_cast<int>(std::count_if(Log.begin(), Log.end(), [&](const std::string &l) {
            return l.compare(0, method.size() + 1, method + " ") == 0;
        }));
    }

    // Switched off, this and Multiget make the fake answer 501 to that kind of REPORT, and the
    // sync has to find another way.
    bool SyncCollection = true;
    bool Multiget = true;
    std::vector<std::string> ForeignHosts; // hrefs the listing adds, on other servers
    // A status to answer instead, when it gives one.
    std::function<std::optional<TDavAnswer>(const TDavRequest &)> Instead;
    // Keyed by the full path, such as "/cal/day-20261224.ics".
    std::map<std::string, TResource> Resources;
    std::vector<std::string> Log;
    std::vector<TDavRequest> Sent;

private:
    static std::string Path(const std::string &href)
    {
        // An empty href is the collection itself, one with a leading slash is taken as it is, and
        // a bare name is placed in the collection. Everything else in the fake can then use one
        // form of key.
        if (href.empty())
            return "/cal/";
        return href.front() == '/' ? href : "/cal/" + href;
    }
    // The counter only goes up, so an ETag is never given twice and a stale one can never match by
    // chance.
    std::string NewTag() { return "\"" + std::to_string(++FTags) + "\""; }

    static std::string Response(const std::string &href, const TResource *r, bool data)
    {
        // No resource stands for a member that was removed or never existed. The 404 belongs to
        // the response as a whole, which is the form a sync-collection uses for a removal.
        if (!r)
            return "<d:response><d:href>" + Xml(href) + "</d:href><d:status>HTTP/1.1 404 Not Found</d:status>" +
                   "</d:response>";
        std::string out = "<d:response><d:href>" + Xml(href) + "</d:href><d:propstat><d:prop><d:getetag>" +
                          Xml(r->ETag) + "</d:getetag>";
        // Listings carry only ETags. The text is included for multiget alone, so the sync has to
        // ask for the content.
        if (data)
            out += "<c:calendar-data>" + Xml(r->Body) + "</c:calendar-data>";
        return out + "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
    }
    std::string Multistatus(const std::string &inner, const std::string &token = {}) const
    {
        std::string out = "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\" "
                          "xmlns:c=\"urn:ietf:params:xml:ns:caldav\">" +
                          inner;
        // These hrefs are added to each multistatus answer, so a foreign member turns up again on
        // each sync. That is what lets a test check that it is told only once.
        for (const auto &href : ForeignHosts)
            out += Response(href, &FElsewhere, false);
        // Only the sync-collection answer passes a token.
        if (!token.empty())
            out += "<d:sync-token>" + token + "</d:sync-token>";
        return out + "</d:multistatus>";
    }

    TDavAnswer Answer(const TDavRequest &r)
    {
        // The hook comes before all else. It may answer in the server's place, or change the
        // resources and return nothing, in which case the request is handled below against the
        // changed state.
        if (Instead)
            if (auto a = Instead(r))
                return *a;
        const std::string path = Path(r.Href);
        TDavAnswer a;
        if (r.Method == "PROPFIND") {
            // The collection is listed as its own first member, so the sync has to leave it out
            // rather than treat it as a resource.
            std::string inner = "<d:response><d:href>/cal/</d:href><d:propstat><d:prop><d:resourcetype>"
                                "<d:collection/></d:resourcetype></d:prop></d:propstat></d:response>";
            for (const auto &[href, res] : Resources)
                inner += Response(href, &res, false);
            a.Status = 207;
            a.Body = Multistatus(inner);
        } else if (r.Method == "REPORT" && r.Body.find("sync-collection") != std::string::npos) {
            if (!SyncCollection) {
                a.Status = 501;
                return a;
            }
            const std::string token = Between(r.Body, "<d:sync-token>", "</d:sync-token>");
            int since = -1; // no token: all there is
            if (!token.empty()) {
                // A token counts only if it begins with "tok-" and its number is not ahead of this
                // server's version. With FVersion = 1, "tok-999" gives 403, as from a server that
                // has forgotten it. The prefix is tested first, so stoi is not run on a foreign
                // token.
                if (token.rfind("tok-", 0) != 0 || std::stoi(token.substr(4)) > FVersion) {
                    a.Status = 403;
                    return a;
                }
                since = std::stoi(token.substr(4));
            }
            std::string inner;
            for (const auto &[href, version] : FChanged) {
                // For the token "tok-3", a change of version 3 is already known and is left out,
                // while one of version 4 is listed.
                if (version <= since)
                    continue;
                const auto it = Resources.find(href);
                // A client without a token has never seen the removed member, so it is not
                // mentioned. With a token, the same member is reported as gone.
                if (it == Resources.end() && since < 0)
                    continue;
                inner += Response(href, it == Resources.end() ? nullptr : &it->second, false);
            }
            a.Status = 207;
            // The token is simply the current version, so sending it back asks for everything that
            // happened after this answer.
            a.Body = Multistatus(inner, "tok-" + std::to_string(FVersion));
        } else if (r.Method == "REPORT" && r.Body.find("calendar-multiget") != std::string::npos) {
            if (!Multiget) {
                a.Status = 501;
                return a;
            }
            std::string inner;
            // The search moves one character past each tag it finds, so each href in the request
            // is answered once and in order. It looks for the literal "<d:href>", so the sync has
            // to write its requests with that prefix.
            for (std::size_t at = 0; (at = r.Body.find("<d:href>", at)) != std::string::npos; ++at) {
                const std::string href =
                    QString::fromStdString(Between(r.Body, "<d:href>", "</d:href>", at)).toStdString();
                const auto it = Resources.find(href);
                // A member that vanished between the listing and the fetch is answered as a 404
                // within the 207, not as a failure of the whole request.
                inner += Response(href, it == Resources.end() ? nullptr : &it->second, true);
            }
            a.Status = 207;
            a.Body = Multistatus(inner);
        } else if (r.Method == "GET") {
            const auto it = Resources.find(path);
            if (it == Resources.end()) {
                a.Status = 404;
                return a;
            }
            a.Status = 200;
            a.Body = it->second.Body;
            a.ETag = it->second.ETag;
        } else if (r.Method == "PUT" || r.Method == "DELETE") {
            const auto it = Resources.find(path);
            const std::string ifMatch = Header(r, "If-Match");
            // The two conditions of a write: "If-None-Match: *" demands that nothing is there yet,
            // and If-Match demands that the resource exists with just that ETag. When either
            // fails, the answer is 412 and nothing changes. A request without these headers is
            // always let through.
            if ((Header(r, "If-None-Match") == "*" && it != Resources.end()) ||
                (!ifMatch.empty() && (it == Resources.end() || it->second.ETag != ifMatch))) {
                a.Status = 412;
                return a;
            }
            if (r.Method == "DELETE") {
                if (it == Resources.end()) {
                    a.Status = 404;
                    return a;
                }
                Resources.erase(it);
                a.Status = 204;
            } else {
                // 201 tells a new resource from a replaced one, which gives 204.
                a.Status = it == Resources.end() ? 201 : 204;
                Resources[path] = {r.Body, NewTag()};
                // The new ETag is returned with the upload, so the sync can note it without asking
                // again.
                a.ETag = Resources[path].ETag;
            }
            // Reached only when something really changed, as the refusals above return early. The
            // client's own writes count as well, so a token from before an upload will list that
            // upload.
            FChanged[path] = ++FVersion;
        } else {
            a.Status = 405;
        }
        return a;
    }

    // Answered in the order the requests were sent.
    std::deque<std::function<void()>> FPending;
    std::map<std::string, int> FChanged; // href -> version of its last change
    int FVersion = 0;
    int FTags = 0;
    // Stands for any member on another server. It needs an ETag so that it looks like a normal
    // member of the listing.
    TResource FElsewhere{"", "\"x\""};
};

const TDateTime kToday = EncodeDate(2026, 12, 17);

// Wraps the given lines in a complete calendar object as another program would write it. Each line
// in `lines` must end with CRLF, because END:VEVENT follows directly.
std::string Event(const std::string &uid, const std::string &lines)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//EN\r\nBEGIN:VEVENT\r\nUID:" + uid +
           "\r\nDTSTAMP:20261201T000000Z\r\n" + lines + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

// One machine over the fake server.
struct TMachine {
    // Each machine has a fake server of its own. To let two machines share data, a test copies the
    // resources over with CopyFrom.
    TMachine() : Store(Data), Events(Data), Sync(Store, Events, Server, SyncStatePath(Data), "https://dav.test/cal/")
    {
        EXPECT_TRUE(CreateDataFolder(Data));
        Store.Load(TIniFile(ConfigIniPath(Data)));
        Events.Load();
        // Collects the days that the sync says it has changed here, which is what a window would
        // need to redraw.
        Sync.StoreChanged = [this](const TChangedDays &days) { Changed.Add(days); };
    }

    TSyncReport Run()
    {
        std::optional<TSyncReport> report;
        // The records are emptied before each run, so the checks after it see this sync alone.
        // References into Server.Sent from an earlier run end here.
        Changed = {};
        Server.Log.clear();
        Server.Sent.clear();
        Sync.Run(kToday, 1'800'000'000, [&](const TSyncReport &r) { report = r; });
        // All answers are given inside this call, so the report must have arrived when it returns.
        // No event loop or waiting is involved.
        Server.Pump();
        EXPECT_TRUE(report) << "the sync never ended";
        EXPECT_FALSE(Sync.Running());
        return report.value_or(TSyncReport{});
    }
    // For runs that should succeed. A failure is recorded with the sync's own error text, and the
    // report is returned either way.
    TSyncReport RunOk()
    {
        TSyncReport r = Run();
        EXPECT_TRUE(r.Ok) << r.ErrorText;
        return r;
    }

    void Day(TDateTime day, std::string_view text, int mark = 0, int colour = -1)
    {
        Store.SaveDayEntry(day, text, mark, colour);
    }
    // A day without an entry reads as an empty list, so a deleted day can be compared with
    // TLineList{}.
    TLineList Lines(TDateTime day) const
    {
        const auto ref = Store.FindDayEntry(day);
        return ref ? ref->Record->SL[ref->K] : TLineList{};
    }

    test::TTempFolder Dir;
    std::string Data = DataFolderOf(Dir.Path());
    TScheduleStore Store;
    TEventStore Events;
    TFakeDav Server;
    TCalDavSync Sync;
    TChangedDays Changed;
};

// Leaves the holiday unset, which is how a day looks when the user has said nothing about it.
TSyncEntry Entry(TLineList lines, int mark = 0, int colour = -1)
{
    return {std::move(lines), mark, colour, std::nullopt};
}

const TDateTime kDay = EncodeDate(2026, 12, 24);

TEST(CalDavSync, OtherProgramsResourcesStayEventsOfTheirOwn)
{
    TMachine m;
    m.Day(kDay, "自分の予定\r\n");
    // A weekly event that begins on the very day that has a text of its own, so mixing the two up
    // would show.
    const std::string weekly = Event("w1@phone", "DTSTART;VALUE=DATE:20261224\r\nRRULE:FREQ=WEEKLY\r\n"
                                                 "SUMMARY:ゴミ出し\r\n");
    m.Server.Write("phone-1.ics", weekly);
    TSyncReport r = m.RunOk();
    // Only the user's day goes up. The event that came down must not be sent back.
    EXPECT_EQ(r.Uploaded, 1);

    // The event's key is "dav:" followed by its path on the server, so the same resource is found
    // again whatever its UID is.
    const TStoredEvent *event = m.Events.Find("dav:/cal/phone-1.ics");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->Origin, TEventOrigin::Synced);
    EXPECT_EQ(event->Href, "/cal/phone-1.ics");
    EXPECT_EQ(event->ETag, m.Server.Resources.at("/cal/phone-1.ics").ETag);
    EXPECT_EQ(event->Uid, "w1@phone");
    // The text is stored byte for byte, so parts of it that this program does not understand are
    // kept too.
    EXPECT_EQ(event->Ics, weekly);
    EXPECT_EQ(m.Lines(kDay), TLineList{"自分の予定"}) << "never merged into a day";
    EXPECT_EQ(m.Server.Body("phone-1.ics"), weekly) << "never written as ours";
    EXPECT_EQ(m.Server.Names(), (std::vector<std::string>{"day-20261224.ics", "phone-1.ics"}));

    // Nothing changed: one question for the changes, no listing, no fetch.
    r = m.RunOk();
    EXPECT_EQ(m.Server.Log, std::vector<std::string>{"REPORT /cal/"});
    EXPECT_EQ(r.Uploaded + r.Downloaded, 0);
    EXPECT_TRUE(m.Changed.Empty());

    // Edited there: replaced; deleted there: gone.
    const std::string edited = Event("w1@phone", "DTSTART;VALUE=DATE:20261224\r\nRRULE:FREQ=WEEKLY\r\n"
                                                 "SUMMARY:資源ゴミ\r\n");
    m.Server.Write("phone-1.ics", edited);
    // The href stays the same and the ETag is new, so the stored event is replaced under its old
    // key and not added a second time.
    r = m.RunOk();
    EXPECT_EQ(r.Downloaded, 1);
    ASSERT_NE(m.Events.Find("dav:/cal/phone-1.ics"), nullptr);
    EXPECT_EQ(m.Events.Find("dav:/cal/phone-1.ics")->Ics, edited);
    EXPECT_FALSE(m.Changed.Empty());
    m.Server.Delete("phone-1.ics");
    m.RunOk();
    // The sync token reports the member as gone, which removes the stored event. The day beside it
    // keeps its text.
    EXPECT_EQ(m.Events.Find("dav:/cal/phone-1.ics"), nullptr);
    EXPECT_EQ(m.Lines(kDay), TLineList{"自分の予定"});
    EXPECT_EQ(m.Server.Names(), std::vector<std::string>{"day-20261224.ics"});
}

TEST(CalDavSync, EventsEditedOrDeletedHereGoBackToTheirResource)
{
    TMachine m;
    const std::string original = Event("e1@khal", "DTSTART:20261224T100000Z\r\nSUMMARY:会議\r\n");
    m.Server.Write("khal-1.ics", original);
    m.RunOk();
    // Taken before the edit, because the upload must name the version the edit was based on.
    const std::string firstTag = m.Server.Resources.at("/cal/khal-1.ics").ETag;

    TStoredEvent event = *m.Events.Find("dav:/cal/khal-1.ics");
    event.Ics = Event("e1@khal", "DTSTART:20261224T110000Z\r\nSUMMARY:会議 (変更)\r\n");
    // Put under the same key with a changed text, the event now differs from what was last synced,
    // and the next run has to notice that.
    m.Events.Put(event);
    TSyncReport r = m.RunOk();
    EXPECT_EQ(r.Uploaded, 1);
    EXPECT_EQ(m.Server.Body("khal-1.ics"), event.Ics);
    // A reference into the last run's requests, so it has to be used before the next RunOk clears
    // them.
    const TDavRequest &put = m.Server.Sent.back();
    EXPECT_EQ(put.Method, "PUT");
    EXPECT_EQ(Header(put, "If-Match"), firstTag);
    // The event takes over the ETag from the PUT's answer. With the old one, the next upload would
    // be refused as a conflict.
    EXPECT_EQ(m.Events.Find("dav:/cal/khal-1.ics")->ETag, m.Server.Resources.at("/cal/khal-1.ics").ETag);
    EXPECT_EQ(m.RunOk().Uploaded, 0) << "sent once";

    // Changed there before our edit arrives: the server's text is fetched
    // and kept, and the person is told.
    event = *m.Events.Find("dav:/cal/khal-1.ics");
    event.Ics = Event("e1@khal", "DTSTART:20261224T120000Z\r\nSUMMARY:ここでの変更\r\n");
    m.Events.Put(event);
    const std::string theirs = Event("e1@khal", "DTSTART:20261224T130000Z\r\nSUMMARY:向こうの変更\r\n");
    bool changedThere = false;
    // The other change is made when the first PUT arrives, just before the fake checks its
    // If-Match. The listing of this run was still clean, so only the 412 tells the sync about it.
    // The flag keeps it to one change.
    m.Server.Instead = [&](const TDavRequest &request) -> std::optional<TDavAnswer> {
        if (request.Method == "PUT" && !changedThere) {
            changedThere = true;
            m.Server.Write("khal-1.ics", theirs);
        }
        return std::nullopt;
    };
    r = m.RunOk();
    EXPECT_EQ(r.Conflicts, 1);
    EXPECT_EQ(r.Notices.size(), 1u);
    // For an event the server's text wins as a whole. This differs from a day, where the lines of
    // both sides are merged.
    EXPECT_EQ(m.Events.Find("dav:/cal/khal-1.ics")->Ics, theirs);
    EXPECT_EQ(m.Server.Body("khal-1.ics"), theirs);
    m.Server.Instead = nullptr;

    // Deleted here: DELETE with If-Match.
    const std::string lastTag = m.Server.Resources.at("/cal/khal-1.ics").ETag;
    // The event is gone from the store, but the sync state still knows the resource and its ETag,
    // so the next run can send the deletion with its condition.
    m.Events.Remove("dav:/cal/khal-1.ics");
    r = m.RunOk();
    EXPECT_EQ(r.DeletedOnServer, 1);
    EXPECT_FALSE(m.Server.Has("khal-1.ics"));
    EXPECT_EQ(m.Server.Sent.back().Method, "DELETE");
    EXPECT_EQ(Header(m.Server.Sent.back(), "If-Match"), lastTag);
    // The deletion must also be cleared from the state, or it would be sent again with each sync.
    EXPECT_EQ(m.RunOk().DeletedOnServer, 0);
}

// What other calendars see of a day, and that it reads back exactly.
TEST(CalDavSync, OwnResourcesSpeakTheClientsLanguage)
{
    // Each row is one entry as the user saves it, with texts that must appear in the resources
    // written for it. An empty Timed list means there must be no timed resource at all.
    const struct {
        const char *Name;
        bool Yearly;
        std::string Text;
        int Mark;
        // Three states: no personal setting, a holiday, or expressly not a holiday. The last is
        // written as 0 and must come back as such, not as unset.
        std::optional<bool> Holiday;
        std::vector<std::string> Main;  // in the day's resource
        std::vector<std::string> Timed; // in day-…-at-0.ics
    } cases[] = {
        {"a timed line",
         false,
         "[10:00] 歯科検診\r\n保険証\r\n",
         0,
         std::nullopt,
         {"DTSTART;VALUE=DATE:20261224", "SUMMARY:[10:00] 歯科検診", "DESCRIPTION:[10:00] 歯科検診\\n保険証"},
         {"DTSTART;TZID=Asia/Tokyo:20261224T100000", "BEGIN:VTIMEZONE", "TZID:Asia/Tokyo", "TRIGGER:-PT15M",
          "SUMMARY:[10:00] 歯科検診", "UID:day-20261224-at-0@veltra"}},
        {"a mark alone", false, "", 2, std::nullopt, {"SUMMARY:□", "X-VELTRA-MARK:2"}, {}},
        {"a holiday alone", false, "", 0, true, {"SUMMARY:休日", "X-VELTRA-HOLIDAY:1"}, {}},
        {"a text that begins with an empty line",
         false,
         "\r\n  大掃除\r\n",
         0,
         false,
         {"SUMMARY:大掃除", "X-VELTRA-HOLIDAY:0"},
         {}},
        {"yearly",
         true,
         "誕生日 [07:30]\r\n",
         5,
         std::nullopt,
         {"RRULE:FREQ=YEARLY", "DTSTART;VALUE=DATE:20001224", "SUMMARY:誕生日 [07:30]"},
         {"RRULE:FREQ=YEARLY", "DTSTART;TZID=Asia/Tokyo:20001224T073000"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TMachine a;
        // Gives the "TRIGGER:-PT15M" that the first row expects in the timed event.
        a.Sync.AlarmLeadMinutes = 15;
        // A yearly entry has only a month and a day. Its resource starts in 2000 and repeats each
        // year, as the last row expects.
        if (c.Yearly)
            a.Store.SaveYearlyEntry(12, 24, c.Text, c.Mark, -1);
        else
            a.Day(kDay, c.Text, c.Mark);
        // The holiday is saved apart from the text, so a day can have a resource with no text and
        // no mark at all.
        if (c.Holiday)
            a.Store.SavePersonalHoliday(kDay, *c.Holiday);
        a.RunOk();
        const std::string key = c.Yearly ? "yearly-1224" : "day-20261224";
        ASSERT_TRUE(a.Server.Has(key + ".ics"));
        const std::string main = a.Server.Body(key + ".ics");
        for (const auto &want : c.Main)
            EXPECT_NE(main.find(want), std::string::npos) << want << "\n" << main;
        // The first and the last occurrence are the same, so there is just one event. The timed
        // one has to be in a resource of its own.
        EXPECT_EQ(main.find("BEGIN:VEVENT"), main.rfind("BEGIN:VEVENT")) << "one event per resource";
        EXPECT_EQ(a.Server.Has(key + "-at-0.ics"), !c.Timed.empty());
        if (!c.Timed.empty()) {
            const std::string timed = a.Server.Body(key + "-at-0.ics");
            for (const auto &want : c.Timed)
                EXPECT_NE(timed.find(want), std::string::npos) << want << "\n" << timed;
            // Each text here has at most one time, so a second timed resource would be a stray.
            EXPECT_FALSE(a.Server.Has(key + "-at-1.ics"));
        }

        // Another machine takes it exactly, and uploads nothing back.
        TMachine b;
        // The second machine starts with nothing and sees both the day and its timed resource in
        // the listing.
        b.Server.CopyFrom(a.Server);
        const TSyncReport r = b.RunOk();
        // Zero shows that the entry was read back in full. Had any part been lost, the machine
        // would see a difference and might send its own version, and the two would go on
        // overwriting each other.
        EXPECT_EQ(r.Uploaded, 0);
        // The comparison covers lines, mark, colour and holiday at once.
        EXPECT_EQ(LocalSyncEntries(b.Store), LocalSyncEntries(a.Store));
        EXPECT_EQ(b.RunOk().Uploaded + b.RunOk().Downloaded, 0);
    }

    // A time taken out of the text takes its event with it.
    TMachine m;
    // The timed resources are numbered from 0 in the order of their lines, so 09:00 is at-0 and
    // 13:00 is at-1. Taking the second line out must remove at-1 and leave at-0.
    m.Day(kDay, "[09:00] 朝会\r\n[13:00] 面談\r\n");
    m.RunOk();
    EXPECT_TRUE(m.Server.Has("day-20261224-at-1.ics"));
    m.Day(kDay, "[09:00] 朝会\r\n");
    m.RunOk();
    EXPECT_TRUE(m.Server.Has("day-20261224-at-0.ics"));
    EXPECT_FALSE(m.Server.Has("day-20261224-at-1.ics"));
    // Emptying the day removes the day's resource and the timed one left beside it.
    m.Day(kDay, "");
    m.RunOk();
    EXPECT_EQ(m.Server.Names(), std::vector<std::string>{});

    // Also the timed event another machine wrote, long after it was listed.
    TMachine a, b;
    a.Day(kDay, "[09:00] 朝会\r\n");
    a.RunOk();
    b.Server.CopyFrom(a.Server);
    b.RunOk();
    // This second run has nothing new in its listing. From here on, b can know of the timed
    // resource only from its saved state, and the edit below checks that it does.
    b.RunOk();
    // The line stays but its time is gone, so the day's resource is rewritten and at-0, which b
    // never wrote itself, must be deleted.
    b.Day(kDay, "朝会は中止\r\n");
    b.RunOk();
    EXPECT_EQ(b.Server.Names(), std::vector<std::string>{"day-20261224.ics"});
}

// Another calendar changed the title or the description of one of ours.
TEST(CalDavSync, TitleAndDescriptionEditedElsewhereAreTaken)
{
    // Each row replaces one piece of a resource this program wrote and leaves the rest alone, as
    // another calendar would. The private X- properties therefore still describe the old text, and
    // the sync has to notice the edit in spite of them.
    const struct {
        const char *Name;
        const char *From; // in the resource as written
        const char *To;
        // In the first row the description still says 会議, yet the new title replaces the first
        // line and 資料 stays. In the last row the added space at the end does not count as an edit.
        TLineList Want;
    } cases[] = {
        {"a new title replaces the first line", "SUMMARY:会議", "SUMMARY:打ち合わせ", {"打ち合わせ", "資料"}},
        {"a new description is the text",
         "DESCRIPTION:会議\\n資料",
         "DESCRIPTION:会議\\n資料\\n部屋は3階",
         {"会議", "資料", "部屋は3階"}},
        {"a description folded differently is no change",
         "DESCRIPTION:会議\\n資料",
         "DESCRIPTION:会議\\n資料 ",
         {"会議", "資料"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TMachine m;
        m.Day(kDay, "会議\r\n資料\r\n");
        m.RunOk();
        std::string body = m.Server.Body("day-20261224.ics");
        const auto at = body.find(c.From);
        // Guards the replacement below. If the resource were written differently, the row would
        // otherwise test nothing.
        ASSERT_NE(at, std::string::npos) << body;
        body.replace(at, std::string_view(c.From).size(), c.To);
        // The new ETag is what makes the sync fetch the resource again.
        m.Server.Write("day-20261224.ics", body);
        m.RunOk();
        EXPECT_EQ(m.Lines(kDay), c.Want);
        // The text taken over is now the agreed one, so the same resource must not be fetched or
        // applied a second time.
        EXPECT_EQ(m.RunOk().Downloaded, 0);
    }
}

TEST(CalDavSync, DeletedOnTheServerRemovesOnlyAnUnchangedDay)
{
    TMachine m;
    m.Day(kDay, "消される\r\n");
    m.Day(kDay + 1, "変えた\r\n");
    // Both days are now known to be equal here and on the server, which is the base for telling an
    // unchanged day from a changed one.
    m.RunOk();
    // Only the second day differs from that base when both are deleted on the server.
    m.Day(kDay + 1, "変えた\r\nもう一行\r\n");
    m.Server.Delete("day-20261224.ics");
    m.Server.Delete("day-20261225.ics");
    const TSyncReport r = m.RunOk();
    EXPECT_EQ(m.Lines(kDay), TLineList{});
    EXPECT_EQ(m.Lines(kDay + 1), (TLineList{"変えた", "もう一行"}));
    // The kept day counts as a conflict, because an edit here met a deletion there. The unchanged
    // day simply follows the server.
    EXPECT_EQ(r.Conflicts, 1);
    EXPECT_TRUE(m.Server.Has("day-20261225.ics")) << "the kept day goes up again";
    EXPECT_FALSE(m.Server.Has("day-20261224.ics"));
    // The second day kept the text it already had, so only the first one is reported as changed.
    EXPECT_EQ(m.Changed.Dates, std::vector<TDateTime>{kDay});
}

// What the previous version left: its state file and its resources.
TEST(CalDavSync, OldStateAndResourcesAreRead)
{
    TMachine m;
    m.Day(kDay, "古い\r\n二行目\r\n", 1);
    // This matches the local day in lines, mark and colour, so reading it must lead to no
    // difference. It lacks the holiday property that current resources may carry.
    const std::string old = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Veltra//Veltra schedules//JA\r\n"
                            "BEGIN:VEVENT\r\nUID:day-20261224@veltra\r\nDTSTAMP:20260101T000000Z\r\n"
                            "DTSTART;VALUE=DATE:20261224\r\nDTEND;VALUE=DATE:20261225\r\nSUMMARY:古い\r\n"
                            "DESCRIPTION:古い\\n二行目\r\nTRANSP:TRANSPARENT\r\nX-VELTRA-KIND:day\r\n"
                            "X-VELTRA-LINES:2\r\nX-VELTRA-MARK:1\r\nX-VELTRA-COLOR:-1\r\nEND:VEVENT\r\n"
                            "END:VCALENDAR\r\n";
    m.Server.Write("day-20261224.ics", old);
    // The first form of the state file: a header with its version, a C line with the collection
    // and an E line per entry. The fields are separated by tabs: key, ETag, mark, colour, number
    // of lines, then the lines themselves.
    WriteFileAtomically(SyncStatePath(m.Data), "VeltraCalDavSync 1\nC\thttps://dav.test/cal/\nE\tday-20261224\t" +
                                                   m.Server.Resources.at("/cal/day-20261224.ics").ETag +
                                                   "\t1\t-1\t2\t古い\t二行目\n");
    const TSyncReport r = m.RunOk();
    // The ETag in the file is the server's current one and the text is the same on both sides, so
    // there is nothing to move.
    EXPECT_EQ(r.Uploaded + r.Downloaded + r.Conflicts, 0);
    EXPECT_EQ(m.Lines(kDay), (TLineList{"古い", "二行目"}));
    // The file is rewritten in the current form even though no entry changed.
    EXPECT_EQ(LoadSyncState(SyncStatePath(m.Data)).Version, kSyncStateVersion);
}

// A resource as the previous version wrote it for a day.
std::string OldResource(const std::string &ymd, const TLineList &lines)
{
    // The lines are joined with a backslash and an n, the way iCalendar writes a line break inside
    // a value. The list must not be empty, because its first line becomes the title.
    std::string description;
    for (const auto &line : lines)
        description += (description.empty() ? "" : "\\n") + line;
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Veltra//Veltra schedules//JA\r\nBEGIN:VEVENT\r\nUID:day-" +
           ymd + "@veltra\r\nDTSTAMP:20260101T000000Z\r\nDTSTART;VALUE=DATE:" + ymd + "\r\nSUMMARY:" + lines.front() +
           "\r\nDESCRIPTION:" + description +
           "\r\nX-VELTRA-KIND:day\r\nX-VELTRA-LINES:" + std::to_string(lines.size()) +
           "\r\nX-VELTRA-MARK:0\r\nX-VELTRA-COLOR:-1\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

// The previous version copied other programs' events into the days and sent
// the days back as its own: the first sync of this one takes the copies out
// of the days and the server, keeps them in a file and says so, once.
TEST(CalDavSync, FirstSyncRepairsWhatTheOldSyncCopied)
{
    TMachine m;
    m.Server.Write("phone-1.ics", Event("w1@phone", "DTSTART;VALUE=DATE:20261224\r\nRRULE:FREQ=WEEKLY\r\n"
                                                    "SUMMARY:ゴミ出し\r\n"));
    // 01:00 UTC is 10:00 in Tokyo, so the old copy of this event in the day's text reads "[10:00]
    // 会議", as in the table below.
    m.Server.Write("khal-1.ics", Event("k1@khal", "DTSTART:20261225T010000Z\r\nDTEND:20261225T020000Z\r\n"
                                                  "SUMMARY:会議\r\n"));
    // The weekly event starts on 24 December, so it also falls on the 31st and on 7 January. The
    // same words on the 26th match no occurrence and must stay. Days whose only line was a copy
    // end up empty and disappear.
    const struct {
        const char *Ymd;
        TLineList Lines; // as the old sync left the day here and on the server
        bool Here;       // this machine has the day (else only the server)
        TLineList Kept;  // the day afterwards
    } days[] = {
        {"20261224", {"自分の予定", "ゴミ出し"}, true, {"自分の予定"}},
        {"20261231", {"ゴミ出し"}, true, {}},
        {"20261225", {"[10:00] 会議"}, true, {}},
        {"20261226", {"ゴミ出し"}, true, {"ゴミ出し"}}, // no occurrence that day: the person's
        {"20270107", {"ゴミ出し"}, false, {}},
    };
    std::string state = "VeltraCalDavSync 1\nC\thttps://dav.test/cal/\n";
    for (const auto &d : days) {
        const TDateTime day =
            EncodeDate(std::stoi(std::string(d.Ymd).substr(0, 4)), std::stoi(std::string(d.Ymd).substr(4, 2)),
                       std::stoi(std::string(d.Ymd).substr(6, 2)));
        m.Server.Write(std::string("day-") + d.Ymd + ".ics", OldResource(d.Ymd, d.Lines));
        // Such a day gets neither a local text nor a state line, so this machine meets it for the
        // first time in the listing.
        if (!d.Here)
            continue;
        m.Day(day, LinesToText(d.Lines));
        // Each E line carries the ETag just given by the server, so the day looks fully synced.
        // The repair must therefore find the copies by their text and not because something
        // changed.
        state += std::string("E\tday-") + d.Ymd + "\t" +
                 m.Server.Resources.at(std::string("/cal/day-") + d.Ymd + ".ics").ETag + "\t0\t-1\t" +
                 std::to_string(d.Lines.size());
        for (const auto &line : d.Lines)
            state += "\t" + line;
        state += "\n";
    }
    // An F line names a resource of another program that the old sync had met. Only the phone's
    // event is listed here, so the other one is new to this machine.
    state += "F\t/cal/phone-1.ics\t" + m.Server.Resources.at("/cal/phone-1.ics").ETag + "\n";
    WriteFileAtomically(SyncStatePath(m.Data), state);

    TSyncReport r = m.RunOk();
    // The 24th, the 25th and the 31st. The 26th is left alone, and the day that exists only on the
    // server is not counted, although its resource is removed as well.
    EXPECT_EQ(r.Repaired, 3);
    ASSERT_EQ(r.Notices.size(), 1u);
    EXPECT_NE(r.Notices[0].find("CalDavRepair.txt"), std::string::npos);
    for (const auto &d : days) {
        SCOPED_TRACE(d.Ymd);
        const TDateTime day =
            EncodeDate(std::stoi(std::string(d.Ymd).substr(0, 4)), std::stoi(std::string(d.Ymd).substr(4, 2)),
                       std::stoi(std::string(d.Ymd).substr(6, 2)));
        EXPECT_EQ(m.Lines(day), d.Kept);
        // A day with nothing left must vanish from the server too. Otherwise another machine would
        // bring the copy back.
        EXPECT_EQ(m.Server.Has(std::string("day-") + d.Ymd + ".ics"), !d.Kept.empty());
    }
    // The line break directly after the text shows that the copied line is gone from the
    // description.
    EXPECT_NE(m.Server.Body("day-20261224.ics").find("DESCRIPTION:自分の予定\r\n"), std::string::npos);
    // The repair removes the copies, not the events themselves. Both are now in the event store.
    EXPECT_EQ(m.Events.All().size(), 2u);
    const std::string log = test::ReadBytes(SyncRepairPath(m.Data));
    // The file keeps each removed line with its date, so a line removed by mistake can be put back
    // by hand.
    for (const char *removed : {"2026/12/24\tゴミ出し", "2026/12/31\tゴミ出し", "2026/12/25\t[10:00] 会議"})
        EXPECT_NE(log.find(removed), std::string::npos) << removed << "\n" << log;

    // The repair runs once. In particular, the line kept on the 26th must not be looked at again,
    // and nothing is left to send.
    r = m.RunOk();
    EXPECT_EQ(r.Repaired, 0);
    EXPECT_TRUE(r.Notices.empty());
    EXPECT_EQ(r.Uploaded + r.Downloaded + r.DeletedOnServer, 0);
}

// The servers there are: with or without sync tokens and multiget, a token
// the server forgot.
TEST(CalDavSync, ListsAndFetchesWithWhatTheServerHas)
{
    const struct {
        const char *Name;
        bool SyncCollection, Multiget;
        int Lists, Fetches; // requests of a first sync of 25 entries in batches of 10
    } servers[] = {
        {"sync-collection and multiget", true, true, 1, 3},
        {"ETag listing only", false, true, 2, 3},
        {"no multiget", true, false, 1, 1 + 25},
    };
    // The counts in detail: 25 entries in tens are three multigets (10, 10, 5). Without
    // sync-collection, the refused REPORT is followed by a PROPFIND, which makes two listings.
    // Without multiget, one refused request is followed by a GET for each of the 25 entries.
    for (const auto &s : servers) {
        SCOPED_TRACE(s.Name);
        TMachine a;
        for (int d = 0; d < 25; ++d)
            a.Day(kDay + d, "予定" + std::to_string(d) + "\r\n");
        a.RunOk();
        TMachine b;
        b.Sync.BatchSize = 10;
        // The entries are copied before the features are switched off. The switches affect only
        // the answers, not what the server holds.
        b.Server.CopyFrom(a.Server);
        b.Server.SyncCollection = s.SyncCollection;
        b.Server.Multiget = s.Multiget;
        const TSyncReport r = b.RunOk();
        EXPECT_EQ(r.Downloaded, 25);
        EXPECT_EQ(LocalSyncEntries(b.Store), LocalSyncEntries(a.Store));
        EXPECT_EQ(b.Server.Count("REPORT", "sync-collection") + b.Server.Count("PROPFIND"), s.Lists);
        EXPECT_EQ(b.Server.Count("REPORT", "calendar-multiget") + b.Server.Count("GET"), s.Fetches);
        // Whatever way the entries came, reading them must not lead to an upload.
        EXPECT_EQ(b.Server.Count("PUT"), 0);
    }

    // A token the server no longer knows: the whole listing again.
    TMachine m;
    m.Day(kDay, "一つ\r\n");
    m.RunOk();
    TSyncState state = LoadSyncState(SyncStatePath(m.Data));
    // The fake has reached only a low version, so this token is ahead of it and gets a 403.
    state.SyncToken = "tok-999";
    SaveSyncState(SyncStatePath(m.Data), state);
    const TSyncReport r = m.RunOk();
    // The ETags in the state are still good, so the full listing leads to no transfer.
    EXPECT_EQ(r.Uploaded + r.Downloaded, 0);
    // The refused question with the unknown token, and a second one without any token.
    EXPECT_EQ(m.Server.Count("REPORT"), 2);
    EXPECT_EQ(LoadSyncState(SyncStatePath(m.Data)).SyncToken.rfind("tok-", 0), 0u);
}

// What is told, and only once: another server's resource, an upload refused
// sync after sync, the program's own reason for a failure.
TEST(CalDavSync, TellsOnceWhatItCannotDo)
{
    TMachine m;
    m.Day(kDay, "予定\r\n");
    m.Server.ForeignHosts = {"https://elsewhere.test/cal/x.ics"};
    TSyncReport r = m.RunOk();
    EXPECT_EQ(r.Uploaded, 1) << "the rest syncs";
    ASSERT_EQ(r.Notices.size(), 1u);
    EXPECT_NE(r.Notices[0].find("elsewhere.test"), std::string::npos);
    // The member on the other server is mentioned to the user but never requested.
    EXPECT_EQ(m.Server.Count("GET"), 0);
    // Gives the second run something to send while the foreign member is still in its listing.
    m.Day(kDay, "予定\r\n追加\r\n");
    r = m.RunOk();
    EXPECT_TRUE(r.Notices.empty()) << "told once";

    m.Server.ForeignHosts.clear();
    // Each upload now meets a failed condition, as if someone else always got there first.
    m.Server.Instead = [](const TDavRequest &request) -> std::optional<TDavAnswer> {
        if (request.Method != "PUT")
            return std::nullopt;
        TDavAnswer a;
        a.Status = 412;
        return a;
    };
    std::vector<std::string> notices;
    // Goes on past the point where the notice is given, so a repeated notice would be caught. Each
    // round changes the text, and each is put off with one entry while the sync as a whole still
    // succeeds.
    for (int i = 0; i < TCalDavSync::kRefusalsTold + 2; ++i) {
        m.Day(kDay, "予定\r\n追加\r\n" + std::to_string(i) + "\r\n");
        r = m.RunOk();
        EXPECT_EQ(r.Deferred, 1);
        notices.insert(notices.end(), r.Notices.begin(), r.Notices.end());
    }
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("day-20261224"), std::string::npos);

    // With OwnReason set, the answer carries an explanation made on this side. The report must
    // show that text and not the status number.
    m.Server.Instead = [](const TDavRequest &) -> std::optional<TDavAnswer> {
        TDavAnswer a;
        a.Status = 401;
        a.OwnReason = true;
        a.ErrorText = "暗号化されていない接続(http)ではパスワードを送りません。";
        return a;
    };
    r = m.Run();
    EXPECT_FALSE(r.Ok);
    EXPECT_NE(r.ErrorText.find("暗号化されていない接続(http)"), std::string::npos) << r.ErrorText;
    EXPECT_EQ(r.ErrorText.find("HTTP 401"), std::string::npos);
}

// A failing sync waits before it runs again, longer each time, even when a
// save asks for it; a success ends the waiting.
TEST(CalDavSync, FailuresBackOff)
{
    TSyncSchedule s;
    TSyncReport failed, ok;
    ok.Ok = true;
    std::uint32_t t = 1000;
    // A new schedule is due at once, without a request. The times are plain milliseconds passed in
    // by the test, so nothing has to wait.
    ASSERT_TRUE(s.Due(t, false));
    EXPECT_TRUE(s.Finished(failed));
    std::uint32_t wait = TSyncSchedule::kFirstRetryMs;
    // Each round checks that the retry comes exactly when `wait` has passed and not one
    // millisecond earlier, although a save has asked for a sync. A failure then doubles the wait,
    // up to the normal period.
    for (int i = 0; i < 8; ++i) {
        s.Request();
        EXPECT_FALSE(s.Due(t + 1000, false));
        EXPECT_FALSE(s.Due(t + wait - 1, false));
        ASSERT_TRUE(s.Due(t + wait, false)) << i;
        t += wait;
        // Only the first failure of the series was to be told.
        EXPECT_FALSE(s.Finished(failed));
        wait = std::min(TSyncSchedule::kPeriodMs, wait * 2);
    }
    // Eight doublings are enough to reach the limit, so the check below uses the full period.
    EXPECT_EQ(wait, TSyncSchedule::kPeriodMs);
    ASSERT_TRUE(s.Due(t + wait, false));
    t += wait;
    EXPECT_FALSE(s.Finished(ok));
    // After the success, the same request that was ignored during the failures is honoured within
    // a second.
    s.Request();
    EXPECT_TRUE(s.Due(t + 1000, false));
}

// In the first check, b is on both sides and is not repeated, while both copies of c are missing
// and are added. This side has no mark, so it takes the other's 3, but it has a colour and keeps
// its 7.
TEST(CalDavSyncRules, ConflictMergeStateFileAndListing)
{
    // Lines the other side has are added once per missing copy, marked.
    EXPECT_EQ(MergeConflict(Entry({"a", "b"}, 0, 7), Entry({"b", "c", "c"}, 3, 9)),
              Entry({"a", "b", "【競合】c", "【競合】c"}, 3, 7));
    // Met again with the same other side: nothing more is added.
    const TSyncEntry once = MergeConflict(Entry({"a"}), Entry({"b"}));
    // The merged entry holds a and the marked b. The marked line counts as a copy of b, so a
    // conflict that is met again does not let the text grow.
    EXPECT_EQ(MergeConflict(once, Entry({"b"})), once);

    test::TTempFolder dir;
    TSyncState state;
    state.Collection = "https://example.org/cal/";
    state.SyncToken = "http://example.org/ns/sync/12";
    // The state file separates its fields with tabs, so a tab in the path and a backslash in the
    // ETag only come back if they are escaped on writing.
    state.Foreign["/cal/x\ty.ics"] = {"\"e\\1\"", "0123456789abcdef", 2};
    // Empty lines at both ends, a tab and a backslash inside the text must all survive, because a
    // lost line would look like an edit on the next sync.
    state.Entries["day-20240229"] = {"\"a\"", Entry({"", "tab\there", "back\\slash", ""}, 2, 0), {}, 0};
    // An explicit "no holiday" has to stay different from an unset one.
    state.Entries["day-20240229"].Synced.Holiday = false;
    state.Entries["day-20240229"].Timed = {"day-20240229-at-0"};
    // An entry without an ETag or any content must still be saved, since it carries the number of
    // refusals so far.
    state.Entries["yearly-0101"] = {"", Entry({}), {}, 1};
    state.Told = {"別のサーバー\tx"};
    SaveSyncState(dir / "s.txt", state);
    const TSyncState back = LoadSyncState(dir / "s.txt");
    // The version was never set on `state`; saving writes the current one.
    EXPECT_EQ(back.Version, kSyncStateVersion);
    EXPECT_EQ(back.Collection, state.Collection);
    EXPECT_EQ(back.SyncToken, state.SyncToken);
    ASSERT_EQ(back.Foreign.size(), 1u);
    EXPECT_EQ(back.Foreign.begin()->first, "/cal/x\ty.ics");
    EXPECT_EQ(back.Foreign.begin()->second.ETag, "\"e\\1\"");
    EXPECT_EQ(back.Foreign.begin()->second.Digest, "0123456789abcdef");
    EXPECT_EQ(back.Foreign.begin()->second.Refused, 2);
    ASSERT_EQ(back.Entries.size(), 2u);
    EXPECT_EQ(back.Entries.at("day-20240229").Synced, state.Entries["day-20240229"].Synced);
    EXPECT_EQ(back.Entries.at("day-20240229").ETag, "\"a\"");
    EXPECT_EQ(back.Entries.at("day-20240229").Timed, state.Entries["day-20240229"].Timed);
    EXPECT_TRUE(back.Entries.at("yearly-0101").Synced.Empty());
    EXPECT_EQ(back.Entries.at("yearly-0101").Refused, 1);
    EXPECT_EQ(back.Told, state.Told);
    // A missing file is not an error. It gives an empty state with version 0, which differs from
    // any saved one.
    EXPECT_EQ(LoadSyncState(dir / "missing.txt").Version, 0);

    // Any prefix for the DAV namespace; collections are told apart; a
    // removed member and the token of a sync-collection answer.
    const auto list = ParseMultistatus(R"(<?xml version="1.0"?>
<x:multistatus xmlns:x="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav"><x:response><x:href>/cal/</x:href>
<x:propstat><x:prop><x:resourcetype><x:collection/></x:resourcetype></x:prop></x:propstat></x:response>
<x:response><x:href>/cal/day-20240229.ics</x:href><x:propstat><x:prop><x:getetag>"1"</x:getetag>
<c:calendar-data>BEGIN:VCALENDAR&#13;
END:VCALENDAR</c:calendar-data></x:prop><x:status>HTTP/1.1 200 OK</x:status></x:propstat>
<x:propstat><x:prop><x:displayname/></x:prop><x:status>HTTP/1.1 404 Not Found</x:status></x:propstat></x:response>
<x:response><x:href>/cal/gone.ics</x:href><x:status>HTTP/1.1 404 Not Found</x:status></x:response>
<x:sync-token>http://example.org/ns/sync/13</x:sync-token></x:multistatus>)");
    ASSERT_TRUE(list);
    // The collection, the calendar resource and the removed member each give one entry, in the
    // order of the answer.
    ASSERT_EQ(list->Entries.size(), 3u);
    EXPECT_TRUE(list->Entries[0].Collection);
    EXPECT_EQ(list->Entries[1].Href, "/cal/day-20240229.ics");
    EXPECT_EQ(list->Entries[1].ETag, "\"1\"");
    // An XML parser turns plain line ends into a single LF, so the CR comes through only because
    // it was written as &#13;.
    EXPECT_EQ(list->Entries[1].CalendarData, "BEGIN:VCALENDAR\r\nEND:VCALENDAR");
    // The 404 in this response stands in a second propstat and speaks only of the property
    // displayname. The member itself is there.
    EXPECT_FALSE(list->Entries[1].Gone);
    // Here the 404 stands directly in the response, so it means the member.
    EXPECT_TRUE(list->Entries[2].Gone);
    EXPECT_EQ(list->SyncToken, "http://example.org/ns/sync/13");
    // A web page in place of the XML must be refused as a whole and not read as an empty
    // collection, which would look as if everything had been deleted.
    EXPECT_FALSE(ParseMultistatus("<html>login</html>"));
    // 2023 is not a leap year, so the key names no real day although its form is right.
    EXPECT_FALSE(ParseSyncKey("day-20230229"));
}

// A listing may name members anywhere; the account goes only to the
// collection's own server, and its password only where nobody on the way
// can read it.
TEST(DavOrigin, ThePasswordGoesOnlyToTheCollectionsServerUnreadable)
{
    const QUrl collection("https://cal.example.org/dav/me/cal/");
    // The scheme, the host and the port must all agree, while the path does not matter. Case in
    // the host is ignored and 443 is the same as no port for https. A host that merely begins with
    // the right name is a different one.
    const struct {
        const char *Target;
        bool Same;
    } servers[] = {
        {"https://cal.example.org/dav/me/cal/day-20240101.ics", true},
        {"https://CAL.example.org:443/other/", true},
        {"https://cal.example.org:8443/dav/", false},
        {"http://cal.example.org/dav/", false},
        {"https://cal.example.org.evil.test/dav/", false},
        {"https://evil.test/dav/me/cal/day-20240101.ics", false},
    };
    for (const auto &c : servers)
        EXPECT_EQ(SameDavServer(collection, QUrl(c.Target)), c.Same) << c.Target;

    // https may carry the password to any host. Plain http may do so only to this machine itself,
    // by address or as localhost; an address in the local network does not qualify.
    const struct {
        const char *Server;
        bool May;
    } travel[] = {
        {"https://cal.example.org/", true}, {"http://cal.example.org/", false}, {"http://192.168.1.5:5232/", false},
        {"http://127.0.0.1:5232/", true},   {"http://[::1]:5232/", true},       {"http://localhost:5232/", true},
    };
    for (const auto &c : travel)
        EXPECT_EQ(DavPasswordMayTravel(QUrl(c.Server)), c.May) << c.Server;
}

} // namespace

// Found by GoogleTest through the namespace of its argument, so it has to stay outside the unnamed
// namespace. The holiday prints as yes, no or "-" for unset, so that entries differing only in
// this are told apart in a failure message.
void PrintTo(const TSyncEntry &e, std::ostream *os)
{
    *os << "{mark " << e.Mark << ", colour " << e.Colour << ", holiday "
        << (e.Holiday ? (*e.Holiday ? "yes" : "no") : "-") << ",";
    for (const auto &line : e.Lines)
        *os << " \"" << line << "\"";
    *os << "}";
}

} // namespace veltra

int main(int argc, char **argv)
{
    // Stands before the tests so that it exists for as long as any of them uses Qt.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
