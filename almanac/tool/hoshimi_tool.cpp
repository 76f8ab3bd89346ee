// hoshimi: prints what the almanac library gives for a day or a month.
// It is an ordinary caller of libhoshimi: names arrive in Shift-JIS and are
// converted to UTF-8 here.
#include "hoshimi.h"

#include <iconv.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr double DefaultLatitude = 35.6895; // Tokyo, Shinjuku
constexpr double DefaultLongitude = 139.6917;
constexpr double DefaultHeight = 0;

// The default place and the served dates are repeated here as text, so a change to
// DefaultLatitude, DefaultLongitude, DefaultHeight, FirstServed or LastServed has to be made here
// too.
const char *const HelpText =
    "使い方:\n"
    "  hoshimi day YYYY-MM-DD [--lat 緯度] [--lon 経度] [--height 標高]\n"
    "      その日の旧暦・六曜・節気・季節の日・日月の出入りと南中・月齢・干支・九星を表示します。\n"
    "  hoshimi month YYYY-MM\n"
    "      その月を一日一行で、旧暦・六曜・節気とともに表示します。\n"
    "  hoshimi --help\n"
    "      この説明を表示します。\n"
    "\n"
    "場所は世界測地系の度 (北緯・東経が正) とメートルで指定します。\n"
    "省略時は東京 (北緯 35.6895 度, 東経 139.6917 度, 標高 0 m) です。\n"
    "時刻はすべて日本標準時です。日付は 1900-03-01 から 2100-02-28 までを扱います。\n";

// Indexed by the weekday SetdataDll returns, so 0 is Sunday and 6 is Saturday.
const char *const WeekdayNames[7] = {"日", "月", "火", "水", "木", "金", "土"};

// A null pointer gives an empty string. If no converter can be opened the bytes come back
// unconverted, and text that fails to convert becomes "?".
std::string FromShiftJis(const char *text)
{
    if (!text)
        return {};
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return text;
    std::string in(text);
    // Four bytes of room for each input byte covers the growth: a one-byte half-width katakana
    // takes three bytes in UTF-8. Five input bytes get a 24-byte buffer, of which 23 are offered
    // to iconv.
    std::vector<char> out(in.size() * 4 + 4);
    char *src = in.data();
    std::size_t srcLeft = in.size();
    char *dst = out.data();
    std::size_t dstLeft = out.size() - 1;
    const std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    // iconv reports a bad or cut-off character this way; whatever was converted before it is
    // dropped.
    if (r == static_cast<std::size_t>(-1))
        return "?";
    // iconv has moved dst to the end of the converted bytes, so no terminating zero is needed.
    return std::string(out.data(), dst);
}

struct TDate {
    int Year = 0, Month = 0, Day = 0;
};

// By the Gregorian rule 2000 is a leap year, while 1900 and 2100, the two ends of the served
// range, are not.
bool IsLeapYear(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must already be known to be 1 to 12, because it indexes the table directly.
int DaysInMonth(int y, int m)
{
    static const int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : Days[m - 1];
}

// Reads exactly `digits` decimal digits.
bool ReadNumber(std::string_view s, std::size_t pos, std::size_t digits, int &value)
{
    if (pos + digits > s.size())
        return false;
    // From here on the caller's value is overwritten even when the read fails: "20x4" returns
    // false and leaves 20.
    value = 0;
    for (std::size_t i = pos; i < pos + digits; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

bool ParseYearMonth(std::string_view s, TDate &d)
{
    // The length is tested first, so s[4] exists when it is read.
    if (s.size() != 7 || s[4] != '-')
        return false;
    if (!ReadNumber(s, 0, 4, d.Year) || !ReadNumber(s, 5, 2, d.Month))
        return false;
    return d.Year >= 1 && d.Month >= 1 && d.Month <= 12;
}

// Accepts only the full ten characters, zero-padded. The first seven go through ParseYearMonth,
// which also guarantees the month that DaysInMonth needs; "2023-02-29" is refused because that
// month has 28 days.
bool ParseDate(std::string_view s, TDate &d)
{
    if (s.size() != 10 || s[7] != '-')
        return false;
    if (!ParseYearMonth(s.substr(0, 7), d) || !ReadNumber(s, 8, 2, d.Day))
        return false;
    return d.Day >= 1 && d.Day <= DaysInMonth(d.Year, d.Month);
}

// The formulas behind the exports (the weekday among them) hold from March
// 1900 to February 2100; outside, the library still answers, but with
// impossible days, so the tool refuses rather than print them as fact.
constexpr TDate FirstServed{1900, 3, 1};
constexpr TDate LastServed{2100, 2, 28};
const char *const ServedRange = "1900-03-01 から 2100-02-28 まで";

// A key for comparing dates, not a count of days. A month is at most 12 and a day at most 31, so
// the 32 slots of one month never run into the next: 1900-02-28 gives 729692 and 1900-03-01 gives
// 729697.
int Ordinal(const TDate &d)
{
    return (d.Year * 12 + d.Month) * 32 + d.Day;
}

bool IsServed(const TDate &d)
{
    return Ordinal(d) >= Ordinal(FirstServed) && Ordinal(d) <= Ordinal(LastServed);
}

// The whole text must be one finite number from low to high, both ends included. On failure the
// caller's value stays as it was.
bool ParseNumber(const char *text, double low, double high, double &value)
{
    if (!text || !*text)
        return false;
    // strtod sets errno on overflow but does not clear it on success, so an old error would
    // otherwise be taken for a new one.
    errno = 0;
    char *end = nullptr;
    const double v = std::strtod(text, &end);
    // The end test refuses trailing text such as "35abc". The isfinite test is needed for "nan",
    // which would pass both range comparisons.
    if (errno != 0 || *end != '\0' || !std::isfinite(v) || v < low || v > high)
        return false;
    value = v;
    return true;
}

// "HH:MM" for an hour of the day; events that the library settles on the
// neighbouring day keep that fact visible.
std::string ClockTime(double hour)
{
    // Only one day is shifted either way: -0.5 becomes "前日 23:30" and 25.25 becomes "翌日 01:15".
    std::string prefix;
    if (hour < 0) {
        prefix = "前日 ";
        hour += 24;
    } else if (hour >= 24) {
        prefix = "翌日 ";
        hour -= 24;
    }
    // Still outside the day after one shift means there is no usable time. Written as a negated
    // range so that NaN ends here as well.
    if (!(hour >= 0 && hour < 24))
        return "なし";
    long minutes = std::lround(hour * 60);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02ld:%02ld", minutes / 60, minutes % 60);
    return prefix + buf;
}

// A negative month marks a leap month: -4 and 12 give "閏4月12日".
std::string LunisolarText(int month, int day)
{
    std::string s = month < 0 ? "閏" : "";
    return s + std::to_string(std::abs(month)) + "月" + std::to_string(day) + "日";
}

struct TDayAlmanac {
    int Weekday = 0;
    int LunarMonth = 0, LunarDay = 0, Rokuyo = 0;
    std::string RokuyoName;
    // 27 lies outside the 0 to 26 that TermText accepts, so an untouched value prints as no term.
    int Term = 27;
    double TermHour = 0, EndLongitude = 0;
    std::string TermName;
};

// SetdataDll has to come first: the calls after it take no date, and work on the day and place it
// set. RunDay's later output relies on the same setting, so no other day may be set in between.
TDayAlmanac ComputeDay(const TDate &d, double lat, double lon, double height)
{
    TDayAlmanac a;
    int solarMonth = 0;
    a.Weekday = SetdataDll(lat, lon, height, d.Year, d.Month, d.Day, &solarMonth);
    a.RokuyoName = FromShiftJis(RokuyoDll(&a.LunarMonth, &a.LunarDay, &a.Rokuyo));
    a.TermName = FromShiftJis(SekkiDll(&a.Term, &a.TermHour, &a.EndLongitude));
    return a;
}

std::string TermText(const TDayAlmanac &a)
{
    if (a.Term < 0 || a.Term > 26)
        return "";
    return a.TermName + " " + ClockTime(a.TermHour);
}

// A rise, set or transit search that finds nothing leaves the library's
// previous event in place, so an hour identical to the last one reported
// means "no event"; the library starts with the hour 0.
class TEventReader {
public:
    // Sun and Moon share LastHour, so one reader has to see every such call in the order it is
    // made. A call that bypasses it would leave LastHour behind the library's last event.
    std::string Sun(int kind, const char *angleLabel)
    {
        double hour = 0, angle = 0;
        SunDll(kind, &hour, &angle);
        return Describe(hour, angle, angleLabel);
    }
    std::string Moon(int kind, const char *angleLabel)
    {
        double hour = 0, angle = 0;
        MoonDll(kind, &hour, &angle);
        return Describe(hour, angle, angleLabel);
    }

private:
    std::string Describe(double hour, double angle, const char *angleLabel)
    {
        // Exact comparison is right here, because a left-over hour is the very same value and not
        // a recomputed one. If sunset gave 17.5 and the next search gives 17.5 again, that search
        // found nothing.
        const bool stale = hour == LastHour;
        LastHour = hour;
        if (stale)
            return "なし";
        char buf[64];
        std::snprintf(buf, sizeof buf, " (%s %.1f°)", angleLabel, angle);
        return ClockTime(hour) + buf;
    }
    double LastHour = 0;
};

// "M月D日 HH:MM" of a seasonal day of the set year; in the first and the last
// served year one of them falls outside the served dates and is marked so.
std::string SeasonalDay(int year, int month, int kind)
{
    // KisetuDll takes no year and answers for the year already set; the year argument serves only
    // the range test. The month must match the kind: 2 for kind 1, 3 for kind 2, 9 for kind 3.
    double hour = 0;
    const int day = KisetuDll(kind, &hour);
    // For 1900 the February day comes before 1900-03-01, so only its month is printed.
    if (!IsServed({year, month, day}))
        return std::to_string(month) + "月 (範囲外)";
    return std::to_string(month) + "月" + std::to_string(day) + "日 " + ClockTime(hour);
}

void PrintSeasonalDays(const TDate &d)
{
    const std::string risshun = SeasonalDay(d.Year, 2, 1);
    const std::string shunbun = SeasonalDay(d.Year, 3, 2);
    const std::string shubun = SeasonalDay(d.Year, 9, 3);
    std::printf("季節の日 (%d年): 立春 %s / 春分 %s / 秋分 %s\n", d.Year, risshun.c_str(), shunbun.c_str(),
                shubun.c_str());
    // SeasonalDay returns finished text, so the plain day numbers are fetched again for the lines
    // below; the hour is not used.
    double hour = 0;
    const int risshunDay = KisetuDll(1, &hour);
    const int shunbunDay = KisetuDll(2, &hour);
    const int shubunDay = KisetuDll(3, &hour);
    // Setsubun is the day before risshun: a risshun on the 4th gives the 3rd.
    if (d.Month == 2)
        std::printf("  今月: 節分 2月%d日, 立春 2月%d日\n", risshunDay - 1, risshunDay);
    // Higan runs from three days before the equinox to three days after it: an equinox on the 20th
    // gives the 17th to the 23rd.
    if (d.Month == 3)
        std::printf("  今月: 彼岸入り 3月%d日, 春分 3月%d日, 彼岸明け 3月%d日\n", shunbunDay - 3, shunbunDay,
                    shunbunDay + 3);
    if (d.Month == 9)
        std::printf("  今月: 彼岸入り 9月%d日, 秋分 9月%d日, 彼岸明け 9月%d日\n", shubunDay - 3, shubunDay,
                    shubunDay + 3);
}

void PrintMoonAge()
{
    double age = 0, phase = 0;
    MoonageDll(12.0, &age, &phase);
    std::string phaseText;
    // 80.0 and 88.8 are markers, not hours. They are picked out first because the last branch
    // would put a new or full moon label in front of them.
    if (phase == 80.0)
        phaseText = "なし";
    else if (phase == 88.8)
        phaseText = "この日はなし";
    else
        phaseText = std::string(age > 13.5 && age < 16.5 ? "満月 " : "新月 ") + ClockTime(phase);
    // 99.0 marks an age that was not found and must not be printed as a number.
    if (age == 99.0)
        std::printf("月齢 (正午): 求まらず  新月・満月: %s\n", phaseText.c_str());
    else
        std::printf("月齢 (正午): %.1f  新月・満月: %s\n", age, phaseText.c_str());
}

void PrintEtoAndKyusei()
{
    static const char *const Labels[3] = {"年", "月", "日"};
    std::string eto, kyusei;
    // This loop has to finish before the star loop starts. Merged into one, the year star would be
    // read after the year's EtoDll call instead of after the day's.
    for (int kind = 1; kind <= 3; ++kind) {
        int stem = 0, branch = 0;
        eto += std::string(kind > 1 ? "  " : "") + Labels[kind - 1] + " " + FromShiftJis(EtoDll(kind, &stem, &branch));
    }
    // The nine stars read what the last EtoDll call left.
    for (int kind = 1; kind <= 3; ++kind) {
        int star = 0;
        kyusei += std::string(kind > 1 ? "  " : "") + Labels[kind - 1] + " " + FromShiftJis(KyuseiDll(kind, &star));
    }
    std::printf("干支: %s\n九星: %s\n", eto.c_str(), kyusei.c_str());
}

int RunDay(const TDate &d, double lat, double lon, double height)
{
    const TDayAlmanac a = ComputeDay(d, lat, lon, height);
    std::printf("%04d-%02d-%02d (%s)  北緯 %.4f 度 東経 %.4f 度 標高 %.0f m\n", d.Year, d.Month, d.Day,
                WeekdayNames[a.Weekday], lat, lon, height);
    std::printf("旧暦: %s  六曜: %s\n", LunisolarText(a.LunarMonth, a.LunarDay).c_str(), a.RokuyoName.c_str());
    const std::string term = TermText(a);
    std::printf("節気: %s  (日末の太陽黄経 %.4f°)\n", term.empty() ? "なし" : term.c_str(), a.EndLongitude);
    PrintSeasonalDays(d);

    // Each answer is stored in its own variable before printing. As direct arguments of printf the
    // calls could run in any order, and the reader depends on the order.
    TEventReader events;
    const std::string sunrise = events.Sun(1, "方位");
    const std::string transit = events.Sun(3, "高度");
    const std::string sunset = events.Sun(2, "方位");
    const std::string dawn = events.Sun(4, "方位");
    const std::string dusk = events.Sun(5, "方位");
    std::printf("日の出: %s  南中: %s  日の入り: %s\n", sunrise.c_str(), transit.c_str(), sunset.c_str());
    std::printf("薄明始め: %s  薄明終わり: %s\n", dawn.c_str(), dusk.c_str());
    // Kind 3 starts from the moonrise that kind 1 keeps.
    const std::string moonrise = events.Moon(1, "方位");
    const std::string moonset = events.Moon(2, "方位");
    const std::string moonTransit = events.Moon(3, "高度");
    std::printf("月の出: %s  月の南中: %s  月の入り: %s\n", moonrise.c_str(), moonTransit.c_str(), moonset.c_str());
    PrintMoonAge();
    PrintEtoAndKyusei();
    return 0;
}

// The caller has checked that every day of the month is served. Only Year and Month of the
// argument are read.
int RunMonth(const TDate &first)
{
    std::printf("%d年%d月\n", first.Year, first.Month);
    std::printf("日付        曜  旧暦        六曜  節気\n");
    for (int day = 1; day <= DaysInMonth(first.Year, first.Month); ++day) {
        const TDate d{first.Year, first.Month, day};
        // None of the columns is a rise, set or transit, so the place is passed as zeros.
        const TDayAlmanac a = ComputeDay(d, 0, 0, 0);
        std::string lunar = LunisolarText(a.LunarMonth, a.LunarDay);
        // Pad by display width: every character of these texts but the digits is double width.
        int width = 0;
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped, so each kanji
        // adds 2 once. "閏4月12日" measures 9 columns and gets 3 spaces, "4月1日" measures 6 and gets
        // 6.
        for (unsigned char c : lunar)
            if (c < 0x80)
                width += 1;
            else if ((c & 0xC0) != 0x80)
                width += 2;
        lunar.append(width < 12 ? 12 - width : 1, ' ');
        const std::string term = TermText(a);
        std::printf("%04d-%02d-%02d  %s  %s%s%s%s\n", d.Year, d.Month, d.Day, WeekdayNames[a.Weekday], lunar.c_str(),
                    a.RokuyoName.c_str(), term.empty() ? "" : "  ", term.c_str());
    }
    return 0;
}

// Exit code 2 stands for a bad command line and 1, from Finish, for output that could not be
// written.
int Fail(const std::string &message)
{
    std::fprintf(stderr, "hoshimi: %s\n使い方は hoshimi --help を見てください。\n", message.c_str());
    return 2;
}

int OutOfRange(const char *text)
{
    return Fail(std::string("対応する範囲の外です: ") + text + " (" + ServedRange + ")");
}

// printf into a full disk or a closed descriptor fails only when the buffer
// is flushed; without this check the tool would exit 0 with nothing written.
int Finish(int rc)
{
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    // Copied at once, before a later call can change errno.
    const int err = errno;
    // Both tests are needed: the last flush can succeed although an earlier write failed.
    if (flushed && !std::ferror(stdout))
        return rc;
    // An earlier failed write leaves only the error flag behind.
    std::fprintf(stderr, "hoshimi: 出力を書けません: %s\n", err != 0 ? std::strerror(err) : "書き込みに失敗しました");
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return Fail("コマンドがありません (day または month)");
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(HelpText, stdout);
        return Finish(0);
    }
    if (command == "day") {
        if (argc < 3)
            return Fail("日付がありません (YYYY-MM-DD)");
        TDate d;
        if (!ParseDate(argv[2], d))
            return Fail(std::string("日付が正しくありません: ") + argv[2]);
        if (!IsServed(d))
            return OutOfRange(argv[2]);
        // Options overwrite these defaults one by one; a repeated option keeps its last value.
        double lat = DefaultLatitude, lon = DefaultLongitude, height = DefaultHeight;
        for (int i = 3; i < argc; ++i) {
            const std::string option = argv[i];
            double *target = nullptr;
            double low = 0, high = 0;
            if (option == "--lat") {
                target = &lat, low = -90, high = 90;
            } else if (option == "--lon") {
                // East longitudes may be given as 0 to 360 or as -180 to 180.
                target = &lon, low = -180, high = 360;
            } else if (option == "--height") {
                target = &height, low = 0, high = 100000;
            } else {
                return Fail("知らないオプションです: " + option);
            }
            if (i + 1 >= argc)
                return Fail(option + " に値がありません");
            // Success writes straight into lat, lon or height through target.
            if (!ParseNumber(argv[i + 1], low, high, *target))
                return Fail(option + " の値が正しくありません: " + argv[i + 1]);
            // Steps over the value, so the loop sees option names only.
            ++i;
        }
        return Finish(RunDay(d, lat, lon, height));
    }
    if (command == "month") {
        if (argc < 3)
            return Fail("年月がありません (YYYY-MM)");
        if (argc > 3)
            return Fail(std::string("余分な引数があります: ") + argv[3]);
        TDate d;
        if (!ParseYearMonth(argv[2], d))
            return Fail(std::string("年月が正しくありません: ") + argv[2]);
        // A month is served when every day of it is.
        const TDate last{d.Year, d.Month, DaysInMonth(d.Year, d.Month)};
        // 1900-02 is refused and 1900-03 accepted; 2100-02 is accepted because its last day is the
        // 28th.
        if (!IsServed({d.Year, d.Month, 1}) || !IsServed(last))
            return OutOfRange(argv[2]);
        return Finish(RunMonth(d));
    }
    return Fail("知らないコマンドです: " + command);
}
