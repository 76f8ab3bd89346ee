/*
 * Runs the expander on a live Qt event loop and checks the thread its answers arrive on and which
 * request is answered last. A test calls Request, then AnsweredWithin keeps the loop turning until
 * Last and LastAsked show that request answered or the time is up. The application object built in
 * main must exist before the tests run, since both the loop and the thread check use it.
 */
#include "schedules/event_expander.h"

#include "tests/support/local_zone.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

namespace veltra {
namespace {

// An all-day event on Monday 4 January 2027 with an endless weekly rule, so a later span holds it
// once for each Monday.
TStoredEvent Weekly(const std::string &uid, const std::string &summary)
{
    return {"ics:" + uid,
            TEventOrigin::Imported,
            "",
            "",
            uid,
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\nBEGIN:VEVENT\r\nUID:" + uid +
                "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART;VALUE=DATE:20270104\r\nRRULE:FREQ=WEEKLY\r\nSUMMARY:" +
                summary + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"};
}

// Waits on the event loop, as the interface does, for the answer to `asked`.
bool AnsweredWithin(TEventExpander &expander, const TExpansionAsked &asked, int ms)
{
    QElapsedTimer timer;
    timer.start();
    // Last is tested first, so an expander that has not answered yet does not count.
    while (!(expander.Last() && expander.LastAsked() == asked) && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return expander.Last() && expander.LastAsked() == asked;
}

TEST(EventExpander, AnswersOnTheCallersThreadAndTheNewestRequestLast)
{
    test::LocalZone japan("JST-9");
    TEventExpander expander;
    std::vector<TExpansionAsked> answered;
    QObject::connect(&expander, &TEventExpander::Expanded, [&](TExpansionAsked asked, auto expansion) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        EXPECT_NE(expansion, nullptr);
        answered.push_back(asked);
    });
    auto one = std::make_shared<const std::vector<TStoredEvent>>(std::vector{Weekly("a@t", "A")});
    auto two = std::make_shared<const std::vector<TStoredEvent>>(std::vector{Weekly("a@t", "A"), Weekly("b@t", "B")});
    const TExpansionAsked january{1, EncodeDate(2027, 1, 1), EncodeDate(2027, 1, 31)};
    const TExpansionAsked february{2, EncodeDate(2027, 2, 1), EncodeDate(2027, 2, 28)};
    // Asked twice before the loop runs: whatever was answered in between,
    // the newest request is answered last.
    expander.Request(one, january);
    expander.Request(two, february);
    ASSERT_TRUE(AnsweredWithin(expander, february, 30000));
    EXPECT_EQ(answered.back(), february);
    // January also has four Mondays, but the first request held one event and would give four, so
    // eight shows that the second list was used.
    EXPECT_EQ(expander.Last()->Occurrences.size(), 8u); // four Mondays each
    EXPECT_EQ(expander.Last()->Occurrences.front().Summary, "A");
}

} // namespace
} // namespace veltra

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
