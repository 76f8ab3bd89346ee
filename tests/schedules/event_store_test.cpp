/*
 * Checks an event store against a real temporary folder: what is put in comes back whole, failed
 * writes change nothing, and damaged entries are reported instead of loaded. Tests write through
 * one store and mostly read back through a fresh one from Loaded, so that the files are checked
 * and not just memory, while Files shows what lies in the folder. The write fault hook is shared
 * by the whole process, so it has to be cleared after use. The last test needs no folder and
 * checks how occurrences are spread over days.
 */
#include "schedules/event_store.h"

#include "platform/atomic_file.h"
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace veltra {
namespace {

namespace fs = std::filesystem;

const std::string kIcs = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:a@b\r\nDTSTART:20270104T100000Z\r\n"
                         "SUMMARY:\xE4\xBC\x9A\xE8\xAD\xB0\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

// The key comes from the href while the UID stays the same, so two hrefs make two entries.
TStoredEvent Synced(std::string href, std::string etag)
{
    return {"dav:" + href, TEventOrigin::Synced, href, std::move(etag), "a@b", kIcs};
}

TStoredEvent Imported(const std::string &uid, std::string ics = kIcs)
{
    return {"ics:" + uid, TEventOrigin::Imported, "", "", uid, std::move(ics)};
}

class EventStoreTest : public ::testing::Test {
protected:
    // A test that stops early could leave the hook set, and the writes of later tests would then
    // fail.
    void TearDown() override { SetWriteFaultHookForTesting(nullptr); }

    TEventStore Loaded() const
    {
        TEventStore store(Dir.Path());
        store.Load();
        return store;
    }
    // Sorted, because a directory iterator gives names in no set order. The Events folder must
    // exist by now, or the iterator throws.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(Dir / "Events"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TTempFolder Dir;
};

// Whatever a server or a file puts in an href, an ETag or a UID comes back
// byte for byte, and so does the object's text with its CR LF.
TEST_F(EventStoreTest, KeepsEveryFieldAsWritten)
{
    // Each entry strains the file format in its own way: a space and quotes, percent signs that
    // look like escapes, a line break inside an ETag, a UID outside ASCII, and an object with no
    // text.
    const std::vector<TStoredEvent> events = {
        Synced("/cal/work/abc def.ics", "\"33-1\""),
        Synced("/cal/%41%0A", "W/\"line\r\nbreak%\""),
        Imported("\xE8\xAA\x95\xE7\x94\x9F\xE6\x97\xA5-1960@example.org"),
        Imported("empty-object", ""),
    };
    {
        TEventStore store(Dir.Path());
        store.Load();
        EXPECT_TRUE(store.All().empty()); // no folder yet: an empty store, not an error
        for (const TStoredEvent &event : events)
            store.Put(event);
    }
    const TEventStore store = Loaded();
    EXPECT_TRUE(store.Damaged.empty());
    ASSERT_EQ(store.All().size(), events.size());
    for (const TStoredEvent &event : events) {
        ASSERT_NE(store.Find(event.Key), nullptr) << event.Key;
        EXPECT_EQ(*store.Find(event.Key), event);
    }
    EXPECT_EQ(Files().size(), events.size());
}

TEST_F(EventStoreTest, ReplacesAndRemovesEntriesAndCountsGenerations)
{
    TEventStore store(Dir.Path());
    store.Load();
    // Later counts are taken relative to this, so the test does not depend on the number a loaded
    // store starts with.
    const auto start = store.Generation();
    store.Put(Synced("/cal/1.ics", "\"1\""));
    store.Put(Synced("/cal/1.ics", "\"2\""));
    store.Put(Imported("x"));
    // Replacing counts as a change too: three puts raise the generation by three but leave two
    // files.
    EXPECT_EQ(store.Generation(), start + 3);
    EXPECT_EQ(Files().size(), 2u);

    store.Remove("ics:x");
    store.Remove("ics:never-there"); // no change, no error
    EXPECT_EQ(store.Generation(), start + 4);
    EXPECT_EQ(Files().size(), 1u);

    const TEventStore again = Loaded();
    ASSERT_EQ(again.All().size(), 1u);
    EXPECT_EQ(again.Find("dav:/cal/1.ics")->ETag, "\"2\"");
}

TEST_F(EventStoreTest, PutsManyAtOnceOrNone)
{
    TEventStore store(Dir.Path());
    store.Put(Imported("kept", "old"));
    std::vector<TStoredEvent> many;
    for (int i = 0; i < 50; ++i)
        many.push_back(Imported("n" + std::to_string(i)));
    // Replaces the entry put before, so 50 new ones and this one make 51, not 52.
    many.push_back(Imported("kept", "new"));
    store.PutAll(many);
    EXPECT_EQ(store.All().size(), 51u);
    EXPECT_EQ(Files().size(), 51u); // no temporary file left behind
    const TEventStore again = Loaded();
    EXPECT_EQ(again.All().size(), 51u);
    EXPECT_EQ(again.Find("ics:kept")->Ics, "new");

    // One that cannot be written: none is, and nothing is left in the folder.
    const auto generation = store.Generation();
    // The default-made event cannot be written. The good one stands before it in the batch, so its
    // absence afterwards shows that the batch is not stored up to the point of failure.
    EXPECT_THROW(store.PutAll({Imported("late", "x"), TStoredEvent{}}), TFileError);
    EXPECT_EQ(store.Find("ics:late"), nullptr);
    EXPECT_EQ(store.Generation(), generation);
    EXPECT_EQ(Files().size(), 51u);
}

// The calendar and the terminal tool each hold a store of the same folder;
// both writing one event must leave one entry, not two.
TEST_F(EventStoreTest, TwoWritersOfOneEventShareItsEntry)
{
    // Both load while the folder is empty, so the second store has not seen the first one's entry
    // when it writes. One entry can result only if the file follows from the key alone.
    TEventStore first(Dir.Path()), second(Dir.Path());
    first.Load();
    second.Load();
    first.Put(Imported("u1", "first"));
    second.Put(Imported("u1", "second"));
    second.Put(Imported("u2"));
    const TEventStore store = Loaded();
    ASSERT_EQ(store.All().size(), 2u);
    EXPECT_EQ(store.Find("ics:u1")->Ics, "second");
}

TEST_F(EventStoreTest, LeavesDamagedEntriesOutAndNamesThem)
{
    {
        TEventStore store(Dir.Path());
        store.Put(Imported("good"));
        store.Put(Imported("copied"));
    }
    const std::string folder = Dir / "Events";
    std::string copied;
    // Finds the entry by its header line, so the test does not rely on how the store names its
    // files.
    for (const std::string &name : Files()) {
        if (test::ReadBytes(folder + "/" + name).find("Key:ics:copied") != std::string::npos)
            copied = name;
    }
    ASSERT_FALSE(copied.empty());
    // In order: no header, no key, an unknown origin, an escape with one digit instead of two, a
    // header without the empty line that ends it, and a key already present.
    const std::vector<std::pair<std::string, std::string>> damaged = {
        {"garbage.event", "BEGIN:VCALENDAR\r\n"},
        {"no-key.event", "VeltraEvent 1\nOrigin:Imported\n\nBEGIN:VCALENDAR\r\n"},
        {"bad-origin.event", "VeltraEvent 1\nKey:ics:z\nOrigin:Elsewhere\n\n"},
        {"bad-escape.event", "VeltraEvent 1\nKey:ics:%4\nOrigin:Imported\n\n"},
        {"cut-header.event", "VeltraEvent 1\nKey:ics:y\nOrigin:Imported\n"},
        {"zz-copy.event", test::ReadBytes(folder + "/" + copied)}, // a second entry of one key
    };
    for (const auto &[name, text] : damaged)
        test::WriteBytes(folder + "/" + name, text);
    // Without the .event ending this is not an entry, so it is neither loaded nor named. The
    // folder made next has that ending and is named.
    test::WriteBytes(folder + "/notes.txt", "a person's own file");
    fs::create_directory(folder + "/sub.event");

    const TEventStore store = Loaded();
    EXPECT_EQ(store.All().size(), 2u);
    EXPECT_NE(store.Find("ics:good"), nullptr);
    EXPECT_NE(store.Find("ics:copied"), nullptr);
    // Of the two entries of one key, whichever was read second is named.
    const std::vector<std::string> &named = store.Damaged;
    // Six files, counting one of the two that share a key, and the folder sub.event make seven.
    EXPECT_EQ(named.size(), damaged.size() + 1);
    for (const char *name :
         {"garbage.event", "no-key.event", "bad-origin.event", "bad-escape.event", "cut-header.event", "sub.event"})
        EXPECT_NE(std::find(named.begin(), named.end(), name), named.end()) << name;
    EXPECT_TRUE(fs::exists(folder + "/garbage.event")); // left for the person, not deleted
}

TEST_F(EventStoreTest, AFailedWriteLeavesTheStoreAsItWas)
{
    TEventStore store(Dir.Path());
    store.Put(Imported("kept", "old"));
    const auto generation = store.Generation();
    // Fails just the rename step with a full disk and lets the other steps through, so the failure
    // comes at the last moment before the new text would replace the old.
    SetWriteFaultHookForTesting([](std::string_view step) { return step == "rename" ? ENOSPC : 0; });
    EXPECT_THROW(store.Put(Imported("kept", "new")), TFileError);
    EXPECT_THROW(store.Put(Imported("added")), TFileError);
    SetWriteFaultHookForTesting(nullptr);
    EXPECT_EQ(store.Find("ics:kept")->Ics, "old");
    EXPECT_EQ(store.Find("ics:added"), nullptr);
    EXPECT_EQ(store.Generation(), generation);
    EXPECT_EQ(Loaded().Find("ics:kept")->Ics, "old");
}

// The days an occurrence is shown on; the end is exclusive.
TEST(OccurrencesByDay, PutsEachOccurrenceOnTheDaysItTouches)
{
    const TDateTime d = EncodeDate(2027, 1, 10);
    // The days asked run from d - 1 to d + 3. From 22:00 to midnight touches d alone because the
    // end is exclusive, while an end at 01:00 adds d + 1. An occurrence with no length would touch
    // no day by that rule, yet is still shown on the day it starts.
    const struct {
        const char *Name;
        TDateTime Start, End;
        std::vector<TDateTime> Days;
    } cases[] = {
        {"all day", d, d + 1, {d}},
        {"three days", d, d + 3, {d, d + 1, d + 2}},
        {"ends at midnight", d + 22.0 / 24, d + 1, {d}},
        {"crosses midnight", d + 22.0 / 24, d + 1 + 1.0 / 24, {d, d + 1}},
        {"no length", d + 0.5, d + 0.5, {d}},
        {"clipped to the days asked", d - 5, d + 20, {d - 1, d, d + 1, d + 2, d + 3}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TExpansion x;
        x.Occurrences.push_back({"ics:a", "", c.Start, c.End, false, false, "a", "", "", std::nullopt});
        const auto days = OccurrencesByDay(x, d - 1, d + 3);
        std::vector<TDateTime> shown;
        for (const auto &[day, list] : days) {
            shown.push_back(day);
            EXPECT_EQ(list.size(), 1u);
        }
        EXPECT_EQ(shown, c.Days);
    }
}

} // namespace
} // namespace veltra
