#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include <vector>

namespace veltra {
namespace {

struct TListened {
    TSettingsStore Store;
    std::vector<TSettingsParts> Told;
    TListened()
    {
        QObject::connect(&Store, &TSettingsStore::Changed, [this](TSettingsParts parts) { Told.push_back(parts); });
    }
};

TEST(SettingsStore, ApplyTakesOnlyTheNamedPartsAndTellsWhichChanged)
{
    TListened l;
    TVeltraSettings edited = l.Store.Current();
    edited.Looks.Month[2].Back = 0x112233;
    edited.Alarms.AlarmLead = 9;
    edited.SpeakPlan = false;
    // Live looks while the dialog is open: the alarm edit waits for the close.
    l.Store.Apply(edited, kLooksPart);
    EXPECT_EQ(l.Store.Current().Looks.Month[2].Back, 0x112233);
    EXPECT_EQ(l.Store.Current().Alarms.AlarmLead, 5);
    ASSERT_EQ(l.Told.size(), 1u);
    EXPECT_EQ(l.Told[0], kLooksPart);

    // At the close everything goes; only what differs is told.
    l.Store.Apply(edited, kAllParts);
    ASSERT_EQ(l.Told.size(), 2u);
    EXPECT_EQ(l.Told[1], kAlarmsPart | kSpeechPart);
    EXPECT_EQ(l.Store.Current().Alarms.AlarmLead, 9);
}

TEST(SettingsStore, AnUnchangedValueTellsNothing)
{
    TListened l;
    l.Store.Apply(l.Store.Current(), kAllParts);
    TVeltraSettings edited = l.Store.Current();
    edited.MonthMode = 2;
    l.Store.Apply(edited, kLooksPart | kMonthsPart);
    EXPECT_TRUE(l.Told.empty());
    // The month notation belongs to the weeks' part.
    l.Store.Apply(edited, kWeekPart);
    ASSERT_EQ(l.Told.size(), 1u);
    EXPECT_EQ(l.Told[0], kWeekPart);
}

} // namespace
} // namespace veltra
