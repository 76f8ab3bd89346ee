/*
 * Turns a JSON forecast document into days with a weather code, a highest and a lowest
 * temperature, and such days into text, icon families and a ten-day table. ParseJmaForecast gives
 * the parsed array to a TReader, which takes the short-range part at index 0 and then the weekly
 * part at index 1. Both write through SetCode and SetTemperature into one map keyed by date, which
 * is where they meet. A value that cannot be read leaves its slot open instead of failing the
 * forecast. JmaDayText and JmaTenDays work on finished days and parse nothing.
 */
#include "weather_speech/jma_forecast.h"

#include "weather_speech/json_value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

namespace veltra {

namespace {

// Family is the icon group and need not be the code's own hundred: 102, 晴一時雨, belongs to 300, not
// 100.
struct TCodeRow {
    int Code;
    std::string_view Text;
    int Family;
};

// Searched from the top with the first match winning, so a second row for the same code would have
// no effect. A family must not be 0: JmaIconFamily returns 0 for codes it does not know, and
// ParseCode would then drop the code.
constexpr TCodeRow kCodes[] = {
    {100, "晴", 100},
    {101, "晴時々曇", 100},
    {102, "晴一時雨", 300},
    {103, "晴時々雨", 300},
    {104, "晴一時雪", 400},
    {105, "晴時々雪", 400},
    {106, "晴一時雨か雪", 300},
    {107, "晴時々雨か雪", 300},
    {108, "晴一時雨か雷雨", 300},
    {110, "晴後時々曇", 100},
    {111, "晴後曇", 100},
    {112, "晴後一時雨", 300},
    {113, "晴後時々雨", 300},
    {114, "晴後雨", 300},
    {115, "晴後一時雪", 400},
    {116, "晴後時々雪", 400},
    {117, "晴後雪", 400},
    {118, "晴後雨か雪", 300},
    {119, "晴後雨か雷雨", 300},
    {120, "晴朝夕一時雨", 300},
    {121, "晴朝の内一時雨", 300},
    {122, "晴夕方一時雨", 300},
    {123, "晴山沿い雷雨", 100},
    {124, "晴山沿い雪", 100},
    {125, "晴午後は雷雨", 300},
    {126, "晴昼頃から雨", 300},
    {127, "晴夕方から雨", 300},
    {128, "晴夜は雨", 300},
    {130, "朝の内霧後晴", 100},
    {131, "晴明け方霧", 100},
    {132, "晴朝夕曇", 100},
    {140, "晴時々雨で雷を伴う", 300},
    {160, "晴一時雪か雨", 400},
    {170, "晴時々雪か雨", 400},
    {181, "晴後雪か雨", 400},
    {200, "曇", 200},
    {201, "曇時々晴", 200},
    {202, "曇一時雨", 300},
    {203, "曇時々雨", 300},
    {204, "曇一時雪", 400},
    {205, "曇時々雪", 400},
    {206, "曇一時雨か雪", 300},
    {207, "曇時々雨か雪", 300},
    {208, "曇一時雨か雷雨", 300},
    {209, "霧", 200},
    {210, "曇後時々晴", 200},
    {211, "曇後晴", 200},
    {212, "曇後一時雨", 300},
    {213, "曇後時々雨", 300},
    {214, "曇後雨", 300},
    {215, "曇後一時雪", 400},
    {216, "曇後時々雪", 400},
    {217, "曇後雪", 400},
    {218, "曇後雨か雪", 300},
    {219, "曇後雨か雷雨", 300},
    {220, "曇朝夕一時雨", 300},
    {221, "曇朝の内一時雨", 300},
    {222, "曇夕方一時雨", 300},
    {223, "曇日中時々晴", 200},
    {224, "曇昼頃から雨", 300},
    {225, "曇夕方から雨", 300},
    {226, "曇夜は雨", 300},
    {228, "曇昼頃から雪", 400},
    {229, "曇夕方から雪", 400},
    {230, "曇夜は雪", 400},
    {231, "曇海上海岸は霧か霧雨", 200},
    {240, "曇時々雨で雷を伴う", 300},
    {250, "曇時々雪で雷を伴う", 400},
    {260, "曇一時雪か雨", 400},
    {270, "曇時々雪か雨", 400},
    {281, "曇後雪か雨", 400},
    {300, "雨", 300},
    {301, "雨時々晴", 300},
    {302, "雨時々止む", 300},
    {303, "雨時々雪", 400},
    {304, "雨か雪", 300},
    {306, "大雨", 300},
    {308, "雨で暴風を伴う", 300},
    {309, "雨一時雪", 400},
    {311, "雨後晴", 300},
    {313, "雨後曇", 300},
    {314, "雨後時々雪", 400},
    {315, "雨後雪", 400},
    {316, "雨か雪後晴", 300},
    {317, "雨か雪後曇", 300},
    {320, "朝の内雨後晴", 300},
    {321, "朝の内雨後曇", 300},
    {322, "雨朝晩一時雪", 400},
    {323, "雨昼頃から晴", 300},
    {324, "雨夕方から晴", 300},
    {325, "雨夜は晴", 300},
    {326, "雨夕方から雪", 400},
    {327, "雨夜は雪", 400},
    {328, "雨一時強く降る", 300},
    {329, "雨一時みぞれ", 300},
    {340, "雪か雨", 400},
    {350, "雨で雷を伴う", 300},
    {361, "雪か雨後晴", 400},
    {371, "雪か雨後曇", 400},
    {400, "雪", 400},
    {401, "雪時々晴", 400},
    {402, "雪時々止む", 400},
    {403, "雪時々雨", 400},
    {405, "大雪", 400},
    {406, "風雪強い", 400},
    {407, "暴風雪", 400},
    {409, "雪一時雨", 400},
    {411, "雪後晴", 400},
    {413, "雪後曇", 400},
    {414, "雪後雨", 400},
    {420, "朝の内雪後晴", 400},
    {421, "朝の内雪後曇", 400},
    {422, "雪昼頃から雨", 400},
    {423, "雪夕方から雨", 400},
    {425, "雪一時強く降る", 400},
    {426, "雪後みぞれ", 400},
    {427, "雪一時みぞれ", 400},
    {450, "雪で雷を伴う", 400},
};

// Indexed by the code's hundred minus one, so the order has to stay that of 100, 200, 300, 400.
constexpr std::string_view kFamilyWords[] = {"晴", "曇", "雨", "雪"};

// Accepts a null start and stops with null at the first key not found, so callers can chain
// lookups and test only the end result.
const TJsonValue *Path(const TJsonValue *v, std::initializer_list<std::string_view> keys)
{
    for (std::string_view key : keys) {
        if (!v)
            return nullptr;
        v = v->Find(key);
    }
    return v;
}

// The number must fill the text from end to end: "12" and "-5" are read, while empty text, "12a",
// "+5" and values too large for int give nothing.
std::optional<int> WholeNumber(std::string_view text)
{
    int n = 0;
    const char *end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, n);
    if (ec != std::errc() || ptr != end || text.empty())
        return std::nullopt;
    return n;
}

// "2025-01-02T17:00:00+09:00": the date as written (the service's times are
// Japan's) and the hour.
bool ParseTime(const TJsonValue &v, TDateTime &date, int &hour)
{
    // Thirteen characters reach just past the hour, which keeps the substr calls below in range;
    // what follows the hour is not looked at.
    if (!v.IsString() || v.Text.size() < 13 || v.Text[4] != '-' || v.Text[7] != '-' || v.Text[10] != 'T')
        return false;
    const std::string_view s = v.Text;
    const auto y = WholeNumber(s.substr(0, 4));
    const auto m = WholeNumber(s.substr(5, 2));
    const auto d = WholeNumber(s.substr(8, 2));
    const auto h = WholeNumber(s.substr(11, 2));
    if (!y || !m || !d || !h || *h < 0 || *h > 23)
        return false;
    hour = *h;
    // The hour is already written when the date turns out not to exist, so callers must not use
    // either output after a false return.
    return TryEncodeDate(*y, *m, *d, date);
}

// Returns 0 for anything without an icon family, and SetCode ignores 0. The table need not list
// the code: "199" is kept because its hundred gives family 100, while "500" becomes 0.
int ParseCode(const TJsonValue &v)
{
    if (!v.IsString() || v.Text.size() != 3)
        return 0;
    const auto code = WholeNumber(v.Text);
    return code && JmaIconFamily(*code) != 0 ? *code : 0;
}

std::optional<int> ParseTemperature(const TJsonValue &v)
{
    if (!v.IsString())
        return std::nullopt;
    const auto t = WholeNumber(v.Text);
    // Beyond what any place on Earth has seen: a broken value, not weather.
    if (!t || *t < -99 || *t > 99)
        return std::nullopt;
    return t;
}

struct TTime {
    TDateTime Date = 0;
    int Hour = 0;
};

// A time series' times; empty when any of them is unreadable.
std::vector<TTime> Times(const TJsonValue *series)
{
    const TJsonValue *defines = Path(series, {"timeDefines"});
    if (!defines || !defines->IsArray())
        return {};
    std::vector<TTime> times;
    for (const TJsonValue &item : defines->Items) {
        TTime t;
        // Values are matched to times by index. Skipping one bad time would shift all later values
        // to the wrong day, so the whole series is given up.
        if (!ParseTime(item, t.Date, t.Hour))
            return {};
        times.push_back(t);
    }
    return times;
}

const TJsonValue *Areas(const TJsonValue *series)
{
    const TJsonValue *areas = Path(series, {"areas"});
    return areas && areas->IsArray() ? areas : nullptr;
}

// An empty result means the area has no usable code; PickArea and the area list in Run both rely
// on that.
std::string AreaCode(const TJsonValue &area)
{
    const TJsonValue *code = Path(&area, {"area", "code"});
    return code && code->IsString() ? code->Text : std::string();
}

// The values of one of an area's arrays, only when there is one per time.
const TJsonValue *Values(const TJsonValue *area, std::string_view name, std::size_t count)
{
    const TJsonValue *values = area ? area->Find(name) : nullptr;
    // With unequal lengths an index would no longer name the right time, and the callers' loops
    // over the times could run past the end of Items.
    return values && values->IsArray() && values->Items.size() == count ? values : nullptr;
}

// The area with `code`, else the first.
const TJsonValue *PickArea(const TJsonValue *areas, std::string_view code, std::size_t &index)
{
    index = 0;
    if (!areas || areas->Items.empty())
        return nullptr;
    for (std::size_t i = 0; i < areas->Items.size(); ++i) {
        // An empty code must not be compared, since AreaCode is also empty for an area without a
        // code and the two would match. The index goes back to the caller because Run needs the
        // position to find the observation point.
        if (!code.empty() && AreaCode(areas->Items[i]) == code) {
            index = i;
            return &areas->Items[i];
        }
    }
    return &areas->Items.front();
}

// Fills one forecast from one document. The forecast is held by reference and must outlive the
// reader. Days is ordered by date, which is what puts F.Days in date order at the end of Run. Run
// appends to the forecast's lists, so a second call on the same reader would repeat their entries.
class TReader {
public:
    explicit TReader(TJmaForecast &f) : F(f) {}

    void Run(const TJsonValue &doc, std::string_view areaCode)
    {
        const TJsonValue *shortRange = doc.At(0);
        const TJsonValue *series = Path(shortRange, {"timeSeries"});
        const TJsonValue *report = Path(shortRange, {"reportDatetime"});
        TTime reported;
        const bool haveReport = report && ParseTime(*report, reported.Date, reported.Hour);

        const TJsonValue *weatherSeries = series ? series->At(0) : nullptr;
        const TJsonValue *areas = Areas(weatherSeries);
        if (areas) {
            for (const TJsonValue &a : areas->Items) {
                const TJsonValue *name = Path(&a, {"area", "name"});
                const std::string code = AreaCode(a);
                // An area lacking a code or a name is not offered in the list, yet PickArea below
                // can still fall back on it when it comes first.
                if (!code.empty() && name && name->IsString())
                    F.Areas.push_back({code, name->Text});
            }
        }
        std::size_t index = 0;
        const TJsonValue *area = PickArea(areas, areaCode, index);
        if (area) {
            F.Area.Code = AreaCode(*area);
            if (const TJsonValue *name = Path(area, {"area", "name"}); name && name->IsString())
                F.Area.Name = name->Text;
        }
        std::string pointCode;
        if (area) {
            const std::vector<TTime> times = Times(weatherSeries);
            if (const TJsonValue *codes = Values(area, "weatherCodes", times.size()))
                for (std::size_t i = 0; i < times.size(); ++i)
                    SetCode(times[i].Date, ParseCode(codes->Items[i]), true);
            // The observation points are listed in the order of the areas.
            const TJsonValue *tempSeries = series ? series->At(2) : nullptr;
            const TJsonValue *points = Areas(tempSeries);
            const TJsonValue *point = points ? points->At(index) : nullptr;
            if (point) {
                pointCode = AreaCode(*point);
                const std::vector<TTime> tempTimes = Times(tempSeries);
                if (const TJsonValue *temps = Values(point, "temps", tempTimes.size())) {
                    for (std::size_t i = 0; i < tempTimes.size(); ++i) {
                        // A slot before 9 o'clock is taken as the day's lowest and a later one as
                        // its highest: 00:00 sets Low, 09:00 sets High.
                        const TTime &t = tempTimes[i];
                        // After the morning the first slot repeats the day's
                        // highest: the report no longer forecasts a lowest.
                        const bool low = t.Hour < 9;
                        // With a report of the 5th at 17:00, the 00:00 slot of the 5th is skipped
                        // and that of the 6th is kept; a report at 05:00 keeps both. If the report
                        // time could not be read, nothing is skipped.
                        if (low && haveReport && t.Date == reported.Date && reported.Hour >= 9)
                            continue;
                        SetTemperature(t.Date, ParseTemperature(temps->Items[i]), low, true);
                    }
                }
            }
        }
        // Runs last because it needs the area and point chosen above. It gets the code of the
        // chosen area rather than the requested one, so that after a fallback both parts look for
        // the same area. An empty pointCode makes PickArea take the first weekly point.
        Weekly(doc.At(1), F.Area.Code, pointCode);
        for (const auto &[date, day] : Days)
            F.Days.push_back(day);
    }

private:
    void Weekly(const TJsonValue *weekly, std::string_view areaCode, std::string_view pointCode)
    {
        const TJsonValue *series = Path(weekly, {"timeSeries"});
        if (!series)
            return;
        // The position is of no use here: the weekly points are found by their own code, not by
        // the place of the area.
        std::size_t unused = 0;
        const TJsonValue *weatherSeries = series->At(0);
        if (const TJsonValue *area = PickArea(Areas(weatherSeries), areaCode, unused)) {
            const std::vector<TTime> times = Times(weatherSeries);
            if (const TJsonValue *codes = Values(area, "weatherCodes", times.size()))
                for (std::size_t i = 0; i < times.size(); ++i)
                    SetCode(times[i].Date, ParseCode(codes->Items[i]), false);
        }
        const TJsonValue *tempSeries = series->At(1);
        if (const TJsonValue *point = PickArea(Areas(tempSeries), pointCode, unused)) {
            const std::vector<TTime> times = Times(tempSeries);
            // The two arrays are checked separately, so when one is missing or has the wrong
            // length the other still counts.
            const TJsonValue *lows = Values(point, "tempsMin", times.size());
            const TJsonValue *highs = Values(point, "tempsMax", times.size());
            for (std::size_t i = 0; i < times.size(); ++i) {
                if (lows)
                    SetTemperature(times[i].Date, ParseTemperature(lows->Items[i]), true, false);
                if (highs)
                    SetTemperature(times[i].Date, ParseTemperature(highs->Items[i]), false, false);
            }
        }
    }

    // The short-range part is the more exact: the weekly one only fills
    // what it left open.
    void SetCode(TDateTime date, int code, bool shortRange)
    {
        // Returning before Day() matters: Day() creates the entry, and an unreadable code would
        // otherwise add an empty day to the forecast.
        if (code == 0)
            return;
        TJmaDay &day = Day(date);
        if (shortRange || day.Code == 0)
            day.Code = code;
    }

    void SetTemperature(TDateTime date, std::optional<int> value, bool low, bool shortRange)
    {
        if (!value)
            return;
        TJmaDay &day = Day(date);
        // Each date has one slot for the lowest and one for the highest. When several short-range
        // values fall into the same slot the last one stays, while a weekly value never replaces
        // one already there.
        std::optional<int> &slot = low ? day.Low : day.High;
        if (shortRange || !slot)
            slot = value;
    }

    TJmaDay &Day(TDateTime date)
    {
        // The lookup creates a missing day with default values, so the date has to be filled in
        // here.
        TJmaDay &day = Days[date];
        day.Date = date;
        return day;
    }

    TJmaForecast &F;
    std::map<TDateTime, TJmaDay> Days;
};

} // namespace

TJmaForecast ParseJmaForecast(std::string_view body, std::string_view areaCode)
{
    TJmaForecast forecast;
    const std::optional<TJsonValue> doc = ParseJson(body);
    if (!doc || !doc->IsArray())
        return forecast;
    // Set as soon as the body is a JSON array, so Parsed can be true for a forecast that holds no
    // days at all.
    forecast.Parsed = true;
    TReader(forecast).Run(*doc, areaCode);
    return forecast;
}

std::string JmaWeatherText(int code)
{
    for (const TCodeRow &row : kCodes) {
        if (row.Code == code)
            return std::string(row.Text);
    }
    // A code not in the table falls back on the plain word of its hundred: 199 gives 晴 and 499
    // gives 雪, while 99 and 500 give an empty text.
    const int family = code / 100;
    if (code < 100 || family > 4)
        return {};
    return std::string(kFamilyWords[family - 1]);
}

int JmaIconFamily(int code)
{
    for (const TCodeRow &row : kCodes) {
        if (row.Code == code)
            return row.Family;
    }
    if (code < 100 || code > 499)
        return 0;
    // Integer division drops the last two digits, so an unlisted 199 gives 100.
    return code / 100 * 100;
}

// Without weather words the temperatures are dropped too. The slash stays when only one
// temperature is known, which shows which one it is: code 101 with a high of 20 and a low of 10
// gives "晴時々曇 20°C/10°C", with the high alone "晴時々曇 20°C/", with the low alone "晴時々曇 /10°C".
std::string JmaDayText(const TJmaDay &day)
{
    std::string text = JmaWeatherText(day.Code);
    if (text.empty())
        return {};
    if (day.High || day.Low) {
        text += ' ';
        if (day.High)
            text += std::to_string(*day.High) + "°C";
        text += '/';
        if (day.Low)
            text += std::to_string(*day.Low) + "°C";
    }
    return text;
}

std::array<TJmaDay, 10> JmaTenDays(const TJmaForecast &forecast, TDateTime today)
{
    std::array<TJmaDay, 10> days{};
    const TDateTime first = std::floor(today);
    // The dates are set beforehand, so a day the forecast does not cover still carries its date,
    // with no weather.
    for (std::size_t i = 0; i < days.size(); ++i)
        days[i].Date = first + static_cast<double>(i);
    for (const TJmaDay &day : forecast.Days) {
        // For a today of 46000.5, first is 46000: a day dated 46003 goes to index 3, while 45999
        // with offset -1 and 46010 with offset 10 are left out.
        const double offset = day.Date - first;
        if (offset >= 0 && offset < static_cast<double>(days.size()))
            days[static_cast<std::size_t>(offset)] = day;
    }
    return days;
}

} // namespace veltra
