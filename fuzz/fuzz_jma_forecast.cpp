// The forecast document comes from the network: any body parses without a
// crash, and what the reader keeps is a date in order with a code of the
// families and texts that are whole UTF-8.
#include "fuzz_check.h"
#include "platform/utf8.h"
#include "weather_speech/jma_forecast.h"
#include "weather_speech/jma_icon.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace veltra;
    const std::string_view body(reinterpret_cast<const char *>(data), size);
    const TJmaForecast f = ParseJmaForecast(body, "130010");
    if (!f.Parsed) {
        FUZZ_CHECK(f.Days.empty() && f.Areas.empty());
        return 0;
    }
    for (const TJmaArea &area : f.Areas)
        FUZZ_CHECK(IsValidUtf8(area.Code) && IsValidUtf8(area.Name));
    TDateTime last = -1e9;
    for (const TJmaDay &day : f.Days) {
        FUZZ_CHECK(day.Date > last);
        last = day.Date;
        FUZZ_CHECK(day.Code == 0 || JmaIconFamily(day.Code) != 0);
        FUZZ_CHECK(!day.High || (*day.High >= -99 && *day.High <= 99));
        FUZZ_CHECK(!day.Low || (*day.Low >= -99 && *day.Low <= 99));
        const std::string text = JmaDayText(day);
        FUZZ_CHECK(IsValidUtf8(text));
        FUZZ_CHECK(text.empty() == (day.Code == 0));
        FUZZ_CHECK(JmaIconSvg(day.Code).empty() == (day.Code == 0));
    }
    if (!f.Days.empty())
        for (const TJmaDay &day : JmaTenDays(f, f.Days.front().Date))
            FUZZ_CHECK(IsValidUtf8(JmaDayText(day)));
    return 0;
}
