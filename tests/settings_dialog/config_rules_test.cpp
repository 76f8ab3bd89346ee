/*
 * Checks, without opening a window, the rules that turn what stands in the settings dialog into
 * values and writes for Config.ini. Typed texts are first judged and corrected; the settings then
 * become an ordered list of TIniWrite entries, which ApplyIniWrites carries out on a file. Some
 * tests look only at that list, by section and key, while others apply it in a temporary folder
 * and read the result back through a second reader or through ReadVeltraSettings. OptionsWrites
 * also reports through its reference argument whether the weather address was refused, and then
 * leaves that address out of the list.
 */
#include "settings_dialog/config_rules.h"

#include "settings/jma_place.h"
#include "settings/ini_file.h"
#include "settings/veltra_settings.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace veltra {
namespace {

// The same text can pass one rule and fail the other: " 15 " is a lead time of 15 but no valid
// count. A number too large for an int, such as 99999999999, is treated like a word and not
// wrapped or cut.
TEST(ConfigRules, TypedNumbersBecomeTheirDefaultsWhenTheyAreNoPositiveNumber)
{
    // Lead time (alarm default 5) and months count (0: refused) of one text.
    struct {
        const char *Text;
        int LeadTime, Count;
    } const cases[] = {
        {"7", 7, 7},    {" 15 ", 15, 0}, {"+12", 12, 12}, {"0", 5, 0},           {"-3", 5, 0},
        {"word", 5, 0}, {"", 5, 0},      {"1.5", 5, 0},   {"99999999999", 5, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(LeadTimeToWrite(c.Text, 5), c.LeadTime) << c.Text;
        EXPECT_EQ(CalendarCountField(c.Text), c.Count) << c.Text;
    }
    EXPECT_EQ(LeadTimeToWrite("abc", 60), 60);
    // -1 means the number is not in the list, so the dialog has to show it as typed text. Indexes
    // count from 0: 120 is the fifteenth blink time.
    EXPECT_EQ(LeadTimeItemIndex(kAlarmTimeItems, 7), -1);
    EXPECT_EQ(LeadTimeItemIndex(kTenmetuTimeItems, 120), 14);
}

// With a screen of 1600, 150 is raised to 200 and 5000 cut to 1600, both marked as corrected,
// while 640 passes unchanged. A text that is no usable number is refused instead of being
// corrected.
TEST(ConfigRules, SizeFieldsAreRefusedOrCutToTheScreenAndTo200)
{
    struct {
        const char *Text;
        bool Valid;
        int Value;
        bool Corrected;
    } const cases[] = {
        {"150", true, 200, true}, {"5000", true, 1600, true}, {"640", true, 640, false},        {"", false, 0, false},
        {"-1", false, 0, false},  {"wide", false, 0, false},  {"99999999999", false, 0, false},
    };
    for (const auto &c : cases) {
        const TSizeField f = CheckCalendarSize(c.Text, 1600);
        EXPECT_EQ(f.Valid, c.Valid) << c.Text;
        // For a refused text only Valid is checked, so callers should not rely on the other two
        // fields then.
        if (c.Valid) {
            EXPECT_EQ(f.Value, c.Value) << c.Text;
            EXPECT_EQ(f.Corrected, c.Corrected) << c.Text;
        }
    }
}

TEST(ConfigRules, ListTexts)
{
    const std::vector<std::string> may2019{"\"2019年5月\"", "\"2019/5\"", "\"5月\"",       "\"5\"",
                                           "\"May 2019\"",  "\"May\"",    "\"令和1年5月\""};
    // The order is part of the rule, because the month mode is kept as an index into this list.
    // The era year is passed in as finished text and only the month is added to it.
    EXPECT_EQ(MonthModeItems(2019, 5, "令和1年"), may2019);
    EXPECT_EQ(MonthModeItems(1850, 1, "").back(), "該当なし");
    const std::vector<std::string> lists{"すべての月", "2019/11", "2019/12", "2020/01"};
    // Three months from November 2019 run over the year's end into 2020/01. The entry for all
    // months comes first, so entry n belongs to the n-th month.
    EXPECT_EQ(TekiyoItems(2019, 11, 3), lists);
}

TEST(ConfigRules, UnappliedMonthsEditsFollowWindowOne)
{
    // Any year counts as the current month: only the month number is compared.
    const TMonthsFields current = TidyMonthsEdits(2025, 12, 12);
    EXPECT_EQ(current.ShowMonth, 0);
    EXPECT_FALSE(current.SetYearMonth);
    const TMonthsFields other = TidyMonthsEdits(2027, 3, 12);
    EXPECT_EQ(other.ShowMonth, 1);
    EXPECT_TRUE(other.SetYearMonth);
    EXPECT_EQ(other.Year, 2027);
    EXPECT_EQ(other.Month, 3);
}

// Keeps the order of the writes, so a comparison with its result checks order as well as content.
std::vector<std::string> Keys(const std::vector<TIniWrite> &ops)
{
    std::vector<std::string> keys;
    for (const TIniWrite &op : ops)
        keys.push_back(op.Section + "/" + op.Key);
    return keys;
}

TEST(ConfigRules, LooksAreWrittenDialogValueFirstThenEachShownWindow)
{
    TVeltraSettings s;
    s.Looks.BackColor = 1;
    s.MonthMode = 4;
    s.Week.WeekDayMode = 1;
    // One entry per shown window. Of the last three values, the first becomes Transparent, the
    // second AlphaBlendValue and the third TextOutline; the numbers differ so that a mix-up of
    // windows or fields shows.
    const auto ops = LooksWrites(s, {{11, 12, 13, 14, true, 0, false}, {21, 22, 23, 24, false, 120, true}});
    const std::vector<std::string> head{
        "Calendar/BackColor",         "Calendar/BackColor_1",       "Calendar/BackColor_2",
        "Calendar/Transparent1",      "Calendar/Transparent2",      "Calendar/PanelColor",
        "Calendar/PanelColor_1",      "Calendar/PanelColor_2",      "Calendar/HolidayTextColor",
        "Calendar/HolidayTextColor1", "Calendar/HolidayTextColor2", "Calendar/DayTextColor",
        "Calendar/DayTextColor1",     "Calendar/DayTextColor2",     "Calendar/AlphaBlendValue",
        "Calendar/AlphaBlendValue_1", "Calendar/AlphaBlendValue_2", "Calendar/TextOutline1",
        "Calendar/TextOutline2"};
    const auto keys = Keys(ops);
    // 19 names in the head and 23 after it make 42. Stopping here on a wrong count keeps the
    // indexes below inside the list.
    ASSERT_EQ(keys.size(), head.size() + 7 + 5 + 7 + 4);
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + head.size()), head);
    EXPECT_EQ(ops[3].Integer, 1); // Transparent1
    EXPECT_EQ(ops[4].Integer, 0); // Transparent2
    // Index 14 is the dialog's own opacity, 15 that of window 1 and 16 that of window 2, which was
    // given 120.
    EXPECT_EQ(ops[16].Integer, 120);
    EXPECT_EQ(ops[17].Integer, 0); // TextOutline1
    EXPECT_EQ(ops[18].Integer, 1);
    EXPECT_EQ(keys.back(), "Calendar/SameSize");
}

// What the close writes reads back as it was: a key written under another
// name, type or number than it is read would come back as its default.
TEST(ConfigRules, SettingsReadBackAsTheCloseWroteThem)
{
    // The same number goes into the defaults used for reading below, so both sides start from
    // equal settings.
    TVeltraSettings s = FirstStartSettings(46372);
    s.Months.Count = 2;
    // Each colour has its own value, so two exchanged keys cannot cancel out.
    s.Looks.BackColor = 0x010203;
    s.Looks.PanelColor = 0x040506;
    s.Looks.HolidayTextColor = 0x070809;
    s.Looks.DayTextColor = 0x0A0B0C;
    s.Looks.AlphaBlend = 200;
    s.Looks.SameSize = false;
    s.Week = {3, 0, {false, true, false, false, false, false, false}, {false, true, false, false, true}, {true}};
    s.MonthMode = 6;
    s.Alarms = {true, 7, true, 45, TAlarmStyle::Both};
    s.SpeakPlan = false;
    s.Forecast.Source = TWeatherSource::Jma;
    s.Forecast.Place.Office = "130000";
    s.Forecast.Place.Area = "130010";
    const std::vector<TMonthLooks> months{{11, 12, 13, 14, false, 90, true}, {21, 22, 23, 24, true, 0, false}};

    // The options tab's state for the same settings, filled field by field because OptionsWrites
    // takes the dialog's view and not TVeltraSettings.
    TOptionsState o;
    o.SpeakPlan = s.SpeakPlan;
    o.IsAlarm = s.Alarms.Alarm;
    o.AlarmTime = s.Alarms.AlarmLead;
    o.IsTenmetu = s.Alarms.Blink;
    o.TenmetuTime = s.Alarms.BlinkLead;
    o.UseJma = true;
    o.JmaOffice = s.Forecast.Place.Office;
    o.JmaArea = s.Forecast.Place.Area;
    o.AlarmStyle = StoredAlarmStyle(s.Alarms.Style);
    bool refused = false;
    std::vector<TIniWrite> writes = LooksWrites(s, months);
    for (const auto &more : {OptionsWrites(o, refused), WeatherSourceWrites(o), AlarmStyleWrites(o)})
        writes.insert(writes.end(), more.begin(), more.end());
    writes.push_back(Set(kCalendarCount, s.Months.Count));

    test::TTempFolder dir;
    TIniFile ini(dir / "Config.ini");
    // The file starts empty, so whatever is read back below comes from these writes or from the
    // defaults.
    ApplyIniWrites(ini, writes);
    const TVeltraSettings back = ReadVeltraSettings(ini, FirstStartSettings(46372), 46372);
    EXPECT_EQ(back.Months.Count, 2);
    EXPECT_EQ(back.Week, s.Week);
    EXPECT_EQ(back.MonthMode, s.MonthMode);
    EXPECT_EQ(back.Alarms, s.Alarms);
    EXPECT_EQ(back.SpeakPlan, s.SpeakPlan);
    EXPECT_EQ(back.Forecast.Source, s.Forecast.Source);
    EXPECT_EQ(back.Forecast.Place, s.Forecast.Place);
    // The fonts are filled in from s so that the rest can be compared as one value, including
    // fields added to TLooks later.
    TLooks looks = back.Looks;
    looks.CalendarFont = s.Looks.CalendarFont; // Font.dat, not Config.ini
    looks.SystemFont = s.Looks.SystemFont;
    EXPECT_EQ(looks, s.Looks);
    // Windows count from 1 and the vector from 0: window 1 must give back months[0], with its
    // opacity of 90.
    for (int n = 1; n <= 2; ++n)
        EXPECT_EQ(ReadMonthLooks(ini, n, back.Looks.Month[1], back.Looks), months[n - 1]) << n;
}

TEST(ConfigRules, OptionsAtCloseAndTheRefusedAddress)
{
    // Starts as true to show that OptionsWrites clears the flag itself and does not only set it.
    bool refused = true;
    TOptionsState s;
    auto ops = OptionsWrites(s, refused);
    EXPECT_FALSE(refused);
    // With no address entered, the key is deleted rather than written without a value.
    EXPECT_EQ(ops.front().Kind, TIniWrite::TKind::Delete);
    EXPECT_EQ(Keys(ops),
              (std::vector<std::string>{"Weather/URL", "Calendar/SpeakPlan", "Schedule/IsAlarm", "Schedule/AlarmTime",
                                        "Schedule/IsTenmetu", "Schedule/TenMetuTime"}));

    // Two changes take two keys out of the six: the refused address drops Weather/URL, the cleared
    // alarm box drops Schedule/AlarmTime. The blink box is still on, so its lead time stays.
    s.WeatherField = "https://elsewhere.example/";
    s.IsAlarm = false;
    s.AlarmTime = 7;
    ops = OptionsWrites(s, refused);
    EXPECT_TRUE(refused);
    // Neither the refused address nor the lead time of a cleared box.
    EXPECT_EQ(Keys(ops), (std::vector<std::string>{"Calendar/SpeakPlan", "Schedule/IsAlarm", "Schedule/IsTenmetu",
                                                   "Schedule/TenMetuTime"}));

    s.AcceptedAddress = "https://weather.example.jp/forecast/a/b/c/d/";
    // The field only has to begin with the accepted address. It is written as typed, with the
    // extra x.
    s.WeatherField = s.AcceptedAddress + "x";
    ops = OptionsWrites(s, refused);
    EXPECT_FALSE(refused);
    EXPECT_EQ(ops.front().Text, s.WeatherField);
}

// While the weather service is in use, the site address is not judged at all. The list holds
// neither a write nor a delete for Weather/URL, so an address already in the file stays as it is.
TEST(ConfigRules, WithTheWeatherServiceTheSiteAddressIsKeptNotRefused)
{
    TOptionsState s;
    s.UseJma = true;
    s.WeatherField = "https://elsewhere.example/";
    bool refused = true;
    const auto ops = OptionsWrites(s, refused);
    EXPECT_FALSE(refused);
    EXPECT_EQ(Keys(ops), (std::vector<std::string>{"Calendar/SpeakPlan", "Schedule/IsAlarm", "Schedule/AlarmTime",
                                                   "Schedule/IsTenmetu", "Schedule/TenMetuTime"}));

    test::TTempFolder dir;
    const std::string path = dir / "Config.ini";
    s.JmaOffice = "130000";
    s.JmaArea = "130010";
    {
        TIniFile ini(path);
        ApplyIniWrites(ini, WeatherSourceWrites(s));
        // Read through a second object while the first is still open, so ApplyIniWrites must have
        // brought the changes to disk by itself.
        const TIniFile again(path);
        EXPECT_EQ(WeatherSourceOf(again), TWeatherSource::Jma);
        EXPECT_EQ(ReadJmaPlace(again).Office, "130000");
        EXPECT_EQ(ReadJmaPlace(again).Area, "130010");
    }
    // Back to the site: the choice of place is forgotten only when cleared.
    s.UseJma = false;
    // Only the area is cleared. Its key disappears from the file, while the office 130000 is
    // written again although the site is now the source.
    s.JmaArea.clear();
    TIniFile ini(path);
    ApplyIniWrites(ini, WeatherSourceWrites(s));
    const TIniFile again(path);
    EXPECT_EQ(WeatherSourceOf(again), TWeatherSource::Site);
    EXPECT_EQ(ReadJmaPlace(again).Office, "130000");
    EXPECT_FALSE(again.ValueExists("Jma", "Area"));
}

TEST(ConfigRules, AppliedToTheFileWithTheLeadTimeOfAClearedBoxKept)
{
    test::TTempFolder dir;
    const std::string path = dir / "Config.ini";
    {
        TIniFile ini(path);
        ini.WriteString("Weather", "URL", "https://old/");
        // 25 is neither a default nor a value set below, so finding it again proves that the key
        // was left alone.
        ini.WriteInteger("Schedule", "AlarmTime", 25);
    }
    TOptionsState s;
    s.IsAlarm = false;
    s.TenmetuTime = 7;
    bool refused = false;
    TIniFile ini(path);
    ApplyIniWrites(ini, OptionsWrites(s, refused));
    const TIniFile again(path);
    EXPECT_FALSE(again.ValueExists("Weather", "URL"));
    EXPECT_EQ(again.ReadInteger("Schedule", "AlarmTime", 0), 25);
    // The fallback is true, so false can only come from the file.
    EXPECT_FALSE(again.ReadBool("Schedule", "IsAlarm", true));
    // Written as Schedule/TenMetuTime and read in small letters: section and key are found
    // whatever their case.
    EXPECT_EQ(again.ReadInteger("schedule", "tenmetutime", 0), 7);
}

} // namespace
} // namespace veltra
