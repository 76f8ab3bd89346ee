// The CalDAV sync against a real calendar server on loopback: two data
// folders stand for two machines sharing one collection.
#include "schedules/caldav_sync.h"

#include "platform/atomic_file.h"
#include "platform/dav_origin.h"
#include "platform/media_module_parts.h"
#include "schedules/schedule_store.h"
#include "settings/data_folder.h"
#include "settings/ini_file.h"
#include "tests/support/network_threads.h"
#include "tests/support/radicale.h"
#include "tests/support/temp_folder.h"

#include <QCoreApplication>
#include <QElapsedTimer>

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
    explicit TCuttingClient(IDavClient &inner) : FInner(inner) {}
    void SetAccount(const std::string &c, const std::string &u, const std::string &p) override
    {
        FInner.SetAccount(c, u, p);
    }
    void Send(const TDavRequest &request, TDone done) override
    {
        if (CutBefore > 0 && --CutBefore == 0)
            Cut();
        FInner.Send(request, std::move(done));
    }
    void Abort() override { FInner.Abort(); }

    int CutBefore = 0;
    std::function<void()> Cut;

private:
    IDavClient &FInner;
};

const TDateTime kToday = EncodeDate(2026, 12, 17);

// One machine: its data folder, store and sync.
struct TMachine {
    explicit TMachine(const std::string &collection, const std::string &password = kPassword)
        : Store(Data), Client(NewQtDavClient()), Cutting(*Client), Sync(Store, Cutting, SyncStatePath(Data), collection)
    {
        EXPECT_TRUE(CreateDataFolder(Data));
        Store.Load(TIniFile(ConfigIniPath(Data)));
        Client->SetAccount(collection, kUser, password);
    }

    TSyncReport Run()
    {
        std::optional<TSyncReport> report;
        Sync.Run(kToday, 1'800'000'000, [&](const TSyncReport &r) { report = r; });
        QElapsedTimer t;
        t.start();
        while (!report && t.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        EXPECT_TRUE(report) << "the sync never ended";
        return report.value_or(TSyncReport{});
    }

    void Day(int y, int m, int d, std::string_view text, int mark = 0, int colour = -1)
    {
        Store.SaveDayEntry(EncodeDate(y, m, d), text, mark, colour);
    }

    // What the files on disk hold, read afresh: the truth of this machine.
    std::map<std::string, TSyncEntry> OnDisk() const
    {
        TScheduleStore fresh(Data);
        fresh.Load(TIniFile(ConfigIniPath(Data)));
        return LocalSyncEntries(fresh);
    }

    test::TTempFolder Dir;
    std::string Data = DataFolderOf(Dir.Path());
    TScheduleStore Store;
    std::unique_ptr<IDavClient> Client;
    TCuttingClient Cutting;
    TCalDavSync Sync;
};

TSyncEntry Entry(TLineList lines, int mark = 0, int colour = -1)
{
    return {std::move(lines), mark, colour};
}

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

    ASSERT_TRUE(a.Run().Ok);
    TSyncReport r = b.Run();
    ASSERT_TRUE(r.Ok) << r.ErrorText;
    EXPECT_EQ(r.Downloaded, 4);
    EXPECT_EQ(r.Uploaded, 1);
    ASSERT_TRUE(a.Run().Ok);
    EXPECT_EQ(a.OnDisk(), b.OnDisk());
    EXPECT_EQ(b.OnDisk().at("day-20261224"), Entry({"イブ", "\tタブと空行", "", "[18:00] 食事"}, 2, 0x00ff00));
    EXPECT_EQ(b.OnDisk().at("yearly-0229"), Entry({"閏日"}, 1));

    // Edits of different days on both sides, a deletion on each.
    a.Day(2026, 12, 25, "休み\r\n買い物\r\n");
    a.Day(2027, 1, 5, "");
    b.Day(2026, 12, 24, "イブ\r\n", 2, 0x00ff00);
    b.Store.SaveYearlyEntry(2, 29, "", 0, -1);
    ASSERT_TRUE(a.Run().Ok);
    ASSERT_TRUE(b.Run().Ok);
    ASSERT_TRUE(a.Run().Ok);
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

    // What another calendar program puts in the collection is merged in.
    TDavRequest put{"PUT", "from-phone.ics", {{"Content-Type", "text/calendar"}}, ""};
    put.Body = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//EN\r\nBEGIN:VEVENT\r\nUID:p1@phone\r\n"
               "DTSTAMP:20261201T000000Z\r\nDTSTART;VALUE=DATE:20261225\r\nSUMMARY:ケーキ\r\nEND:VEVENT\r\n"
               "END:VCALENDAR\r\n";
    std::optional<int> status;
    a.Client->Send(put, [&](const TDavAnswer &answer) { status = answer.Status; });
    while (!status)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    ASSERT_EQ(*status, 201);
    ASSERT_TRUE(b.Run().Ok);
    ASSERT_TRUE(a.Run().Ok);
    EXPECT_EQ(a.OnDisk().at("day-20261225"), Entry({"休み", "買い物", "ケーキ"}));
    EXPECT_EQ(a.OnDisk(), b.OnDisk());
}

TEST_F(CalDavSyncTest, ConflictKeepsBothTextsMarkedOnBothMachines)
{
    TMachine a(Server.Collection()), b(Server.Collection());
    a.Day(2026, 12, 20, "会議\r\n");
    ASSERT_TRUE(a.Run().Ok);
    ASSERT_TRUE(b.Run().Ok);

    a.Day(2026, 12, 20, "会議\r\n[10:00] 会議室A\r\n");
    b.Day(2026, 12, 20, "会議は中止\r\n", 4);
    ASSERT_TRUE(a.Run().Ok);
    const TSyncReport r = b.Run();
    ASSERT_TRUE(r.Ok) << r.ErrorText;
    EXPECT_EQ(r.Conflicts, 1);
    ASSERT_TRUE(a.Run().Ok);

    const TSyncEntry merged = Entry({"会議は中止", "【競合】会議", "【競合】[10:00] 会議室A"}, 4);
    EXPECT_EQ(b.OnDisk().at("day-20261220"), merged);
    EXPECT_EQ(a.OnDisk().at("day-20261220"), merged);

    // An edit on one side against a deletion on the other keeps the edit.
    a.Day(2026, 12, 20, "");
    b.Day(2026, 12, 20, "会議は来週\r\n");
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
    a.Cutting.Cut = [&] { Server.Kill(); };
    TSyncSchedule schedule;
    TSyncReport r = a.Run();
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Uploaded, 3);
    EXPECT_TRUE(schedule.Finished(r)) << "the first failure is told";
    r = a.Run();
    EXPECT_FALSE(r.Ok);
    EXPECT_FALSE(schedule.Finished(r)) << "a retry that fails again is not told again";

    ASSERT_TRUE(Server.Start());
    r = a.Run();
    ASSERT_TRUE(r.Ok) << r.ErrorText;
    EXPECT_EQ(r.Uploaded, 3);
    EXPECT_FALSE(schedule.Finished(r));
    ASSERT_TRUE(b.Run().Ok);
    EXPECT_EQ(b.OnDisk().size(), 6u);
    EXPECT_EQ(a.OnDisk(), b.OnDisk());
}

TEST_F(CalDavSyncTest, WrongPasswordFailsWithoutShowingIt)
{
    TMachine a(Server.Collection(), "wrong-password");
    a.Day(2027, 3, 1, "予定\r\n");
    const TSyncReport r = a.Run();
    EXPECT_FALSE(r.Ok);
    EXPECT_NE(r.ErrorText.find("401"), std::string::npos) << r.ErrorText;
    EXPECT_EQ(r.ErrorText.find("wrong-password"), std::string::npos);
    EXPECT_EQ(a.OnDisk().size(), 1u);
}

TEST(CalDavSyncRules, ConflictMergeStateFileAndListing)
{
    // Lines the other side has are added once per missing copy, marked.
    EXPECT_EQ(MergeConflict(Entry({"a", "b"}, 0, 7), Entry({"b", "c", "c"}, 3, 9)),
              Entry({"a", "b", "【競合】c", "【競合】c"}, 3, 7));
    // Met again with the same other side: nothing more is added.
    const TSyncEntry once = MergeConflict(Entry({"a"}), Entry({"b"}));
    EXPECT_EQ(MergeConflict(once, Entry({"b"})), once);

    test::TTempFolder dir;
    TSyncState state{"https://example.org/cal/", {}, {{"/cal/x\ty.ics", "\"e\\1\""}}};
    state.Entries["day-20240229"] = {"\"a\"", Entry({"", "tab\there", "back\\slash", ""}, 2, 0)};
    state.Entries["yearly-0101"] = {"", Entry({})};
    SaveSyncState(dir / "s.txt", state);
    const TSyncState back = LoadSyncState(dir / "s.txt");
    EXPECT_EQ(back.Collection, state.Collection);
    EXPECT_EQ(back.Foreign, state.Foreign);
    ASSERT_EQ(back.Entries.size(), 2u);
    EXPECT_EQ(back.Entries.at("day-20240229").Synced, state.Entries["day-20240229"].Synced);
    EXPECT_EQ(back.Entries.at("day-20240229").ETag, "\"a\"");
    EXPECT_TRUE(back.Entries.at("yearly-0101").Synced.Empty());

    // Any prefix for the DAV namespace; collections are told apart.
    const auto list = ParseMultistatus(R"(<?xml version="1.0"?>
<x:multistatus xmlns:x="DAV:"><x:response><x:href>/cal/</x:href><x:propstat><x:prop>
<x:resourcetype><x:collection/></x:resourcetype></x:prop></x:propstat></x:response>
<x:response><x:href>/cal/day-20240229.ics</x:href><x:propstat><x:prop><x:getetag>"1"</x:getetag>
</x:prop></x:propstat></x:response></x:multistatus>)");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_TRUE((*list)[0].Collection);
    EXPECT_EQ((*list)[1].Href, "/cal/day-20240229.ics");
    EXPECT_EQ((*list)[1].ETag, "\"1\"");
    EXPECT_FALSE(ParseMultistatus("<html>login</html>"));
    EXPECT_FALSE(ParseSyncKey("day-20230229"));
}

// A listing may name members anywhere; the account goes only to the
// collection's own server, and its password only where nobody on the way
// can read it.
TEST(DavOrigin, ThePasswordGoesOnlyToTheCollectionsServerUnreadable)
{
    const QUrl collection("https://cal.example.org/dav/me/cal/");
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
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    veltra::test::WaitForNetworkThreadsToEnd();
    return failed;
}
