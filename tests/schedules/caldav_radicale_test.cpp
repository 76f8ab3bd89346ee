// The CalDAV sync against a real calendar server on loopback: two data
// folders stand for two machines sharing one collection.
#include "schedules/caldav_sync.h"

#include "platform/atomic_file.h"
#include "platform/dav_origin.h"
#include "platform/media_module_parts.h"
#include "schedules/event_store.h"
#include "schedules/icalendar.h"
#include "schedules/schedule_store.h"
#include "settings/data_folder.h"
#include "settings/ini_file.h"
#include "tests/support/network_threads.h"
#include "tests/support/radicale.h"
#include "tests/support/temp_folder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

namespace veltra {
namespace {

using test::kRadicalePassword;
using test::kRadicaleUser;
using test::TRadicale;
constexpr const char *kUser = kRadicaleUser;
constexpr const char *kPassword = kRadicalePassword;

// Passes requests on; before the n-th one, runs `Cut` (kills the server).
class TCuttingClient final : public IDavClient {
public:
    // The inner client is held by reference, so whoever builds this one must keep the inner one
    // alive longer. TMachine does so by declaring Client ahead of Cutting.
    explicit TCuttingClient(IDavClient &inner) : FInner(inner) {}
    void SetAccount(const std::string &c, const std::string &u, const std::string &p) override
    {
        FInner.SetAccount(c, u, p);
    }
    void Send(const TDavRequest &request, TDone done) override
    {
        // Zero means no cut is planned. With CutBefore = 5 the counter reaches 0 on the fifth
        // request, so four have been passed on by then. It stays at 0 afterwards, so Cut runs once
        // and later requests go through untouched.
        if (CutBefore > 0 && --CutBefore == 0)
            Cut();
        // Alter works on a copy, because the caller's request is const and the sync should not
        // notice what was changed on the way.
        TDavRequest sent = request;
        if (Alter)
            Alter(sent);
        // Kept as the method plus the kind of REPORT, such as "REPORT multiget" or plain "PUT", so
        // that a test can compare a whole exchange with a short list. It is recorded after Alter,
        // so it shows what really leaves.
        Sent.push_back(sent.Method + (sent.Body.find("calendar-multiget") != std::string::npos ? " multiget"
                                      : sent.Body.find("sync-collection") != std::string::npos ? " sync-collection"
                                                                                               : ""));
        // The callback keeps a pointer to this object in order to reach AlterAnswer when the
        // answer arrives, so the client must outlive the requests under way. AlterAnswer is looked
        // up at that moment, not when the request was sent.
        FInner.Send(sent, [this, done = std::move(done)](const TDavAnswer &a) {
            TDavAnswer answer = a;
            if (AlterAnswer)
                AlterAnswer(answer);
            done(answer);
        });
    }
    void Abort() override { FInner.Abort(); }

    int CutBefore = 0;
    std::function<void()> Cut;
    // What goes out and what comes back, changed on the way.
    std::function<void(TDavRequest &)> Alter;
    std::function<void(TDavAnswer &)> AlterAnswer;
    std::vector<std::string> Sent;

private:
    IDavClient &FInner;
};

// A fixed day, so that no result depends on when the tests are run.
const TDateTime kToday = EncodeDate(2026, 12, 17);

// One machine: its data folder, store and sync.
struct TMachine {
    // Store and Events are only given the path here. The folder itself is created in the body,
    // before either of them loads.
    explicit TMachine(const std::string &collection, const std::string &password = kPassword)
        : Store(Data), Events(Data), Client(NewQtDavClient()), Cutting(*Client),
          Sync(Store, Events, Cutting, SyncStatePath(Data), collection)
    {
        EXPECT_TRUE(CreateDataFolder(Data));
        Store.Load(TIniFile(ConfigIniPath(Data)));
        Events.Load();
        // The account goes to the real client directly. Cutting would only hand it on.
        Client->SetAccount(collection, kUser, password);
    }

    // Starts a sync and runs the Qt event loop until the sync reports or Patience has passed,
    // because the network answers are delivered through that loop. When no report comes, the test
    // is marked as failed and a default report is returned, so the caller can go on to its own
    // checks.
    TSyncReport Run()
    {
        std::optional<TSyncReport> report;
        Sync.Run(kToday, 1'800'000'000, [&](const TSyncReport &r) { report = r; });
        QElapsedTimer t;
        t.start();
        while (!report && t.elapsed() < std::chrono::milliseconds(Patience).count())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        EXPECT_TRUE(report) << "the sync never ended";
        return report.value_or(TSyncReport{});
    }

    // Saves one day as the user would, with CRLF after each line. An empty text with no mark and
    // no colour is how the tests delete a day.
    void Day(int y, int m, int d, std::string_view text, int mark = 0, int colour = -1)
    {
        Store.SaveDayEntry(EncodeDate(y, m, d), text, mark, colour);
    }

    // What the files on disk hold, read afresh: the truth of this machine.
    std::map<std::string, TSyncEntry> OnDisk() const
    {
        // A new store is loaded instead of asking Store, so the comparison covers what the sync
        // really saved and not just what it holds in memory.
        TScheduleStore fresh(Data);
        fresh.Load(TIniFile(ConfigIniPath(Data)));
        return LocalSyncEntries(fresh);
    }

    // The order of these members matters, since each is built from the ones above it: Data from
    // Dir, the stores from Data, Cutting from Client, Sync from all of them. Destruction runs the
    // other way, so Sync goes first and the folder last.
    test::TTempFolder Dir;
    std::string Data = DataFolderOf(Dir.Path());
    TScheduleStore Store;
    TEventStore Events;
    std::unique_ptr<IDavClient> Client;
    TCuttingClient Cutting;
    TCalDavSync Sync;
    // How long Run waits for the report, in real time. The scale test raises it to an hour.
    std::chrono::milliseconds Patience{60000};
};

// The expected form of an entry. The last field, the holiday, is left unset, which differs from a
// holiday that was explicitly set to no.
TSyncEntry Entry(TLineList lines, int mark = 0, int colour = -1)
{
    return {std::move(lines), mark, colour, std::nullopt};
}

// GoogleTest builds a new fixture for each test, so each one gets its own server, folder and empty
// collection. Skipping in SetUp also skips the test's body, so the tests need not check for the
// server themselves.
class CalDavSyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::RadicaleInstalled())
            GTEST_SKIP() << "radicale is not installed";
        ASSERT_TRUE(Server.Start()) << "radicale did not start";
    }

    test::TTempFolder ServerDir;
    TRadicale Server{ServerDir.Path()};
};

TEST_F(CalDavSyncTest, TwoMachinesConvergeAfterEditsAndDeletionsOnBoth)
{
    TMachine a(Server.Collection()), b(Server.Collection());
    a.Day(2026, 12, 24, "イブ\r\n\tタブと空行\r\n\r\n[18:00] 食事\r\n", 2, 0x00ff00);
    a.Day(2026, 12, 25, "休み\r\n");
    a.Day(2027, 1, 5, "消す予定\r\n");
    a.Store.SaveYearlyEntry(2, 29, "閏日\r\n", 1, -1);
    b.Day(2026, 12, 31, "大晦日\r\n", 5);

    // Three runs are needed for both sides to agree. The first sends a's four entries up, the
    // second brings them to b and sends b's one up, and the third brings that one back to a.
    ASSERT_TRUE(a.Run().Ok);
    TSyncReport r = b.Run();
    ASSERT_TRUE(r.Ok) << r.ErrorText;
    // Three days and one yearly entry came from a.
    EXPECT_EQ(r.Downloaded, 4);
    EXPECT_EQ(r.Uploaded, 1);
    ASSERT_TRUE(a.Run().Ok);
    EXPECT_EQ(a.OnDisk(), b.OnDisk());
    // The tab and the empty line in the middle must survive the trip, while the final CRLF must
    // not turn into an additional empty line.
    EXPECT_EQ(b.OnDisk().at("day-20261224"), Entry({"イブ", "\tタブと空行", "", "[18:00] 食事"}, 2, 0x00ff00));
    EXPECT_EQ(b.OnDisk().at("yearly-0229"), Entry({"閏日"}, 1));

    // Edits of different days on both sides, a deletion on each.
    a.Day(2026, 12, 25, "休み\r\n買い物\r\n");
    // Saving an empty text removes the day, and the sync has to pass that on as a deletion rather
    // than as an empty entry.
    a.Day(2027, 1, 5, "");
    b.Day(2026, 12, 24, "イブ\r\n", 2, 0x00ff00);
    b.Store.SaveYearlyEntry(2, 29, "", 0, -1);
    // Again a, b, a: b takes a's edit and deletion and sends its own, which a can only see on its
    // next run.
    ASSERT_TRUE(a.Run().Ok);
    ASSERT_TRUE(b.Run().Ok);
    ASSERT_TRUE(a.Run().Ok);
    // The two deleted entries must be missing altogether. A leftover entry without lines would
    // make the maps differ.
    const auto want = std::map<std::string, TSyncEntry>{
        {"day-20261224", Entry({"イブ"}, 2, 0x00ff00)},
        {"day-20261225", Entry({"休み", "買い物"})},
        {"day-20261231", Entry({"大晦日"}, 5)},
    };
    EXPECT_EQ(a.OnDisk(), want);
    EXPECT_EQ(b.OnDisk(), want);

    // A third sync on either side changes nothing.
    r = b.Run();
    EXPECT_TRUE(r.Ok);
    EXPECT_EQ(r.Uploaded + r.Downloaded + r.DeletedOnServer + r.Conflicts, 0);

    // What another calendar program puts in the collection stays its event.
    TDavRequest put{"PUT", "from-phone.ics", {{"Content-Type", "text/calendar"}}, ""};
    put.Body = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//EN\r\nBEGIN:VEVENT\r\nUID:p1@phone\r\n"
               "DTSTAMP:20261201T000000Z\r\nDTSTART;VALUE=DATE:20261225\r\nSUMMARY:ケーキ\r\nEND:VEVENT\r\n"
               "END:VCALENDAR\r\n";
    std::optional<int> status;
    // Sent past the sync and its recording client, so machine a learns of this event from the
    // server's listing, just as it would with one written by a phone.
    a.Client->Send(put, [&](const TDavAnswer &answer) { status = answer.Status; });
    while (!status)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    ASSERT_EQ(*status, 201);
    ASSERT_TRUE(b.Run().Ok);
    ASSERT_TRUE(a.Run().Ok);
    EXPECT_EQ(a.OnDisk().at("day-20261225"), Entry({"休み", "買い物"}));
    EXPECT_EQ(a.OnDisk(), b.OnDisk());
    // The event is on 25 December, a day that has its own text. Both machines must hold it in the
    // event store and leave the day's two lines alone, as checked above.
    for (const TMachine *m : {&a, &b}) {
        ASSERT_EQ(m->Events.All().size(), 1u);
        const TStoredEvent &event = m->Events.All().begin()->second;
        EXPECT_EQ(event.Uid, "p1@phone");
        EXPECT_NE(event.Ics.find("SUMMARY:ケーキ\r\n"), std::string::npos) << event.Ics;
    }
}

TEST_F(CalDavSyncTest, ConflictKeepsBothTextsMarkedOnBothMachines)
{
    TMachine a(Server.Collection()), b(Server.Collection());
    a.Day(2026, 12, 20, "会議\r\n");
    ASSERT_TRUE(a.Run().Ok);
    ASSERT_TRUE(b.Run().Ok);

    // Both machines change the day they last agreed on. The one that syncs second, b, meets the
    // conflict and has to resolve it, and a then simply receives the result.
    a.Day(2026, 12, 20, "会議\r\n[10:00] 会議室A\r\n");
    b.Day(2026, 12, 20, "会議は中止\r\n", 4);
    ASSERT_TRUE(a.Run().Ok);
    const TSyncReport r = b.Run();
    ASSERT_TRUE(r.Ok) << r.ErrorText;
    EXPECT_EQ(r.Conflicts, 1);
    ASSERT_TRUE(a.Run().Ok);

    // The resolving machine's text comes first and its mark 4 is kept. Each line of the other side
    // that it lacks follows with the conflict prefix, so neither text is lost.
    const TSyncEntry merged = Entry({"会議は中止", "【競合】会議", "【競合】[10:00] 会議室A"}, 4);
    EXPECT_EQ(b.OnDisk().at("day-20261220"), merged);
    EXPECT_EQ(a.OnDisk().at("day-20261220"), merged);

    // An edit on one side against a deletion on the other keeps the edit.
    a.Day(2026, 12, 20, "");
    b.Day(2026, 12, 20, "会議は来週\r\n");
    // First a removes the day from the server. Then b, whose text has changed since the last sync,
    // does not follow the deletion but sends its text up again, and a gets the day back.
    ASSERT_TRUE(a.Run().Ok);
    ASSERT_TRUE(b.Run().Ok);
    ASSERT_TRUE(a.Run().Ok);
    EXPECT_EQ(a.OnDisk().at("day-20261220"), Entry({"会議は来週"}));
    EXPECT_EQ(a.OnDisk(), b.OnDisk());
}

TEST_F(CalDavSyncTest, ServerGoingAwayMidSyncLosesNothingAndIsToldOnce)
{
    TMachine a(Server.Collection()), b(Server.Collection());
    for (int d = 1; d <= 6; ++d)
        a.Day(2027, 3, d, "予定" + std::to_string(d) + "\r\n");
    // The listing and three uploads get through; then the server is gone.
    a.Cutting.CutBefore = 5;
    // The kill happens inside Send, just before the fifth request is passed on, so that request
    // finds no server.
    a.Cutting.Cut = [&] { Server.Kill(); };
    // The schedule is fed the reports by hand here. Finished answers whether this result should be
    // shown to the user.
    TSyncSchedule schedule;
    TSyncReport r = a.Run();
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Uploaded, 3);
    EXPECT_TRUE(schedule.Finished(r)) << "the first failure is told";
    // CutBefore is used up by now, so nothing is cut in this run. It fails because the server is
    // still down.
    r = a.Run();
    EXPECT_FALSE(r.Ok);
    EXPECT_FALSE(schedule.Finished(r)) << "a retry that fails again is not told again";

    ASSERT_TRUE(Server.Start());
    r = a.Run();
    ASSERT_TRUE(r.Ok) << r.ErrorText;
    // Six days less the three that got through before the cut. The failed run must have recorded
    // its finished uploads, or all six would go up again.
    EXPECT_EQ(r.Uploaded, 3);
    // A success after failures is not announced either.
    EXPECT_FALSE(schedule.Finished(r));
    ASSERT_TRUE(b.Run().Ok);
    EXPECT_EQ(b.OnDisk().size(), 6u);
    EXPECT_EQ(a.OnDisk(), b.OnDisk());
}

// Asks for what changed, not for everything: a second machine's first sync
// fetches in batches, and a sync with nothing changed asks one question.
TEST_F(CalDavSyncTest, SyncTokenAndMultigetKeepTheRequestsFew)
{
    TMachine a(Server.Collection()), b(Server.Collection());
    // Thirty days, of which every third (d = 0, 3, … 27) has a timed line. That gives thirty day
    // resources and ten more for the times.
    for (int d = 0; d < 30; ++d)
        a.Day(2027, 4, 1 + d, "予定" + std::to_string(d) + (d % 3 == 0 ? "\r\n[09:00] 朝会\r\n" : "\r\n"));
    ASSERT_TRUE(a.Run().Ok);
    // Thirty days in batches of 8 make four multigets (8, 8, 8, 6), which is the list expected
    // below. Fetching the ten timed resources as well would take five, so this also shows that
    // they are listed but not fetched.
    b.Sync.BatchSize = 8;
    TSyncReport r = b.Run();
    ASSERT_TRUE(r.Ok) << r.ErrorText;
    EXPECT_EQ(r.Downloaded, 30);
    EXPECT_EQ(b.OnDisk(), a.OnDisk());
    EXPECT_EQ(b.Cutting.Sent, (std::vector<std::string>{"REPORT sync-collection", "REPORT multiget", "REPORT multiget",
                                                        "REPORT multiget", "REPORT multiget"}));

    b.Cutting.Sent.clear();
    r = b.Run();
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Uploaded + r.Downloaded, 0);
    // The answer to the sync token is enough to know that nothing needs fetching.
    EXPECT_EQ(b.Cutting.Sent, std::vector<std::string>{"REPORT sync-collection"});

    a.Day(2027, 4, 2, "変更\r\n");
    ASSERT_TRUE(a.Run().Ok);
    b.Cutting.Sent.clear();
    r = b.Run();
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Downloaded, 1);
    // One changed day costs one question and one batch, however large the collection is.
    EXPECT_EQ(b.Cutting.Sent, (std::vector<std::string>{"REPORT sync-collection", "REPORT multiget"}));
    // One event per resource: the day's, and one for each time.
    EXPECT_EQ(std::filesystem::exists(Server.CalendarFolder() + "/day-20270401-at-0.ics"), true);
    // The second of April never had a time in its text, so it has no timed resource next to it.
    EXPECT_EQ(std::filesystem::exists(Server.CalendarFolder() + "/day-20270402-at-0.ics"), false);
}

// A listing that names a member on another server, and a server that keeps
// refusing one entry: the rest syncs, and each is told once.
TEST_F(CalDavSyncTest, ForeignHostAndRefusedUploadAreToldOnce)
{
    TMachine a(Server.Collection());
    a.Day(2027, 5, 1, "一\r\n");
    a.Day(2027, 5, 2, "二\r\n");
    // Adds one more member to each 207 answer, just before the closing multistatus tag. The
    // namespace prefix is read from that tag, so "</D:multistatus>" gives "D:" and an unprefixed
    // tag gives an empty string, and the added element fits the server's own XML.
    a.Cutting.AlterAnswer = [](TDavAnswer &answer) {
        const auto open = answer.Body.rfind("</");
        const auto end = answer.Body.find("multistatus>", open);
        if (answer.Status != 207 || open == std::string::npos || end == std::string::npos)
            return;
        const std::string prefix = answer.Body.substr(open + 2, end - open - 2);
        answer.Body.insert(open, "<" + prefix + "response><" + prefix +
                                     "href>http://elsewhere.example/alice/cal/far-away.ics</" + prefix + "href><" +
                                     prefix + "propstat><" + prefix + "prop><" + prefix + "getetag>\"1\"</" + prefix +
                                     "getetag></" + prefix + "prop></" + prefix + "propstat></" + prefix + "response>");
    };
    TSyncReport r = a.Run();
    ASSERT_TRUE(r.Ok) << r.ErrorText;
    // The member on the other host must not stop the two uploads.
    EXPECT_EQ(r.Uploaded, 2);
    ASSERT_EQ(r.Notices.size(), 1u);
    EXPECT_NE(r.Notices[0].find("elsewhere.example"), std::string::npos);
    // The listing still names the other host, but the sync remembers what it has already told.
    r = a.Run();
    EXPECT_TRUE(r.Notices.empty());

    // Every upload of the day goes with an ETag the server never gave.
    a.Cutting.AlterAnswer = nullptr;
    // Whichever condition the upload carries, for a new resource or for a known one, it becomes an
    // If-Match that cannot hold. The server therefore refuses this one day each time, while the
    // other day's requests stay as they are.
    a.Cutting.Alter = [](TDavRequest &request) {
        for (auto &[name, value] : request.Headers)
            if (request.Method == "PUT" && request.Href.find("day-20270501") != std::string::npos &&
                (name == "If-Match" || name == "If-None-Match")) {
                name = "If-Match";
                value = "\"stale\"";
            }
    };
    std::vector<std::string> notices;
    // One round more than it takes for the refusals to be told, so that a second notice would show
    // up.
    for (int i = 0; i < TCalDavSync::kRefusalsTold + 1; ++i) {
        // New text in each round, so that both days have something to send each time.
        a.Day(2027, 5, 1, "一\r\n" + std::to_string(i) + "\r\n");
        a.Day(2027, 5, 2, "二\r\n" + std::to_string(i) + "\r\n");
        r = a.Run();
        ASSERT_TRUE(r.Ok) << r.ErrorText;
        // A refused entry is put off and the sync as a whole still counts as a success.
        EXPECT_EQ(r.Deferred, 1);
        EXPECT_EQ(r.Uploaded, 1) << "the other day goes up";
        notices.insert(notices.end(), r.Notices.begin(), r.Notices.end());
    }
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("day-20270501"), std::string::npos);
}

// A server that answers a byte at a time never goes silent; the request's
// deadline ends the sync, which says so.
TEST_F(CalDavSyncTest, TricklingServerFailsWithinTheDeadline)
{
    QTcpServer trickle;
    ASSERT_TRUE(trickle.listen(QHostAddress::LocalHost));
    std::vector<QTcpSocket *> sockets;
    QTimer drip;
    QObject::connect(&trickle, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *s = trickle.nextPendingConnection()) {
            // The header promises 100000 bytes and one byte follows every 200 ms, so the body
            // would take over five hours. The connection never falls silent, so a limit on idle
            // time alone would not end it.
            s->write("HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml\r\nContent-Length: 100000\r\n\r\n");
            sockets.push_back(s);
        }
    });
    QObject::connect(&drip, &QTimer::timeout, [&] {
        for (QTcpSocket *s : sockets)
            s->write("<");
    });
    drip.start(200);
    TMachine a("http://127.0.0.1:" + std::to_string(trickle.serverPort()) + "/alice/cal/");
    // Both limits are shortened, so the test does not depend on which of them applies to the first
    // request.
    a.Sync.RequestDeadline = a.Sync.ListingDeadline = std::chrono::milliseconds(1500);
    a.Day(2027, 3, 1, "予定\r\n");
    QElapsedTimer t;
    t.start();
    const TSyncReport r = a.Run();
    EXPECT_FALSE(r.Ok);
    // Well above the deadline of 1.5 s, to allow for a slow machine, and well below the 60 s of
    // Patience, so it is the sync that gave up and not Run.
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_NE(r.ErrorText.find("時間内"), std::string::npos) << r.ErrorText;
    // The timer is stopped before the sockets are closed, so that no more bytes are written to
    // them. The sockets belong to the server object and are deleted with it.
    drip.stop();
    for (QTcpSocket *s : sockets)
        s->abort();
}

// A named host over plain http gets no password, and the person is told
// why rather than "HTTP 401".
TEST_F(CalDavSyncTest, PlainHttpToANamedHostSaysWhy)
{
    const QString host = QHostInfo::localHostName();
    const QHostInfo info = QHostInfo::fromName(host);
    if (info.addresses().isEmpty() || !info.addresses().front().isLoopback())
        GTEST_SKIP() << "this machine's name does not lead to loopback";
    std::string collection = Server.Collection();
    collection.replace(collection.find("127.0.0.1"), 9, host.toStdString());
    TMachine a(collection);
    a.Day(2027, 3, 1, "予定\r\n");
    const TSyncReport r = a.Run();
    EXPECT_FALSE(r.Ok);
    // This sentence is the program's own. The status code, which would suggest a mistyped
    // password, must not appear beside it.
    EXPECT_NE(r.ErrorText.find("暗号化されていない接続(http)ではパスワードを送りません"), std::string::npos)
        << r.ErrorText;
    EXPECT_EQ(r.ErrorText.find("401"), std::string::npos);
}

// The first sync of a second machine against a collection of N entries, and
// the sync after it with nothing changed; run with VELTRA_SYNC_SCALE=N (the
// figures go to the output), skipped otherwise.
TEST_F(CalDavSyncTest, FirstSyncAtScale)
{
    const char *asked = std::getenv("VELTRA_SYNC_SCALE");
    if (!asked)
        GTEST_SKIP() << "VELTRA_SYNC_SCALE is not set";
    // One entry per day from 1 January 2000 on, so the count is also the number of days covered.
    const int count = std::atoi(asked);
    for (int i = 0; i < count; ++i) {
        const TDateTime day = EncodeDate(2000, 1, 1) + i;
        // The entries are written straight into the server's folder in the form the sync itself
        // uploads, which avoids N uploads. The marks run through 0 to 5. The temporary stream is
        // closed at the end of the statement, so each file is complete before the next one.
        std::ofstream(Server.CalendarFolder() + "/" + SyncKeyName({false, day}) + ".ics", std::ios::binary)
            << EntryIcs(false, day, {"予定 " + std::to_string(i)}, i % 6, -1, 0);
    }
    // The server reads what was put in its folder behind its back once,
    // before any sync is timed.
    {
        auto warm = NewQtDavClient();
        warm->SetAccount(Server.Collection(), kUser, kPassword);
        std::optional<int> status;
        // An empty href means the collection itself, and Depth 1 includes its members. The request
        // gets a deadline of an hour, because reading a large folder for the first time can take
        // long.
        warm->Send({"PROPFIND", "", {{"Depth", "1"}}, "", std::chrono::hours(1)},
                   [&](const TDavAnswer &a) { status = a.Status; });
        while (!status)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        ASSERT_EQ(*status, 207);
    }
    TMachine b(Server.Collection());
    b.Patience = std::chrono::hours(1);
    QElapsedTimer t;
    t.start();
    TSyncReport r = b.Run();
    // restart returns the time so far and begins again at zero, so the second figure leaves the
    // first sync out.
    const qint64 first = t.restart();
    ASSERT_TRUE(r.Ok) << r.ErrorText;
    EXPECT_EQ(r.Downloaded, count);
    r = b.Run();
    const qint64 again = t.elapsed();
    EXPECT_EQ(r.Uploaded + r.Downloaded, 0);
    std::printf("first sync of %d entries: %.1f s; with nothing changed: %.2f s\n", count,
                static_cast<double>(first) / 1000.0, static_cast<double>(again) / 1000.0);
}

TEST_F(CalDavSyncTest, WrongPasswordFailsWithoutShowingIt)
{
    TMachine a(Server.Collection(), "wrong-password");
    a.Day(2027, 3, 1, "予定\r\n");
    const TSyncReport r = a.Run();
    EXPECT_FALSE(r.Ok);
    // The status is shown so that the user can tell what went wrong, but the password that was
    // tried must not be part of the text.
    EXPECT_NE(r.ErrorText.find("401"), std::string::npos) << r.ErrorText;
    EXPECT_EQ(r.ErrorText.find("wrong-password"), std::string::npos);
    // A failed sync leaves the local day as it was.
    EXPECT_EQ(a.OnDisk().size(), 1u);
}

} // namespace

// GoogleTest finds this by the argument's namespace, so it stands in veltra itself and not in the
// unnamed namespace above. It makes failed comparisons of entries readable.
void PrintTo(const TSyncEntry &e, std::ostream *os)
{
    *os << "{mark " << e.Mark << ", colour " << e.Colour << ",";
    for (const auto &line : e.Lines)
        *os << " \"" << line << "\"";
    *os << "}";
}

} // namespace veltra

int main(int argc, char **argv)
{
    // Must exist before any test runs, since the network client and the event loop in Run depend
    // on it.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // The result is kept instead of returned at once, so that the network threads can end while
    // the application object still exists.
    const int failed = RUN_ALL_TESTS();
    veltra::test::WaitForNetworkThreadsToEnd();
    return failed;
}
