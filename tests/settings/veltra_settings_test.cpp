/*
 * Turns Config.ini texts into settings through ReadVeltraSettings and ReadMonthLooks and checks
 * the resulting fields. ReadText writes a text to a temporary folder and reads it back against a
 * fixed day, so defaults that depend on the date do not follow the clock. The tests go from absent
 * keys through valid ones to values out of range, and end with a month's looks, which borrow what
 * their own keys leave open.
 */
#include "settings/veltra_settings.h"

#include "settings/ini_file.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <functional>

namespace veltra {
namespace {

// Counted in days from 1899-12-30. The defaults "2026" and "12" for the year and month fields
// below come from it.
constexpr TDateTime kToday = 46372; // 2026-12-16

// Passes the first start's settings along, so a test can tell whether their values or the defaults
// of the keys win.
TVeltraSettings ReadText(const std::string &text)
{
    test::TTempFolder dir;
    test::WriteBytes(dir / "Config.ini", text);
    return ReadVeltraSettings(TIniFile(dir / "Config.ini"), FirstStartSettings(kToday), kToday);
}

TEST(VeltraSettings, AFileWithoutKeysReadsAsTheKeyDefaults)
{
    const TVeltraSettings s = ReadText("[Calendar]\r\n");
    EXPECT_EQ(s.Months.Count, 2);
    EXPECT_EQ(s.Months.ShowMonth, 0);
    EXPECT_EQ(s.Months.YearField, "2026");
    EXPECT_EQ(s.Months.MonthField, "12");
    // Not the first start's 4 and 1: the file says nothing, the keys decide.
    EXPECT_EQ(s.MonthMode, 0);
    EXPECT_EQ(s.Week.WeekDayMode, 0);
    EXPECT_EQ(s.Week.HolidayAll, (std::array<bool, 7>{true, false, false, false, false, false, true}));
    EXPECT_EQ(s.Looks.BackColor, 10757677);
    EXPECT_EQ(s.Looks.AlphaBlend, 87);
    EXPECT_TRUE(s.Looks.SameSize);
    EXPECT_FALSE(s.Looks.TextBackColorOpaque);
    EXPECT_EQ(s.Alarms, TAlarmSettings{});
    EXPECT_TRUE(s.SpeakPlan);
    EXPECT_EQ(s.Forecast.Source, TWeatherSource::Jma);
    EXPECT_EQ(s.CalDav, TCalDavAccount{});
}

TEST(VeltraSettings, EachKeyReachesItsField)
{
    // The functions look at only the fields their lines set or affect, and the text is printed
    // when one fails.
    struct {
        const char *Lines;
        std::function<bool(const TVeltraSettings &)> Holds;
    } const cases[] = {
        {"[Calendar]\nCount=5", [](auto &s) { return s.Months.Count == 5; }},
        {"[Calendar]\nShowMonth=1\nMonth=2019/05/01",
         [](auto &s) { return s.Months.ShowMonth == 1 && s.Months.YearField == "2019" && s.Months.MonthField == "5"; }},
        {"[Calendar]\nBackColor=255\nPanelColor=65280\nHolidayTextColor=1\nDayTextColor=2\nAlphaBlendValue=200",
         [](auto &s) {
             // DayTextColor lands in two places: the looks and the colour of the calendar font.
             return s.Looks.BackColor == 255 && s.Looks.PanelColor == 65280 && s.Looks.HolidayTextColor == 1 &&
                    s.Looks.DayTextColor == 2 && s.Looks.AlphaBlend == 200 && s.Looks.CalendarFont.Color == 2;
         }},
        {"[Calendar]\nHolidayOfWeek0=0\nHolidayOfWeek3=1\nHolidayOfWeekNumberOf1=1\nHolidayOfWeekPartOf1=1",
         [](auto &s) {
             // Day 0 is on by default and switched off, day 3 the other way round. Day 6 has no
             // key here and must keep its default of true.
             return !s.Week.HolidayAll[0] && s.Week.HolidayAll[3] && s.Week.HolidayAll[6] &&
                    s.Week.HolidayNumberOf[1] && s.Week.HolidayPartOf[1];
         }},
        {"[Calendar]\nStartOfWeek=3\nMonthMode=6\nWeekDayMode=1\nSameSize=0\nTextBackColorOpaque=1\nSpeakPlan=0",
         [](auto &s) {
             return s.Week.StartOfWeek == 3 && s.MonthMode == 6 && s.Week.WeekDayMode == 1 && !s.Looks.SameSize &&
                    s.Looks.TextBackColorOpaque && !s.SpeakPlan;
         }},
        {"[Schedule]\nIsAlarm=1\nAlarmTime=7\nIsTenmetu=1\nTenmetuTime=45\nAlarmStyle=2",
         [](auto &s) {
             return s.Alarms == TAlarmSettings{true, 7, true, 45, TAlarmStyle::Both};
         }},
        // The lead times are not read while their option is off.
        {"[Schedule]\nIsAlarm=0\nAlarmTime=7\nIsTenmetu=0\nTenmetuTime=45",
         [](auto &s) {
             // The 7 and 45 in the file are passed over for the defaults 5 and 60.
             return s.Alarms == TAlarmSettings{false, 5, false, 60, TAlarmStyle::Box};
         }},
        {"[Weather]\nURL=https://weather.example.jp/forecast/3/16/4410/13101/",
         [](auto &s) {
             return s.Forecast.Source == TWeatherSource::Site &&
                    s.Forecast.Address == "https://weather.example.jp/forecast/3/16/4410/13101/";
         }},
        {"[Weather]\nSource=Jma\n[Jma]\nOffice=130000\nArea=130010",
         [](auto &s) {
             return s.Forecast.Source == TWeatherSource::Jma && s.Forecast.Place.Office == "130000" &&
                    s.Forecast.Place.Area == "130010";
         }},
        {"[CalDav]\nAddress=https://dav.example/cal/\nUser=hanako",
         [](auto &s) {
             return s.CalDav == TCalDavAccount{"https://dav.example/cal/", "hanako"};
         }},
        // Names do not mind letter case.
        {"[calendar]\ncount=4\n[schedule]\ntenmetutime=30",
         [](auto &s) { return s.Months.Count == 4 && s.Alarms.BlinkLead == 30; }},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(c.Holds(ReadText(c.Lines))) << c.Lines;
}

TEST(VeltraSettings, HandEditedValuesOutOfRangeReadAsTheDefault)
{
    // Values out of range are not moved to the nearest limit: Count=13 gives 2 and an opacity of
    // 300 gives 87. With seven days counted from 0, StartOfWeek=7 is one too far.
    const TVeltraSettings s = ReadText("[Calendar]\nCount=13\nShowMonth=2\nMonth=word\nAlphaBlendValue=300\n"
                                       "StartOfWeek=7\nMonthMode=-1\nWeekDayMode=2\n"
                                       "[Schedule]\nAlarmTime=0\nTenmetuTime=-3\nAlarmStyle=5\n");
    EXPECT_EQ(s.Months.Count, 2);
    EXPECT_EQ(s.Months.ShowMonth, 0);
    EXPECT_EQ(s.Months.MonthField, "12");
    EXPECT_EQ(s.Looks.AlphaBlend, 87);
    EXPECT_EQ(s.Week.StartOfWeek, 0);
    EXPECT_EQ(s.MonthMode, 0);
    EXPECT_EQ(s.Week.WeekDayMode, 0);
    EXPECT_EQ(s.Alarms, TAlarmSettings{});
}

TEST(VeltraSettings, AMonthsLooksFallBackOnWindowOneAndTheDialog)
{
    test::TTempFolder dir;
    // Some keys have an underscore before the window's number and some do not; the spelling must
    // match for a key to be found.
    test::WriteBytes(dir / "Config.ini", "[Calendar]\nBackColor_2=255\nTransparent2=1\nAlphaBlendValue_2=120\n"
                                         "AlphaBlendValue_3=400\nTextOutline1=1\nDayTextColor3=9\n");
    const TIniFile ini(dir / "Config.ini");
    // The two sources of defaults get different values, so the checks show which one was used:
    // opacity and text colours come from here, background, panel and outline from window 1.
    TLooks looks;
    looks.AlphaBlend = 50;
    looks.HolidayTextColor = 7;
    looks.DayTextColor = 8;
    TMonthLooks first;
    first.Back = 0x123456;
    first.Panel = 0x654321;
    first.TextOutline = true;

    // A see-through month is at 0 whatever its opacity key holds.
    const TMonthLooks two = ReadMonthLooks(ini, 2, first, looks);
    EXPECT_EQ(two.Back, 255);
    EXPECT_EQ(two.Panel, 0x654321);
    EXPECT_TRUE(two.Transparent);
    // Transparent2=1 wins over the 120 stored for this window.
    EXPECT_EQ(two.Alpha, 0);
    EXPECT_EQ(two.HolidayText, 7);
    EXPECT_EQ(two.DayText, 8);
    EXPECT_TRUE(two.TextOutline);

    const TMonthLooks three = ReadMonthLooks(ini, 3, first, looks);
    EXPECT_EQ(three.Back, 0x123456);
    // 400 is out of range, so the general 50 applies.
    EXPECT_EQ(three.Alpha, 50);
    EXPECT_EQ(three.DayText, 9);

    // Window 1 without an outline key of its own: off, as in a file from
    // before the outline.
    EXPECT_FALSE(ReadMonthLooks(TIniFile(dir / "missing.ini"), 1, first, looks).TextOutline);
    // Window 1 takes the outline from its own key alone. The true in "first" did not help the
    // absent file above, but TextOutline1=1 does here.
    EXPECT_TRUE(ReadMonthLooks(ini, 1, first, looks).TextOutline);
}

} // namespace
} // namespace veltra
