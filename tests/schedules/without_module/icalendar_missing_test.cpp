// A program whose iCalendar module is missing (a broken install): export,
// import and sync must say so rather than write empty files, read every
// server entry as foreign or crash. This binary is built away from the
// module on purpose and does not link its code.
#include "platform/dav_client.h"
#include "schedules/caldav_sync.h"
#include "schedules/event_store.h"
#include "schedules/icalendar.h"
#include "schedules/schedule_store.h"
#include "tests/support/temp_folder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace veltra {
namespace {

class TRecordingDavClient final : public IDavClient {
public:
    void SetAccount(const std::string &, const std::string &, const std::string &) override {}
    void Send(const TDavRequest &, TDone) override { ++Sent; }
    void Abort() override {}
    int Sent = 0;
};

TEST(IcalendarWithoutModule, EveryUseFailsAndTheSyncTouchesNothing)
{
    EXPECT_FALSE(IcalendarAvailable());
    test::TTempFolder dir;
    TScheduleStore store(dir.Path());
    EXPECT_THROW(ExportIcs(store, 10, 0), TIcsError);
    EXPECT_THROW(EntryIcs(false, EncodeDate(2027, 1, 3), {"a"}, 0, -1, 0), TIcsError);
    EXPECT_THROW(ReadIcs("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n", 0, 1e6), TIcsError);

    TRecordingDavClient client;
    const std::string statePath = dir / "CalDavSync.txt";
    TEventStore events(dir.Path());
    TCalDavSync sync(store, events, client, statePath, "https://example.invalid/cal/");
    bool called = false;
    TSyncReport report;
    sync.Run(EncodeDate(2027, 1, 3), 0, [&](const TSyncReport &r) {
        called = true;
        report = r;
    });
    EXPECT_TRUE(called);
    EXPECT_FALSE(report.Ok);
    EXPECT_FALSE(report.ErrorText.empty());
    EXPECT_FALSE(sync.Running());
    EXPECT_EQ(client.Sent, 0);
    EXPECT_FALSE(std::filesystem::exists(statePath));
}

} // namespace
} // namespace veltra
