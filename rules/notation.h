// Era names and the notations of month captions and weekday names.
#pragma once

#include "platform/date_time.h"

#include <string>

namespace veltra {

// Month caption modes, by the item index of the month-notation list.
enum MonthMode {
    MonthModeYearMonthKanji = 0, // 2024年5月
    MonthModeYearSlashMonth = 1, // 2024/5
    MonthModeMonthKanji = 2,     // 5月
    MonthModeMonthNumber = 3,    // 5
    MonthModeEnglishYear = 4,    // May 2024 (the initial choice)
    MonthModeEnglish = 5,        // May
    MonthModeEra = 6,            // 令和6年5月
};

// Weekday notations, by the item index of the weekday-notation choice.
enum WeekDayMode {
    WeekDayModeJapanese = 0, // 日 月 ...
    WeekDayModeEnglish = 1,  // Sun Mon ...
};

// Era name, era year and "年" (令和6年, 平成1年); empty before 1868-01-01.
std::string EraYearText(TDateTime date);

// "January" ... "December"; empty outside 1-12.
std::string EnglishMonthName(int month);

// The caption of month `month` of `year` in a month mode. The era mode falls
// back to the year-month form when day 1 has no era. An unknown mode (say,
// from a hand-edited settings file) is written as the initial mode 4.
std::string MonthCaptionText(int year, int month, int monthMode);

// Name of weekday 0 = Sunday ... 6 = Saturday in a weekday notation; any
// other weekday number is taken modulo 7. An unknown notation is English.
std::string WeekdayName(int weekday, int weekDayMode);

// Text of column `column` (0 = leftmost) of the grid's weekday row when the
// week starts on `startOfWeek` (0 = Sunday).
std::string WeekdayHeaderText(int startOfWeek, int column, int weekDayMode);

} // namespace veltra
