/*
 * Checks the table of settings keys against itself and against INI files. ForEachKey hands each
 * table entry to a generic callable, Sample turns an entry into a concrete key, and Other makes a
 * value that differs from its default. The tests built on these take in a new entry without being
 * changed. The remaining tests pin exact spellings and the reading of a hand-written file.
 */
#include "settings/config_keys.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <map>

namespace veltra {
namespace {

// Every entry with its numbers filled in: window or record 3, entry 4.
template <class F> void ForEachKey(F &&f)
{
    std::apply([&](const auto *...entry) { (f(*entry), ...); }, kConfigKeys);
}

template <class E> auto Sample(const E &entry)
{
    // Only the branch that fits the entry's Numbers is compiled, as an entry takes no number, one
    // or two.
    if constexpr (E::Numbers == TKeyNumber::None)
        return entry.Key();
    else if constexpr (E::Numbers == TKeyNumber::Both)
        return entry(3, 4);
    else
        return entry(3);
}

// A value of the key's type that is not `v`.
template <TIniType Y> TIniValue<Y> Other(const TIniValue<Y> &v)
{
    // A write that got lost would read back as the default, so the value must differ: true gives
    // false, 30 gives 31.
    if constexpr (Y == TIniType::Bool)
        return !v;
    else if constexpr (Y == TIniType::String)
        return v + "/x";
    else
        return v + 1;
}

TEST(ConfigKeys, NoTwoEntriesNameTheSameKey)
{
    // Numbered keys are tried with every number the program uses, so a name
    // that runs into another's ("DayTextColor" + 1 beside a "DayTextColor1")
    // is caught as well.
    std::map<std::string, std::string> owner; // folded section/name -> entry
    int entry = 0;
    ForEachKey([&](const auto &e) {
        using E = std::decay_t<decltype(e)>;
        const std::string id = std::string(e.Section) + "/" + std::string(e.Name);
        auto add = [&](const auto &key) {
            const std::string spelt = FoldIniName(key.Section) + "/" + FoldIniName(key.Name);
            // emplace keeps the first owner, so a later entry with the same spelling is compared
            // with it and the failure names both.
            const auto [it, fresh] = owner.emplace(spelt, id);
            EXPECT_TRUE(fresh || it->second == id) << spelt << " is both " << it->second << " and " << id;
        };
        // Going to 12 brings in two-digit numbers: a name ending in 1 with 2 added meets the bare
        // name with 12.
        for (int n = 0; n <= 12; ++n) {
            if constexpr (E::Numbers == TKeyNumber::None) {
                if (n == 0)
                    add(e.Key());
            } else if constexpr (E::Numbers == TKeyNumber::Both) {
                for (int k = 0; k <= 12; ++k)
                    add(e(n, k));
            } else {
                add(e(n));
            }
        }
        ++entry;
    });
    EXPECT_EQ(entry, static_cast<int>(std::tuple_size_v<decltype(kConfigKeys)>));
}

TEST(ConfigKeys, DefaultsReadFromAnEmptyFileAndWritesReadBack)
{
    test::TTempFolder dir;
    const std::string path = dir / "Config.ini";
    std::vector<TIniWrite> writes;
    ForEachKey([&](const auto &e) {
        const auto key = Sample(e);
        // Nothing is written until the loop is over, so each entry meets a file that does not
        // exist yet.
        const TIniFile empty(path);
        if (key.Default) {
            EXPECT_EQ(Read(empty, key), *key.Default) << key.Section << "/" << key.Name;
            writes.push_back(Set(key, Other<std::decay_t<decltype(e)>::Type>(*key.Default)));
        } else {
            // The reader must name its own fallback.
            EXPECT_THROW(Read(empty, key), std::logic_error) << key.Section << "/" << key.Name;
            using V = std::decay_t<decltype(*key.Default)>;
            // decltype only looks at the type, so the empty Default is not dereferenced; V{} is
            // the fallback handed in and expected back.
            EXPECT_EQ(ReadOr(empty, key, V{}), V{});
        }
    });
    TIniFile ini(path);
    ApplyIniWrites(ini, writes);
    // A second object, so the values read do not come from state held in ini.
    const TIniFile again(path);
    ForEachKey([&](const auto &e) {
        const auto key = Sample(e);
        if (key.Default) {
            EXPECT_EQ(Read(again, key), Other<std::decay_t<decltype(e)>::Type>(*key.Default))
                << key.Section << "/" << key.Name;
        }
    });
}

TEST(ConfigKeys, NumberedKeysAreSpeltAsTheFileHasThem)
{
    // The number may go into the section, the name or both; with two, the first goes to the
    // section: (2, 5) gives Schedule2 and MarkNo5.
    const struct {
        TIniKey<TIniType::Integer> Key;
        const char *Section, *Name;
    } integers[] = {
        {kCalFormLeft(3), "CalForm3", "Left"},
        {kCalFormHeight(12), "CalForm12", "Height"},
        {kCalendarAlphaBlendValueOf(3), "Calendar", "AlphaBlendValue_3"},
        {kScheduleMarkNo(2, 5), "Schedule2", "MarkNo5"},
        {kAllwaysScheduleDay(0), "AllwaysSchedule0", "Day"},
    };
    for (const auto &c : integers) {
        EXPECT_EQ(c.Key.Section, c.Section);
        EXPECT_EQ(c.Key.Name, c.Name);
    }
    EXPECT_EQ(kCalendarBackColorOf(2).Name, "BackColor_2");
    EXPECT_EQ(kCalendarPanelColorOf(2).Name, "PanelColor_2");
    EXPECT_EQ(kCalendarDayTextColorOf(11).Name, "DayTextColor11");
    EXPECT_EQ(kCalendarHolidayTextColorOf(1).Name, "HolidayTextColor1");
    EXPECT_EQ(kCalendarTransparentOf(4).Name, "Transparent4");
    EXPECT_EQ(kPersonalHolidayMonth(7).Section, "PerSonalHolidayValue7");
    EXPECT_EQ(kPersonalHolidayValue(7, 0).Section, "PersonalHolidayValue7");
    // Sunday and Saturday are holidays of every week unless the file says not.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(*kCalendarHolidayOfWeek(i).Default, i == 0 || i == 6) << i;
}

TEST(ConfigKeys, AFileAsTheProgramHasAlwaysWrittenItReadsThroughTheTable)
{
    test::TTempFolder dir;
    const std::string path = dir / "Config.ini";
    test::WriteBytes(path, "[Calendar]\r\nCount=5\r\nMonth=2019/05/01\r\nBackColor_2=255\r\nTransparent2=1\r\n"
                           "AlphaBlendValue_2=40\r\nHolidayOfWeek0=0\r\n"
                           "[CalForm2]\r\nLeft=-20\r\n"
                           "[Schedule]\r\nTenmetuTime=30\r\n"
                           "[PersonalHolidayValue1]\r\nMonth=2020/02/01\r\nValue3=1\r\n");
    const TIniFile ini(path);
    EXPECT_EQ(Read(ini, kCalendarCount), 5);
    EXPECT_EQ(ReadOr(ini, kCalendarMonth, 0), EncodeDate(2019, 5, 1));
    EXPECT_EQ(ReadOr(ini, kCalendarBackColorOf(2), 0), 255);
    EXPECT_TRUE(Read(ini, kCalendarTransparentOf(2)));
    // The fallback differs from the stored value, so a missed key would show as 87 instead of 40.
    EXPECT_EQ(ReadOr(ini, kCalendarAlphaBlendValueOf(2), 87), 40);
    EXPECT_FALSE(Read(ini, kCalendarHolidayOfWeek(0)));
    // Day 6 is absent from the file, so its default of true applies, while the entry for day 0
    // overrides the same default.
    EXPECT_TRUE(Read(ini, kCalendarHolidayOfWeek(6)));
    EXPECT_EQ(ReadOr(ini, kCalFormLeft(2), 0), -20);
    EXPECT_EQ(Read(ini, kScheduleTenmetuTime), 30);
    // The table spells this section PerSonalHolidayValue1 and the file does not, so the match must
    // ignore case.
    EXPECT_EQ(Read(ini, kPersonalHolidayMonth(1)), EncodeDate(2020, 2, 1));
    EXPECT_TRUE(Read(ini, kPersonalHolidayValue(1, 3)));
}

} // namespace
} // namespace veltra
