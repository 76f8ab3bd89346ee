/*
 * Works out what the menu shows and opens as plain values, without touching a widget. PrepareMenu
 * turns the opener and the place into item states and the numbers the commands need later; the
 * caller copies them onto its items. The remaining functions build the article address, the clock
 * format and the captions of the count items from their arguments alone, and no state is kept
 * between calls.
 */
#include "app/popup_menu.h"

#include <cstdio>

namespace veltra {
namespace {

constexpr const char *kWhatDayPlain = "この日何の日?(&W)";
constexpr const char *kEditSchedulePlain = "予定の登録(&D)";

std::string DayCaption(const char *words, int month, int day, const char *accel)
{
    return std::string(words) + " " + std::to_string(month) + "月" + std::to_string(day) + "日" + accel;
}

} // namespace

TMenuPreparation PrepareMenu(TMenuOpener opener, const TMenuPlace &place)
{
    TMenuPreparation p;
    // Grey unless a grid opening finds a real day further down.
    p.WhatDay = {kWhatDayPlain, false, std::nullopt};
    if (opener == TMenuOpener::Tray) {
        p.TransparentColor.Enabled = false;
        p.ShowTime.Enabled = false;
        return p;
    }
    const int n = place.CalNo;
    p.ActiveCalFormNo = n;
    p.TransparentColor = {std::nullopt, true, place.Transparent};
    p.ShowTime = {std::nullopt, n >= 2, place.ShowTimeCalendarNo == n};
    p.EditSchedule = {kEditSchedulePlain, false, std::nullopt};
    if (opener == TMenuOpener::Grid) {
        p.NoTransparentColor.Checked = place.CurrentAlpha == 255;
        TDateTime day = 0;
        // Day 0 fails the first test and a date that cannot exist fails the second; both keep the
        // plain grey captions and leave the earlier date alone.
        if (place.Day >= 1 && TryEncodeDate(place.Year, place.Month, place.Day, day)) {
            p.WhatDay = {DayCaption("この日何の日?", place.Month, place.Day, "(&W)"), true, std::nullopt};
            p.EditSchedule = {DayCaption("予定の登録", place.Month, place.Day, "(&D)"), true, std::nullopt};
            p.TempScheduleDate = day;
            p.ScheduleFormNo = n;
        }
    }
    return p;
}

std::string WhatDayAddress(const std::string &articleBase, int month, int day)
{
    std::string base = articleBase;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    const std::string page = std::to_string(month) + "月" + std::to_string(day) + "日";
    std::string encoded;
    // The type has to be unsigned: as a signed char the bytes of 月 would be negative, pass as
    // ASCII and stay unencoded. May 3 gives 5%E6%9C%883%E6%97%A5.
    for (unsigned char c : page) {
        if (c < 0x80) {
            encoded += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            encoded += hex;
        }
    }
    return base + "/wiki/" + encoded;
}

std::string ClockTimeFormat(const std::string &localeLongTimeFormat)
{
    // Quoted literal text in a format is not an hour field.
    bool quoted = false;
    // The first unquoted hour letter decides: "HH:mm" gives two digits, "h:mm" one, and a format
    // without an hour falls through to one.
    for (std::size_t i = 0; i < localeLongTimeFormat.size(); ++i) {
        const char c = localeLongTimeFormat[i];
        if (c == '\'')
            quoted = !quoted;
        else if (!quoted && (c == 'H' || c == 'h'))
            return i + 1 < localeLongTimeFormat.size() && localeLongTimeFormat[i + 1] == c ? "HH:mm:ss" : "H:mm:ss";
    }
    return "H:mm:ss";
}

std::string CountItemCaption(int n)
{
    if (n >= 1 && n <= 9)
        return "&" + std::to_string(n);
    if (n == 10)
        return "1&0";
    return std::to_string(n);
}

} // namespace veltra
