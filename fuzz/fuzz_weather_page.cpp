// The forecast page comes from a web site: any body, in any encoding and of
// any length, parses without a crash, and what the parser keeps stays within
// the ten days it knows.
#include "fuzz_check.h"
#include "weather_speech/weather_page.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace veltra;
    const std::string_view body(reinterpret_cast<const char *>(data), size);
    // 2025-03-05, the day of the seed pages' first heading.
    constexpr TDateTime today = 45721;
    const TWeatherPage page = ParseWeatherPage(body, today);
    if (!page.DateFound) {
        for (const auto &text : page.Texts)
            FUZZ_CHECK(text.empty());
        return 0;
    }
    FUZZ_CHECK(page.HasLines);
    for (const auto &text : page.Texts)
        FUZZ_CHECK(text.size() <= body.size());
    for (const auto &address : page.IconAddresses)
        FUZZ_CHECK(address.size() <= body.size());
    return 0;
}
