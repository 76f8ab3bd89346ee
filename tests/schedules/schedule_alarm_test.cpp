/*
 * Checks how times in brackets are read from schedule lines and when they raise an alarm.
 * ParseScheduledTime judges one text and ScheduledTimesInLine finds the times of a line; FindAlarm
 * decides from the clock alone whether a message or a blink is due. TAlarmChecker adds memory:
 * CheckMessage is called with the present moment, then EndTick records that moment, and the pair
 * lets a late tick still show its message without showing it twice.
 */
#include "schedules/schedule_alarm.h"

#include <gtest/gtest.h>

namespace veltra {
namespace {

TEST(ScheduledTime, ReadsHoursAndMinutesOfThe24HourClock)
{
    // Hour and minute take one or two digits, with nothing before, between or after them but the
    // colon. The last case has an hour too large for a 32-bit integer and must be refused, not
    // wrapped into range.
    struct Case {
        const char *text;
        std::optional<TScheduledTime> expected;
    } cases[] = {
        {"21:03", TScheduledTime{21, 3}},
        {"9:5", TScheduledTime{9, 5}},
        {"00:00", TScheduledTime{0, 0}},
        {"23:59", TScheduledTime{23, 59}},
        {"24:00", std::nullopt},
        {"12:60", std::nullopt},
        {"21:03:00", std::nullopt},
        {"21-03", std::nullopt},
        {"", std::nullopt},
        {":30", std::nullopt},
        {"9:", std::nullopt},
        {" 9:05", std::nullopt},
        {"-1:05", std::nullopt},
        {"99999999999:00", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseScheduledTime(c.text), c.expected) << c.text;
}

TEST(ScheduledTime, FindsEveryTimeOfALineLeftToRight)
{
    using V = std::vector<TScheduledTime>;
    // A time needs both brackets, and the text is taken from the last opening bracket before the
    // closing one, so "[[9:30]" gives 9:30.
    struct Case {
        const char *line;
        V expected;
    } cases[] = {
        {"会議 [10:00] と [11:00]", V{{10, 0}, {11, 0}}},
        {"[[9:30] nested", V{{9, 30}}},
        {"[http://example.jp/] [8:15]", V{{8, 15}}},
        {"[10:00 without a close", V{}},
        {"no brackets 10:00", V{}},
        {"] [7:00]", V{{7, 0}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ScheduledTimesInLine(c.line), c.expected) << c.line;
}

TEST(ScheduledTime, ALongLineOfBracketsIsScannedOnce)
{
    // The line has 200,000 opening brackets before its one closing bracket. Looking ahead from
    // each of them would take about 20,000,000,000 steps; one pass takes about 200,000.
    std::string line;
    for (int i = 0; i < 100000; ++i)
        line += "[[";
    line += "12:34]";
    EXPECT_EQ(ScheduledTimesInLine(line), (std::vector<TScheduledTime>{{12, 34}}));
}

constexpr TDateTime kDay = 43529; // 2019-03-05

// A moment in milliseconds on the scale of ToMilliseconds. 9:25 adds (9 * 60 + 25) * 60 * 1000 =
// 33,900,000 to the start of the day.
std::int64_t At(TDateTime day, int h, int m, int s = 0, int ms = 0)
{
    return ToMilliseconds(day) + ((h * 60 + m) * 60 + s) * 1000 + ms;
}

TEST(AlarmWindow, MessageAndBlinkWindowsOfOneLine)
{
    const TLineList today{"[09:30] 歯医者"};
    // A message is due for three seconds from the lead time on: with lead 5, from 09:25:00.000 to
    // just before 09:25:03. A blink lasts from the lead time to just before the time itself, here
    // from 08:30 to 09:30. Both windows include their start and not their end.
    struct Case {
        TAlarmMode mode;
        std::int64_t now;
        int lead;
        bool fires;
    } cases[] = {
        {TAlarmMode::Message, At(kDay, 9, 24, 59, 999), 5, false},
        {TAlarmMode::Message, At(kDay, 9, 25), 5, true},
        {TAlarmMode::Message, At(kDay, 9, 25, 2, 999), 5, true},
        {TAlarmMode::Message, At(kDay, 9, 25, 3), 5, false},
        {TAlarmMode::Message, At(kDay, 9, 26), 5, false},
        {TAlarmMode::Blink, At(kDay, 8, 29, 59), 60, false},
        {TAlarmMode::Blink, At(kDay, 8, 30), 60, true},
        {TAlarmMode::Blink, At(kDay, 9, 29, 59, 999), 60, true},
        {TAlarmMode::Blink, At(kDay, 9, 30), 60, false},
    };
    for (const auto &c : cases) {
        const auto m = FindAlarm(c.mode, kDay, today, {}, c.now, c.lead);
        EXPECT_EQ(m.has_value(), c.fires) << c.now - At(kDay, 0, 0);
        if (m) {
            EXPECT_EQ(m->Line, today[0]);
            EXPECT_EQ(m->TimeMs, At(kDay, 9, 30));
        }
    }
}

TEST(AlarmWindow, TomorrowsEarlyTimeBlinksTomorrowFromTonight)
{
    // 00:10 less 60 minutes is 23:10 of the evening before, so the window crosses midnight; one
    // second earlier nothing is due.
    const auto m = FindAlarm(TAlarmMode::Blink, kDay, {}, {"[00:10] 出発"}, At(kDay, 23, 10), 60);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Day, kDay + 1);
    EXPECT_FALSE(FindAlarm(TAlarmMode::Blink, kDay, {}, {"[00:10] 出発"}, At(kDay, 23, 9, 59), 60));
}

TEST(AlarmWindow, FirstTimeInListOrderWinsAndTodayBeforeTomorrow)
{
    const TLineList today{"meeting [10:00] と [11:00]"};
    const TLineList tomorrow{"[00:30] early"};
    // At 10:20 only the 11:00 time is within its hour.
    auto m = FindAlarm(TAlarmMode::Blink, kDay, today, tomorrow, At(kDay, 10, 20), 60);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->TimeMs, At(kDay, 11, 0));
    // At 9:30 both are, and the first of the line wins.
    m = FindAlarm(TAlarmMode::Blink, kDay, today, tomorrow, At(kDay, 9, 59), 120);
    ASSERT_TRUE(m);
    // At 09:59 with a lead of 120 minutes the windows of 10:00 and 11:00 have been open since
    // 08:00 and 09:00.
    EXPECT_EQ(m->TimeMs, At(kDay, 10, 0));
    // Tomorrow's 00:30 is within its hour as well, from 23:30 on, but today's lines are looked at
    // first.
    m = FindAlarm(TAlarmMode::Blink, {kDay}, {"[23:50]"}, tomorrow, At(kDay, 23, 45), 60);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Day, kDay);
}

// One tick per second, with a gap: the ticks before and after the gap, and
// whether the alarm at 09:25:00 (lead 5, time 09:30) is shown in the second.
TEST(AlarmChecker, ALateTickWithinTheMinuteStillShowsTheMessageOnce)
{
    // The message shows when its moment, 09:25:00, lies between the recorded tick and the present
    // one and the present one is still in that minute. In the last case the recorded tick is
    // already past the moment, so it stays silent.
    struct Case {
        const char *what;
        std::int64_t before, after;
        bool shown;
    } cases[] = {
        {"on time", At(kDay, 9, 24, 59, 500), At(kDay, 9, 25, 0, 500), true},
        {"late by seconds", At(kDay, 9, 24, 59, 500), At(kDay, 9, 25, 7), true},
        {"resume within the minute", At(kDay, 8, 0), At(kDay, 9, 25, 59, 999), true},
        {"resume after the minute", At(kDay, 8, 0), At(kDay, 9, 26), false},
        {"previous tick already past", At(kDay, 9, 25, 4), At(kDay, 9, 25, 5), false},
    };
    const TLineList today{"[09:30] 歯医者"};
    for (const auto &c : cases) {
        TAlarmChecker checker;
        EXPECT_FALSE(checker.CheckMessage(kDay, today, {}, c.before, 5)) << c.what;
        checker.EndTick(c.before);
        EXPECT_EQ(checker.CheckMessage(kDay, today, {}, c.after, 5).has_value(), c.shown) << c.what;
        checker.EndTick(c.after);
    }
}

TEST(AlarmChecker, AMessageIsShownOnceEvenWhenLinesRepeatTheTime)
{
    TAlarmChecker checker;
    const TLineList today{"[09:30] a", "[09:30] b"};
    checker.EndTick(At(kDay, 9, 24, 59));
    auto first = checker.CheckMessage(kDay, today, {}, At(kDay, 9, 25, 0, 100), 5);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Line, "[09:30] a");
    checker.EndTick(At(kDay, 9, 25, 0, 100));
    for (int s = 1; s < 60; ++s) {
        // At seconds 1 and 2 the three-second window is still open, so it is the recorded tick
        // that keeps the message, and the second line with the same time, from showing.
        EXPECT_FALSE(checker.CheckMessage(kDay, today, {}, At(kDay, 9, 25, s, 100), 5)) << s;
        checker.EndTick(At(kDay, 9, 25, s, 100));
    }
}

TEST(AlarmChecker, AProgramStartedAfterTheWindowShowsNothing)
{
    TAlarmChecker checker;
    // No tick has been recorded, so there is no gap to catch up on, and 09:25:10 is outside the
    // three-second window.
    EXPECT_FALSE(checker.CheckMessage(kDay, {"[09:30] 歯医者"}, {}, At(kDay, 9, 25, 10), 5));
}

} // namespace
} // namespace veltra
