// The CalDAV sync wired into the running program: the password handed over
// by the settings, the tick starting a sync after a save and every 15
// minutes, and what arrives shown in the store.
#include "app/caldav_setup.h"

#include "platform/secret_store.h"
#include "schedules/icalendar.h"
#include "schedules/schedule_store.h"
#include "settings/config_keys.h"
#include "tests/support/paint_recorder.h"
#include "tests/support/radicale.h"
#include "tests/support/test_program.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace veltra {
namespace {

// The memory store, counting the reads: every sync begins by reading the
// password, so a tick that starts none is seen at once, without waiting for
// what it would have brought.
class TCountingSecrets final : public ISecretStore {
public:
    explicit TCountingSecrets(int &reads) : FReads(reads) {}
    void Read(const std::string &key, TReadDone done) override
    {
        ++FReads;
        FStore->Read(key, std::move(done));
    }
    void Write(const std::string &key, const std::string &secret, TDone done) override
    {
        FStore->Write(key, secret, std::move(done));
    }
    void Remove(const std::string &key, TDone done) override { FStore->Remove(key, std::move(done)); }

private:
    int &FReads;
    std::unique_ptr<ISecretStore> FStore = CreateMemorySecretStore();
};

test::TProgramOptions SyncOptions()
{
    test::TProgramOptions options;
    options.ScheduleWindows = true;
    options.CalDav = true;
    return options;
}

// The account on the server, as the settings dialog hands it over.
void GiveAccount(test::TProgram &p, const test::TRadicale &server)
{
    p.EditSettings(kCalDavPart, [&server](TVeltraSettings &s) {
        s.CalDav = {server.Collection(), std::string(test::kRadicaleUser)};
    });
    emit p.Config->CalDavPasswordGiven(server.Collection(), test::kRadicaleUser, test::kRadicalePassword);
}

} // namespace

class CalDavWiringTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void syncsAfterASaveAndEveryQuarterHour();
    void aSyncRepaintsOnlyTheDaysItChanged();

private:
    // Another machine on the same calendar.
    std::unique_ptr<IDavClient> OtherMachine() const;

    std::unique_ptr<test::TTemporaryHome> Home;
    std::unique_ptr<QTemporaryDir> ServerDir;
    std::unique_ptr<test::TRadicale> Server;
};

void CalDavWiringTest::init()
{
    if (!test::RadicaleInstalled())
        QSKIP("radicale is not installed");
    Home = std::make_unique<test::TTemporaryHome>();
    ServerDir = std::make_unique<QTemporaryDir>();
    Server = std::make_unique<test::TRadicale>(ServerDir->path().toStdString());
    QVERIFY(Server->Start());
}

void CalDavWiringTest::cleanup()
{
    Server.reset();
    ServerDir.reset();
    Home.reset();
}

std::unique_ptr<IDavClient> CalDavWiringTest::OtherMachine() const
{
    auto other = CreateDavClient();
    other->SetAccount(Server->Collection(), test::kRadicaleUser, test::kRadicalePassword);
    return other;
}

void CalDavWiringTest::syncsAfterASaveAndEveryQuarterHour()
{
    test::TRadicale &server = *Server;

    test::TProgramOptions options = SyncOptions();
    int syncs = 0;
    options.CalDavSecrets = [&syncs] { return std::make_unique<TCountingSecrets>(syncs); };
    test::TProgram p(options);
    GiveAccount(p, server);

    TScheduleStore &store = *p.Main.ScheduleStore;
    store.SaveDayEntry(EncodeDate(2026, 12, 20), "忘年会\r\n", 0, -1);
    emit p.Windows->Windows.SchedulesSaved();
    p.Main.Timer1Timer();
    const QString uploaded = QString::fromStdString(server.CalendarFolder() + "/day-20261220.ics");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(uploaded), 20000);
    // A sync ends by storing its state: only then is the next one due.
    const QString state = QString::fromStdString(SyncStatePath(p.Main.DataFolda.toStdString()));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(state), 20000);
    QCOMPARE(syncs, 1);

    // Another machine adds a day; it comes with the sync a quarter of an
    // hour later, not at the next tick.
    auto other = OtherMachine();
    const TDateTime day = EncodeDate(2026, 12, 21);
    std::optional<int> status;
    other->Send({"PUT", "day-20261221.ics", {{"If-None-Match", "*"}}, EntryIcs(false, day, {"大掃除"}, 3, -1, 0)},
                [&](const TDavAnswer &a) { status = a.Status; });
    QTRY_VERIFY_WITH_TIMEOUT(status.has_value(), 20000);
    QCOMPARE(*status, 201);
    p.Clock.Tick += 1000;
    p.Main.Timer1Timer();
    QCOMPARE(syncs, 1);
    QVERIFY(!store.FindDayEntry(day));
    p.Clock.Tick += TSyncSchedule::kPeriodMs;
    p.Main.Timer1Timer();
    QCOMPARE(syncs, 2);
    QTRY_VERIFY_WITH_TIMEOUT(store.FindDayEntry(day).has_value(), 20000);
    const auto ref = *store.FindDayEntry(day);
    QCOMPARE(ref.Record->SL[ref.K], TLineList{"大掃除"});
    QCOMPARE(ref.Record->MarkNo[ref.K], 3);
    QVERIFY(QFile::exists(state));
}

// Two days another machine wrote come with the first sync: their two cells
// are painted again, not the month.
void CalDavWiringTest::aSyncRepaintsOnlyTheDaysItChanged()
{
    auto other = OtherMachine();
    int created = 0;
    for (const int day : {21, 22}) {
        const std::string name = "day-202612" + std::to_string(day) + ".ics";
        other->Send(
            {"PUT", name, {{"If-None-Match", "*"}}, EntryIcs(false, EncodeDate(2026, 12, day), {"大掃除"}, 0, -1, 0)},
            [&](const TDavAnswer &a) { created += a.Status == 201; });
    }
    QTRY_COMPARE_WITH_TIMEOUT(created, 2, 20000);

    test::TProgram p(SyncOptions());
    GiveAccount(p, *Server);
    auto *grid = p.Form(1)->Calendar;
    QVERIFY(QTest::qWaitForWindowExposed(p.Form(1)));
    test::TPaintRecorder painted(grid, p.Form(1));
    test::Settle();
    painted.Region = QRegion();

    p.Main.Timer1Timer();
    const TScheduleStore &store = *p.Main.ScheduleStore;
    QTRY_VERIFY_WITH_TIMEOUT(
        store.FindDayEntry(EncodeDate(2026, 12, 21)) && store.FindDayEntry(EncodeDate(2026, 12, 22)), 20000);
    test::Settle();
    QTRY_VERIFY(!painted.Region.isEmpty());
    // Where a line of text appeared the window's shape changed, and only the
    // changed part of it is painted again: inside the two cells, in both.
    const QRect day21 = test::CellOf(grid, 21), day22 = test::CellOf(grid, 22);
    QVERIFY(painted.Region.subtracted(QRegion(day21) | QRegion(day22)).isEmpty());
    QVERIFY(painted.Region.intersects(day21) && painted.Region.intersects(day22));
}

} // namespace veltra

QTEST_MAIN(veltra::CalDavWiringTest)
#include "caldav_wiring_test.moc"
