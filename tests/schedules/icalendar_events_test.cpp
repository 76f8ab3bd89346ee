// Other programs' events: taken apart, expanded for the days shown, bounded.
// The fixtures follow what khal, python3-caldav and a calendar service's
// export write: VALUE=DATE all-day events with an exclusive DTEND, TZID with
// the zone's VTIMEZONE, UTC times, lines folded at 75 octets.
#include "schedules/icalendar.h"

#include "schedules/schedule_store.h"
#include "settings/data_folder.h"
#include "tests/support/loaded_store.h"
#include "tests/support/local_zone.h"
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

namespace veltra {
namespace {

// RFC 5545 folding: lines longer than 75 octets go on after CR LF and a
// space, never inside a UTF-8 sequence.
std::string Fold(std::string_view text)
{
    std::string out;
    std::size_t lineStart = 0;
    while (lineStart < text.size()) {
        // On a last line without CR LF this is npos; the length below is then huge, substr cuts it
        // to what is left, and the line gets its CR LF all the same.
        const std::size_t end = text.find("\r\n", lineStart);
        std::string_view line = text.substr(lineStart, end - lineStart);
        std::size_t width = 75;
        while (line.size() > width) {
            std::size_t cut = width;
            // Bytes of the form 10xxxxxx continue a character. The cut moves back until the next
            // piece begins with a first byte: with a three-byte character starting at 74, a cut at
            // 75 becomes 74. The text must be valid UTF-8.
            while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
                --cut;
            out.append(line.substr(0, cut));
            out += "\r\n ";
            line.remove_prefix(cut);
            // The space that opens a continued line counts towards its 75 octets, which leaves 74
            // for text.
            width = 74;
        }
        out.append(line);
        out += "\r\n";
        if (end == std::string_view::npos)
            break;
        lineStart = end + 2;
    }
    return out;
}

// The body must consist of whole lines ending in CR LF. Folding is done here, once, so the
// fixtures can write each property as one long line.
std::string Calendar(const std::string &body)
{
    return Fold("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//Other calendar//EN\r\n" + body +
                "END:VCALENDAR\r\n");
}

// The lines given must end in CR LF themselves, since END:VEVENT follows directly. Calling this
// twice with one UID makes a series and its override.
std::string Event(const std::string &uid, const std::string &lines)
{
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20261201T000000Z\r\n" + lines + "END:VEVENT\r\n";
}

// Five hours behind UTC in January and four in July. The expected times below need both rules:
// 09:00 in New York is 23:00 in Tokyo in winter and 22:00 in summer.
const std::string kNewYork = "BEGIN:VTIMEZONE\r\nTZID:America/New_York\r\n"
                             "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:-0500\r\nTZOFFSETTO:-0400\r\nTZNAME:EDT\r\n"
                             "DTSTART:20070311T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r\nEND:DAYLIGHT\r\n"
                             "BEGIN:STANDARD\r\nTZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\nTZNAME:EST\r\n"
                             "DTSTART:20071104T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\nEND:STANDARD\r\n"
                             "END:VTIMEZONE\r\n";

// A long text in Japanese, as a phone writes a note.
std::string LongJapanese()
{
    // Forty times five characters of three bytes each is 600 octets, so a description made of this
    // is folded several times, with character boundaries that seldom fall on the limit.
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "\xE4\xBC\x9A\xE8\xAD\xB0\xE3\x81\xAE\xE8\xB3\x87\xE6\x96\x99"; // 会議の資料
    return text;
}

std::string Local(TDateTime t)
{
    int y, m, d;
    DecodeDate(t, y, m, d);
    // Rounded, not cut off: a time kept as a fraction of a day may come out just under the minute,
    // and 10:00 would then print as 09:59.
    const int minutes = static_cast<int>(std::lround((t - std::floor(t)) * 1440));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", y, m, d, minutes / 60, minutes % 60);
    return buf;
}

// Takes the path of an import: SplitIcs parts the text into stored events, and ExpandEvents turns
// these into occurrences. The zone is fixed so that the expected local times hold on a machine set
// to another one.
class IcalendarEventsTest : public ::testing::Test {
protected:
    // The events of `ics` as the store keeps them, expanded for first..last.
    TExpansion Expanded(const std::string &ics, TDateTime first, TDateTime last, const TIcsBudget &budget = {})
    {
        // Kept in the fixture because the pointers collected below refer to its events, and
        // because tests look at Read and Skipped afterwards. The next call replaces it.
        Split = SplitIcs(ics, budget);
        std::vector<const TStoredEvent *> events;
        for (const TStoredEvent &e : Split.Events)
            events.push_back(&e);
        return ExpandEvents(events, first, last, budget);
    }

    TIcsSplit Split;
    // In this notation the sign counts hours west of UTC, so JST-9 is nine hours ahead.
    test::LocalZone Japan{"JST-9"};
};

// One expected row, with its times as the text Local makes, so that a mismatch prints readable
// dates and not fractions of days.
struct TShown {
    std::string Summary, Start, End;
    bool AllDay;
};

// January 2027 in Tokyo, each case an event as another program writes it.
TEST_F(IcalendarEventsTest, ExpandsOtherProgramsEventsOnTheirDays)
{
    const std::string ics = Calendar(
        kNewYork +
        Event("allday@khal", "DTSTART;VALUE=DATE:20270110\r\nDTEND;VALUE=DATE:20270111\r\nSUMMARY:Holiday\r\n") +
        Event("timed@khal", "DTSTART;TZID=America/New_York:20270115T090000\r\n"
                            "DTEND;TZID=America/New_York:20270115T100000\r\nSUMMARY:Call NY\r\n"
                            "LOCATION:Room 4\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Call\r\n"
                            "TRIGGER:-PT15M\r\nEND:VALARM\r\n") +
        Event("three@khal", "DTSTART;VALUE=DATE:20270120\r\nDTEND;VALUE=DATE:20270123\r\nSUMMARY:Trip\r\n") +
        Event("weekly@khal", "DTSTART:20200106T100000\r\nDTEND:20200106T110000\r\nRRULE:FREQ=WEEKLY\r\n"
                             "SUMMARY:Standup\r\n") +
        Event("moved@caldav", "DTSTART;TZID=Asia/Tokyo:20270105T190000\r\nDURATION:PT1H\r\n"
                              "RRULE:FREQ=WEEKLY;COUNT=10\r\nEXDATE;TZID=Asia/Tokyo:20270112T190000\r\n"
                              "SUMMARY:Choir\r\n") +
        Event("moved@caldav", "RECURRENCE-ID;TZID=Asia/Tokyo:20270119T190000\r\n"
                              "DTSTART;TZID=Asia/Tokyo:20270121T200000\r\nDURATION:PT1H\r\nSUMMARY:Choir (moved)\r\n") +
        Event("birthday@caldav", "DTSTART;VALUE=DATE:19600131\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:"
                                 "\xE8\xAA\x95\xE7\x94\x9F\xE6\x97\xA5\r\nDESCRIPTION:" +
                                     LongJapanese() + "\r\n") +
        Event("utc@service", "DTSTART:20270130T150000Z\r\nDTEND:20270130T160000Z\r\nSUMMARY:Late\r\n") +
        Event("past@service", "DTSTART;VALUE=DATE:20190401\r\nSUMMARY:Long ago\r\n") +
        // From before the days asked into them.
        Event("yearend@x", "DTSTART;VALUE=DATE:20261225\r\nDTEND;VALUE=DATE:20270103\r\nSUMMARY:Year end\r\n") +
        Event("nyeve@khal", "DTSTART;TZID=America/New_York:20261231T200000\r\n"
                            "DTEND;TZID=America/New_York:20261231T210000\r\nSUMMARY:NY eve\r\n") +
        Event("old@x", "DTSTART:20261201T090000\r\nRRULE:FREQ=WEEKLY;UNTIL=20261231T000000\r\nSUMMARY:Old\r\n") +
        Event("old@x", "RECURRENCE-ID:20261229T090000\r\nDTSTART:20270102T090000\r\nSUMMARY:Old (moved)\r\n"));

    const TExpansion x = Expanded(ics, EncodeDate(2027, 1, 1), EncodeDate(2027, 1, 31));
    EXPECT_TRUE(Split.Skipped.empty());
    // Thirteen VEVENTs but eleven UIDs: the overrides of moved@caldav and old@x are counted and
    // kept together with their series.
    EXPECT_EQ(Split.Read, 11);
    EXPECT_EQ(Split.Events.size(), 11u);
    EXPECT_TRUE(x.Skipped.empty());

    // The choir falls on 5, 12, 19 and 26 January; the 12th is excluded and the 19th moved to the
    // 21st. The old series ended in December, yet its override moves 29 December to 2 January and
    // so shows. NY eve is 20:00 EST, which is 01:00 UTC and 10:00 in Tokyo on the next day. The
    // year-end event keeps its real start although that lies before the days asked. The event of
    // 2019 has no rule and is absent.
    const std::vector<TShown> expected = {
        {"Year end", "2026-12-25 00:00", "2027-01-03 00:00", true},
        {"NY eve", "2027-01-01 10:00", "2027-01-01 11:00", false},
        {"Old (moved)", "2027-01-02 09:00", "2027-01-02 09:00", false},
        {"Standup", "2027-01-04 10:00", "2027-01-04 11:00", false},
        {"Choir", "2027-01-05 19:00", "2027-01-05 20:00", false},
        {"Holiday", "2027-01-10 00:00", "2027-01-11 00:00", true},
        {"Standup", "2027-01-11 10:00", "2027-01-11 11:00", false},
        {"Call NY", "2027-01-15 23:00", "2027-01-16 00:00", false}, // 09:00 EST
        {"Standup", "2027-01-18 10:00", "2027-01-18 11:00", false},
        {"Trip", "2027-01-20 00:00", "2027-01-23 00:00", true},
        {"Choir (moved)", "2027-01-21 20:00", "2027-01-21 21:00", false},
        {"Standup", "2027-01-25 10:00", "2027-01-25 11:00", false},
        {"Choir", "2027-01-26 19:00", "2027-01-26 20:00", false},
        {"\xE8\xAA\x95\xE7\x94\x9F\xE6\x97\xA5", "2027-01-31 00:00", "2027-02-01 00:00", true},
        {"Late", "2027-01-31 00:00", "2027-01-31 01:00", false}, // same start: by key
    };
    // Stops the test here if the counts differ, as the loop below indexes both lists by one
    // number.
    ASSERT_EQ(x.Occurrences.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const TEventOccurrence &o = x.Occurrences[i];
        SCOPED_TRACE(expected[i].Summary + " " + expected[i].Start);
        EXPECT_EQ(o.Summary, expected[i].Summary);
        EXPECT_EQ(Local(o.Start), expected[i].Start);
        EXPECT_EQ(Local(o.End), expected[i].End);
        EXPECT_EQ(o.AllDay, expected[i].AllDay);
    }
    // Gives the first match and dereferences it unchecked, so the summary asked for must be among
    // the occurrences. The comparison above has made sure of that.
    const auto find = [&](const std::string &summary) {
        return *std::find_if(x.Occurrences.begin(), x.Occurrences.end(),
                             [&](const TEventOccurrence &o) { return o.Summary == summary; });
    };
    EXPECT_EQ(find("Call NY").Location, "Room 4");
    EXPECT_EQ(find("Call NY").AlarmLeadMinutes, 15);
    EXPECT_FALSE(find("Call NY").Recurring);
    EXPECT_EQ(find("Standup").AlarmLeadMinutes, std::nullopt);
    EXPECT_EQ(find("\xE8\xAA\x95\xE7\x94\x9F\xE6\x97\xA5").Description, LongJapanese());
    EXPECT_TRUE(find("Choir (moved)").Recurring);
    // The start the rule gave, 19 January, not the 21st it was moved to. This is what ties an
    // override to its place in the series.
    EXPECT_EQ(find("Choir (moved)").RecurrenceId, "20270119T190000");
    EXPECT_EQ(find("Choir (moved)").Key, "ics:moved@caldav");

    // Summer time of the event's own zone: 09:00 EDT is 22:00 in Tokyo.
    const TExpansion july =
        Expanded(Calendar(kNewYork + Event("w@khal", "DTSTART;TZID=America/New_York:20270104T090000\r\n"
                                                     "RRULE:FREQ=WEEKLY;BYDAY=MO\r\nSUMMARY:Weekly NY\r\n")),
                 EncodeDate(2027, 7, 5), EncodeDate(2027, 7, 5));
    ASSERT_EQ(july.Occurrences.size(), 1u);
    // An offset taken once from the January start and kept for the whole series would give 23:00
    // here.
    EXPECT_EQ(Local(july.Occurrences[0].Start), "2027-07-05 22:00");
}

// Objects that once froze the calendar: each ends, and what could not be
// afforded is named.
TEST_F(IcalendarEventsTest, HostileObjectsEndWithinTheirBudget)
{
    // A time zone whose rule would make libical step every second from the year 1.
    const std::string zone = "BEGIN:VTIMEZONE\r\nTZID:Busy/Zone\r\nBEGIN:STANDARD\r\nTZOFFSETFROM:+0900\r\n"
                             "TZOFFSETTO:+0900\r\nDTSTART:00010101T000000\r\nRRULE:FREQ=SECONDLY\r\nEND:STANDARD\r\n"
                             "END:VTIMEZONE\r\n";
    const std::string zoned =
        zone + Event("z@x", "DTSTART;TZID=Busy/Zone:20270104T100000\r\nSUMMARY:In a busy zone\r\n");
    const TIcsSplit split = SplitIcs(Calendar(zoned));
    EXPECT_TRUE(split.Events.empty());
    ASSERT_EQ(split.Skipped.size(), 1u);
    EXPECT_EQ(split.Skipped[0].What, "In a busy zone");
    // The reason names the zone, because the event itself is harmless and its summary alone would
    // not explain the refusal.
    EXPECT_NE(split.Skipped[0].Why.find("Busy/Zone"), std::string::npos);
    // The same object through the sync, which keeps what the server holds.
    const TStoredEvent synced{"dav:/z.ics", TEventOrigin::Synced, "/z.ics", "\"1\"", "z@x", Calendar(zoned)};
    const TExpansion zx = ExpandEvents({&synced}, EncodeDate(2027, 1, 1), EncodeDate(2027, 1, 31));
    EXPECT_TRUE(zx.Occurrences.empty());
    ASSERT_EQ(zx.Skipped.size(), 1u);
    EXPECT_EQ(zx.Skipped[0].Key, "dav:/z.ics");

    // A zone of many yearly rules from the year 1: each fine alone, together
    // hundreds of thousands of steps for libical to reach 2027.
    std::string manyRules = "BEGIN:VTIMEZONE\r\nTZID:Many/Rules\r\n";
    // A hundred rules with some two thousand yearly steps each come to about 200,000. The month
    // runs from 1 to 12 and starts over, so the rules are not all the same.
    for (int i = 0; i < 100; ++i)
        manyRules += "BEGIN:STANDARD\r\nTZOFFSETFROM:+0900\r\nTZOFFSETTO:+0900\r\nDTSTART:00010101T000000\r\n"
                     "RRULE:FREQ=YEARLY;BYMONTH=" +
                     std::to_string(1 + i % 12) + ";BYDAY=1SU\r\nEND:STANDARD\r\n";
    manyRules += "END:VTIMEZONE\r\n";
    const TExpansion costly = Expanded(
        Calendar(manyRules + Event("r@x", "DTSTART;TZID=Many/Rules:20270104T100000\r\nSUMMARY:Costly zone\r\n")),
        EncodeDate(2027, 1, 1), EncodeDate(2027, 1, 31));
    EXPECT_TRUE(costly.Occurrences.empty());
    // The refusal stands in the expansion's own list, so SplitIcs let this object through and its
    // cost was found only on expanding it.
    ASSERT_EQ(costly.Skipped.size(), 1u);
    EXPECT_NE(costly.Skipped[0].Why.find("Many/Rules"), std::string::npos);

    // Every minute for two years: one occurrence a day it touches.
    const TExpansion minutely =
        Expanded(Calendar(Event("m@x", "DTSTART:20260101T000000Z\r\nRRULE:FREQ=MINUTELY;UNTIL=20280101T000000Z\r\n"
                                       "SUMMARY:Flood\r\n")),
                 EncodeDate(2027, 1, 1), EncodeDate(2027, 1, 31));
    // The rule covers the whole of January and would give 1440 starts a day; one is kept for each
    // of the 31 days. Thinning them out is not reported as skipping.
    EXPECT_EQ(minutely.Occurrences.size(), 31u);
    EXPECT_TRUE(minutely.Skipped.empty());

    // A count that cannot be skipped ahead of must be stepped through, and is
    // given up within the steps allowed.
    const TExpansion counted =
        Expanded(Calendar(Event("c@x", "DTSTART:19000101T000000Z\r\nRRULE:FREQ=SECONDLY;COUNT=2000000000\r\n"
                                       "SUMMARY:Counted\r\n")),
                 EncodeDate(2027, 1, 1), EncodeDate(2027, 1, 31));
    // Two billion seconds from 1900 end in 1963, so January 2027 would be empty in either case. It
    // is the entry in Skipped that shows the count was given up and not worked out.
    EXPECT_TRUE(counted.Occurrences.empty());
    ASSERT_EQ(counted.Skipped.size(), 1u);
    EXPECT_EQ(counted.Skipped[0].What, "Counted");

    // Rules whose next occurrence libical would look for second by second
    // for ever, inside one call.
    for (const char *rule : {"FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=31", "FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=30",
                             "FREQ=SECONDLY;BYYEARDAY=366;BYMONTH=1", "FREQ=HOURLY;BYWEEKNO=53;BYMONTH=1"}) {
        SCOPED_TRACE(rule);
        // The first three rules ask for dates that do not exist: 31 February, 30 February, and a
        // 366th day of the year that lies in January. A search for the next occurrence would have
        // nothing to stop at.
        const std::string never =
            Calendar(Event("n@x", "DTSTART:20270101T000000Z\r\nRRULE:" + std::string(rule) + "\r\nSUMMARY:Never\r\n"));
        const TIcsSplit refused = SplitIcs(never);
        EXPECT_TRUE(refused.Events.empty());
        ASSERT_EQ(refused.Skipped.size(), 1u);
        EXPECT_EQ(refused.Skipped[0].What, "Never");
        // The same text as a synced entry, which reaches the expansion without the check in
        // SplitIcs and must be refused there as well.
        const TStoredEvent stored{"dav:/n.ics", TEventOrigin::Synced, "/n.ics", "", "n@x", never};
        EXPECT_EQ(ExpandEvents({&stored}, EncodeDate(2027, 1, 1), EncodeDate(2027, 1, 31)).Skipped.size(), 1u);
    }
    // A plain hourly rule on some weekdays is no trouble.
    EXPECT_EQ(Expanded(Calendar(Event("h@x", "DTSTART:20270101T000000\r\nRRULE:FREQ=HOURLY;BYDAY=MO,FR\r\n"
                                             "SUMMARY:Hourly\r\n")),
                       EncodeDate(2027, 1, 1), EncodeDate(2027, 1, 31))
                  .Occurrences.size(),
              9u); // Fridays 1, 8, 15, 22, 29 and Mondays 4, 11, 18, 25

    // Two thousand events every second since 1900: each shown once a day,
    // or, past the deadline, named.
    std::string many;
    for (int i = 0; i < 2000; ++i)
        many += Event("s" + std::to_string(i) + "@x",
                      "DTSTART:19000101T000000Z\r\nRRULE:FREQ=SECONDLY\r\nSUMMARY:Every second\r\n");
    const TExpansion flood = Expanded(Calendar(many), EncodeDate(2027, 1, 1), EncodeDate(2027, 1, 7));
    // How many events are done before the deadline depends on the machine, so no fixed count is
    // expected. An event is shown on all seven days or not at all: if 500 were cut off, 1500 times
    // 7 gives 10500 occurrences, and 1500 plus 500 is again 2000.
    EXPECT_EQ(flood.Occurrences.size() % 7, 0u);
    EXPECT_EQ(flood.Occurrences.size() / 7 + flood.Skipped.size(), 2000u);
}

TEST_F(IcalendarEventsTest, KeepsEventsWithoutUidOrWithOddPartsAndNamesWhatItSkips)
{
    const std::string ics = Calendar("BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20270104\r\nSUMMARY:No uid\r\nEND:VEVENT\r\n" +
                                     Event("nostart@x", "SUMMARY:No start\r\n") +
                                     "BEGIN:VTODO\r\nUID:todo@x\r\nSUMMARY:A task\r\nEND:VTODO\r\n");
    const TIcsSplit first = SplitIcs(ics), second = SplitIcs(ics);
    // The event without a start is counted as read and then skipped. The task is not an event, so
    // it is neither counted nor named.
    EXPECT_EQ(first.Read, 2);
    ASSERT_EQ(first.Events.size(), 1u);
    EXPECT_EQ(first.Events[0].Key, second.Events[0].Key); // named by its text, the same each time
    // Exported again later: a new DTSTAMP, the same event.
    const std::string later = Calendar("BEGIN:VEVENT\r\nDTSTAMP:20300101T000000Z\r\nDTSTART;VALUE=DATE:20270104\r\n"
                                       "SUMMARY:No uid\r\nEND:VEVENT\r\n");
    // If the stamp went into the key, importing a newer export of the same calendar would add the
    // event a second time.
    EXPECT_EQ(SplitIcs(later).Events.at(0).Key, first.Events[0].Key);
    ASSERT_EQ(first.Skipped.size(), 1u);
    EXPECT_EQ(first.Skipped[0].What, "No start");
    // Text that is no calendar at all is an error for the caller, while a bad event inside a
    // calendar is merely listed in Skipped.
    EXPECT_THROW(SplitIcs("not a calendar"), TIcsError);
}

// A calendar written by Python's icalendar module, as a phone's CalDAV
// library writes one (its own folding and escaping, TZID=UTC beside a Z).
TEST_F(IcalendarEventsTest, ReadsWhatPythonsIcalendarWrites)
{
    // Error output is dropped because a missing interpreter or module is an expected case, handled
    // below by the exit status.
    const std::string command =
        "/usr/bin/python3 '" + std::string(SCHEDULES_TEST_DATA_DIR) + "/other_program_events.py' 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string ics;
    char buf[4096];
    // Appends by the count read, so the bytes need no terminator. The loop ends when fread returns
    // nothing, at the end of the output or on an error.
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;)
        ics.append(buf, n);
    // The status is asked for first, so the pipe is closed on both ways out. A failed command or
    // empty output skips the test instead of failing it.
    if (pclose(pipe) != 0 || ics.empty())
        GTEST_SKIP() << "python3-icalendar is not installed";

    const TExpansion x = Expanded(ics, EncodeDate(2027, 1, 1), EncodeDate(2027, 1, 31));
    EXPECT_TRUE(Split.Skipped.empty());
    EXPECT_EQ(Split.Read, 3);
    EXPECT_TRUE(x.Skipped.empty());
    std::vector<std::string> shown;
    // Leaves out the eleven characters of the date and the space after it, so the end shows as a
    // time alone. An all-day event therefore reads 00:00-00:00.
    for (const TEventOccurrence &o : x.Occurrences)
        shown.push_back(o.Summary + " " + Local(o.Start) + "-" + Local(o.End).substr(11));
    // The semicolon and the quotation marks must come back without the escaping of the file. Three
    // events give five occurrences, in the order of their starts.
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "Practice, weekly; \"bring shoes\" 2027-01-06 08:00-09:00", // 18:00 EST
                         "\xE8\xAA\x95\xE7\x94\x9F\xE6\x97\xA5 2027-01-15 00:00-00:00",
                         "Practice (moved) 2027-01-21 08:00-09:00",
                         "Practice, weekly; \"bring shoes\" 2027-01-27 08:00-09:00",
                         "Flight 2027-01-31 00:30-02:30",
                     }));
    ASSERT_EQ(x.Occurrences.size(), 5u);
    std::string description;
    for (int i = 0; i < 60; ++i)
        description += "\xE9\x95\xB7\xE3\x81\x84\xE8\xAA\xAC\xE6\x98\x8E\xE3\x80\x82"; // 長い説明。
    // Sixty times fifteen bytes, 900 octets, folded by the other program's rules and not by Fold
    // above. A single byte lost where lines are joined would show here.
    EXPECT_EQ(x.Occurrences[1].Description, description);
    EXPECT_EQ(x.Occurrences[4].Location, "Gate 5, Terminal 2");
}

// What an event shows in January 2027, one "summary start" an occurrence.
std::vector<std::string> January(const std::string &ics)
{
    // Wraps the text as one stored event without SplitIcs. The description is added in brackets
    // when there is one, so a case can check it in the same line.
    const TStoredEvent e{"ics:e", TEventOrigin::Imported, "", "", "e", ics};
    std::vector<std::string> out;
    for (const TEventOccurrence &o : ExpandEvents({&e}, EncodeDate(2027, 1, 1), EncodeDate(2027, 1, 31)).Occurrences)
        out.push_back(o.Summary + " " + Local(o.Start) + (o.Description.empty() ? "" : " (" + o.Description + ")"));
    return out;
}

TEST_F(IcalendarEventsTest, EditsAnOccurrenceOrTheWholeSeries)
{
    // The last start is 19 January at 19:00 in Tokyo, which is 10:00 UTC and before the UNTIL. The
    // next, on the 26th, lies after it, so the series has three occurrences.
    const std::string weekly =
        Calendar(Event("w@caldav", "DTSTART;TZID=Asia/Tokyo:20270105T190000\r\nDURATION:PT1H\r\n"
                                   "RRULE:FREQ=WEEKLY;UNTIL=20270120T000000Z\r\nSUMMARY:Choir\r\n"));
    // COUNT takes in the excluded and the moved date: 5, 12, 19 and 26 January make four, of which
    // the 5th, the moved one on the 21st and the 26th are shown.
    const std::string withGaps = Calendar(
        Event("g@caldav", "DTSTART;TZID=Asia/Tokyo:20270105T190000\r\nDURATION:PT1H\r\n"
                          "RRULE:FREQ=WEEKLY;COUNT=4\r\nEXDATE;TZID=Asia/Tokyo:20270112T190000\r\nSUMMARY:Choir\r\n") +
        Event("g@caldav", "RECURRENCE-ID;TZID=Asia/Tokyo:20270119T190000\r\n"
                          "DTSTART;TZID=Asia/Tokyo:20270121T200000\r\nDURATION:PT1H\r\nSUMMARY:Moved\r\n"));
    const std::string single =
        Calendar(Event("s@x", "DTSTART:20270104T010000Z\r\nDTEND:20270104T020000Z\r\nSUMMARY:Dentist\r\n"));
    // The number counts the occurrences shown in January from 0, in order of start. A number too
    // high throws at at() instead of reading past the end.
    const auto occurrence = [](const std::string &ics, int n) {
        const TStoredEvent e{"ics:e", TEventOrigin::Imported, "", "", "e", ics};
        return ExpandEvents({&e}, EncodeDate(2027, 1, 1), EncodeDate(2027, 1, 31)).Occurrences.at(n);
    };
    // Fields not named in an edit stay unset and must leave the event as it is. When the series
    // with gaps moves by a day, its exception dates have to move along: the rule now gives 6, 13,
    // 20 and 27 January, and the 13th stays excluded while the 20th stays replaced by the override
    // on the 21st. Left at their old dates, they would match nothing, and both days would appear.
    // The texts are held by reference and must outlive the table.
    const struct {
        const char *Name;
        const std::string &Ics;
        int Occurrence;
        TEventEdit Edit;
        std::vector<std::string> Shown;
    } cases[] = {
        {"series title",
         weekly,
         1,
         {.Summary = "Choir practice"},
         {"Choir practice 2027-01-05 19:00", "Choir practice 2027-01-12 19:00", "Choir practice 2027-01-19 19:00"}},
        {"one title",
         weekly,
         1,
         {.OnlyThisOccurrence = true, .Summary = "Concert"},
         {"Choir 2027-01-05 19:00", "Concert 2027-01-12 19:00", "Choir 2027-01-19 19:00"}},
        {"one deleted",
         weekly,
         1,
         {.OnlyThisOccurrence = true, .Delete = true},
         {"Choir 2027-01-05 19:00", "Choir 2027-01-19 19:00"}},
        {"one moved",
         weekly,
         2,
         {.OnlyThisOccurrence = true, .Start = EncodeDate(2027, 1, 20) + 20.0 / 24},
         {"Choir 2027-01-05 19:00", "Choir 2027-01-12 19:00", "Choir 2027-01-20 20:00"}},
        {"series moved an hour",
         weekly,
         0,
         {.Start = EncodeDate(2027, 1, 5) + 20.0 / 24},
         {"Choir 2027-01-05 20:00", "Choir 2027-01-12 20:00", "Choir 2027-01-19 20:00"}},
        {"series with gaps moved a day",
         withGaps,
         0,
         {.Start = EncodeDate(2027, 1, 6) + 19.0 / 24},
         {"Choir 2027-01-06 19:00", "Moved 2027-01-21 20:00", "Choir 2027-01-27 19:00"}},
        {"series deleted", weekly, 1, {.Delete = true}, {}},
        {"single described and moved",
         single,
         0,
         {.Description = "\xE6\xAD\xAF", .Start = EncodeDate(2027, 1, 6) + 15.0 / 24},
         {"Dentist 2027-01-06 15:00 (\xE6\xAD\xAF)"}},
        {"single made all-day", single, 0, {.AllDay = true}, {"Dentist 2027-01-04 00:00"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TEventEdit edit = c.Edit;
        // Taken from the expansion of the very text being edited, as the interface would have it,
        // so that its recurrence id fits that text.
        edit.Occurrence = occurrence(c.Ics, c.Occurrence);
        const std::string edited = EditEvent(c.Ics, edit);
        // An empty result stands for an event deleted altogether. There is no text left to expand
        // or to search for a sequence number.
        if (c.Shown.empty()) {
            EXPECT_EQ(edited, "");
            continue;
        }
        // Compares the whole month, so an edit of one occurrence that also altered its neighbours
        // would fail.
        EXPECT_EQ(January(edited), c.Shown);
        // What another program reads back holds one UID and a new sequence.
        EXPECT_NE(edited.find("SEQUENCE:1"), std::string::npos);
    }
    // An edit of an edited occurrence changes the override already there.
    TEventEdit first{.OnlyThisOccurrence = true, .Summary = "Concert"};
    first.Occurrence = occurrence(weekly, 1);
    const std::string once = EditEvent(weekly, first);
    TEventEdit second{.OnlyThisOccurrence = true, .Summary = "Gala"};
    // Number 1 is now the override made by the first edit. Its recurrence id still names 12
    // January, which is how the second edit finds it.
    second.Occurrence = occurrence(once, 1);
    const std::string twice = EditEvent(once, second);
    EXPECT_EQ(January(twice)[1], "Gala 2027-01-12 19:00");
    EXPECT_EQ(SplitIcs(twice).Events.size(), 1u);
}

// Starts each test with an empty data folder, which the schedules and the events share. Dir must
// stay above Data, because members are set up in this order and Data is made from its path.
class IcsImportTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CreateDataFolder(Data)); }

    test::TTempFolder Dir;
    std::string Data = DataFolderOf(Dir.Path());
    test::LocalZone Japan{"JST-9"};
};

// A school year as a calendar service exports it: all-day days, multi-day
// holidays, UTC-timed meetings with folded descriptions, all in the past.
std::string SchoolYear()
{
    std::string body;
    // One event each fourth day, from 8 April 2019 to 2 February 2020. With i from 0 to 75, twenty
    // are timed meetings and fifty-six are all-day events.
    for (int i = 0; i < 76; ++i) {
        const TDateTime day = EncodeDate(2019, 4, 8) + i * 4;
        int y, m, d;
        DecodeDate(day, y, m, d);
        char date[16], next[16];
        std::snprintf(date, sizeof date, "%04d%02d%02d", y, m, d);
        // The end date is exclusive: three days on from 8 April is the 11th, and the holiday
        // covers the 8th, 9th and 10th. The others end on the next day and cover one.
        DecodeDate(day + (i % 5 == 0 ? 3 : 1), y, m, d);
        std::snprintf(next, sizeof next, "%04d%02d%02d", y, m, d);
        const std::string uid = "school-" + std::to_string(i) + "@calendar.example";
        // Multiples of five are left to the all-day branch, which alone uses the three-day end
        // computed above.
        if (i % 3 == 0 && i % 5 != 0)
            body += Event(uid, "DTSTART:" + std::string(date) + "T000000Z\r\nDTEND:" + date +
                                   "T013000Z\r\nSUMMARY:\xE8\x81\xB7\xE5\x93\xA1\xE4\xBC\x9A\xE8\xAD\xB0 " +
                                   std::to_string(i) + "\r\nDESCRIPTION:" + LongJapanese() + "\r\n");
        else
            body += Event(uid, "DTSTART;VALUE=DATE:" + std::string(date) + "\r\nDTEND;VALUE=DATE:" + next +
                                   "\r\nSUMMARY:\xE8\xA1\x8C\xE4\xBA\x8B " + std::to_string(i) + "\r\n");
    }
    return Calendar(body);
}

TEST_F(IcsImportTest, KeepsEveryEventOfAPastSchoolYearAndChangesNothingTheSecondTime)
{
    TScheduleStore schedules = test::LoadedStore(Data);
    // Lives in the same data folder as the schedules, but what is imported goes here and leaves
    // the day texts alone unless the options ask otherwise.
    TEventStore events(Data);
    events.Load();
    const TIcsImportReport first = ImportIcs(SchoolYear(), schedules, events);
    EXPECT_EQ(first.Read, 76);
    EXPECT_EQ(first.Kept, 76);
    EXPECT_EQ(first.Added, 76);
    EXPECT_TRUE(first.Skipped.empty());
    EXPECT_EQ(first.Days.DaysChanged, 0); // nothing merged into the day texts
    EXPECT_NE(ImportReportText(first).find("76 件読み、76 件を取り込みました"), std::string::npos);

    TEventStore reloaded(Data);
    reloaded.Load();
    EXPECT_EQ(reloaded.All().size(), 76u);
    // Read after loading and compared after the second import: an equal number means that entries
    // which already match are not written again. Kept still counts all 76, while Added counts the
    // new ones.
    const auto generation = reloaded.Generation();
    const TIcsImportReport second = ImportIcs(SchoolYear(), schedules, reloaded);
    EXPECT_EQ(second.Kept, 76);
    EXPECT_EQ(second.Added, 0);
    EXPECT_EQ(reloaded.Generation(), generation);

    // Shown on their days: the three-day holiday of 8 April 2019 on three days.
    std::vector<const TStoredEvent *> all;
    // The pointers refer to entries inside the store, so it has to stay alive and unchanged until
    // the expansion is done.
    for (const auto &[key, e] : reloaded.All())
        all.push_back(&e);
    // Asks for the 9th and 10th, after the holiday has begun, so it is found by the days it covers
    // and not by its start. The next event is on the 12th.
    const TExpansion april = ExpandEvents(all, EncodeDate(2019, 4, 9), EncodeDate(2019, 4, 10));
    ASSERT_EQ(april.Occurrences.size(), 1u);
    EXPECT_EQ(april.Occurrences[0].Key, "ics:school-0@calendar.example");
}

// An event that the sync already keeps is not kept a second time by an
// import of the same calendar: it would show twice.
TEST_F(IcsImportTest, LeavesOutWhatTheSyncAlreadyKeeps)
{
    TScheduleStore schedules = test::LoadedStore(Data);
    TEventStore events(Data);
    const std::string ics = Calendar(Event("same@x", "DTSTART;VALUE=DATE:20270104\r\nSUMMARY:Same\r\n") +
                                     Event("other@x", "DTSTART;VALUE=DATE:20270105\r\nSUMMARY:Other\r\n"));
    // The keys differ, one made from the href and the other from the UID, so the duplicate can be
    // recognised by the UID alone. The stored text also contains other@x, but the entry's UID
    // names just same@x, and the other event is still imported.
    events.Put({"dav:/cal/same.ics", TEventOrigin::Synced, "/cal/same.ics", "\"1\"", "same@x", ics});
    const TIcsImportReport report = ImportIcs(ics, schedules, events);
    EXPECT_EQ(report.Read, 2);
    EXPECT_EQ(report.Kept, 1);
    ASSERT_EQ(report.Skipped.size(), 1u);
    EXPECT_EQ(report.Skipped[0].What, "same@x");
    EXPECT_EQ(events.All().size(), 2u);
    EXPECT_NE(events.Find("ics:other@x"), nullptr);
    EXPECT_NE(ImportReportText(report).find("same@x: "), std::string::npos);
}

// The option of the old way: lines of the day texts, for every date, at most
// one line an event a day; what cannot be lines stays an event.
TEST_F(IcsImportTest, WritesEventsIntoTheDayTextsWhenAsked)
{
    // A past single day, a timed event, a rule that ends and a rule that does not. The last has no
    // final date up to which lines could be written, so it is the one kept as an event.
    const std::string ics =
        Calendar(Event("old@x", "DTSTART;VALUE=DATE:19900105\r\nSUMMARY:Long ago\r\n") +
                 Event("timed@x", "DTSTART:20270104T010000Z\r\nDTEND:20270104T020000Z\r\nSUMMARY:Meeting\r\n") +
                 Event("hourly@x", "DTSTART:20270110T000000Z\r\nRRULE:FREQ=HOURLY;COUNT=30\r\nSUMMARY:Ping\r\n") +
                 Event("endless@x", "DTSTART;VALUE=DATE:20270101\r\nRRULE:FREQ=WEEKLY\r\nSUMMARY:Forever\r\n"));
    TScheduleStore schedules = test::LoadedStore(Data);
    TEventStore events(Data);
    TIcsImportOptions options;
    options.IntoDayTexts = true;
    const TIcsImportReport report = ImportIcs(ics, schedules, events, options);
    EXPECT_EQ(report.Read, 4);
    // Kept covers both ways of storing: three events as lines and one in the event store.
    EXPECT_EQ(report.Kept, 4);
    EXPECT_EQ(report.AsLines, 3);
    ASSERT_EQ(events.All().size(), 1u);
    EXPECT_NE(events.Find("ics:endless@x"), nullptr);
    EXPECT_EQ(schedules.OneDaySchedule(EncodeDate(1990, 1, 5)), TLineList{"Long ago"});
    EXPECT_EQ(schedules.OneDaySchedule(EncodeDate(2027, 1, 4)), TLineList{"[10:00] Meeting"});
    // 30 hours from 09:00 on the 10th: the 10th and the 11th, once each.
    EXPECT_EQ(schedules.OneDaySchedule(EncodeDate(2027, 1, 10)), TLineList{"[09:00] Ping"});
    EXPECT_EQ(schedules.OneDaySchedule(EncodeDate(2027, 1, 11)), TLineList{"[00:00] Ping"});
    // Lines already in the day texts are not added again, so repeating the import leaves each day
    // as it is.
    EXPECT_EQ(ImportIcs(ics, schedules, events, options).Days.DaysChanged, 0);
}

// What this program exported comes back into the day texts exactly, and the
// export of the result is the same export.
TEST_F(IcsImportTest, OwnExportGoesBackIntoTheDayTexts)
{
    // A second data folder beside the first, so the export comes from one store and is read into
    // another that starts empty.
    const std::string other = DataFolderOf(Dir.Path() + "/other");
    ASSERT_TRUE(CreateDataFolder(other));
    {
        TScheduleStore a = test::LoadedStore(other);
        // The line break and the spaces at both ends of the second line are easily lost in
        // escaping or trimming. The other two entries add a yearly 29 February and a day with no
        // text, which must survive as an entry too.
        a.SaveDayEntry(EncodeDate(2019, 3, 5), "[10:00] \xE6\xAD\xAF\xE7\xA7\x91\r\n  two spaces ", 2, 255);
        a.SaveYearlyEntry(2, 29, "leap", 0, -1);
        a.SaveDayEntry(EncodeDate(2019, 3, 6), "", 3, -1);
    }
    // Loads the folder anew, so the export is made from what was saved to disk.
    const std::string exported = ExportIcs(test::LoadedStore(other), 5, 0);
    TScheduleStore schedules = test::LoadedStore(Data);
    TEventStore events(Data);
    // No options are given, yet the entries go to the day texts and the event store stays empty:
    // the import tells this program's own export from other calendars.
    const TIcsImportReport report = ImportIcs(exported, schedules, events);
    EXPECT_EQ(report.Read, 3);
    EXPECT_EQ(report.Kept, 3);
    EXPECT_TRUE(events.All().empty());
    // Compares the complete text after another load from disk, so a field lost or altered on the
    // way through the import would show as long as it is exported.
    EXPECT_EQ(ExportIcs(test::LoadedStore(Data), 5, 0), exported);
}

} // namespace
} // namespace veltra
