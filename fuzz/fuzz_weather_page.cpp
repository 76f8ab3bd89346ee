// The forecast page comes from a web site: any body, in any encoding and of
// any length, parses without a crash, and what the parser keeps stays within
// the ten days it knows and the lengths it allows. Lengths are counted in
// characters: a byte that is not UTF-8 becomes U+FFFD, three bytes, so a text
// can hold more bytes than the page had.
#include "fuzz_check.h"
#include "platform/cp932.h"
#include "weather_speech/weather_page.h"
#include "weather_speech/wide_text.h"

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
    // Words of up to 100 characters, " ", two temperatures of up to 10 and
    // their "°C/" and "°C".
    constexpr std::size_t kLongestText = 100 + 1 + 10 + 3 + 10 + 2;
    // An address of up to 100 characters and its ".png".
    constexpr std::size_t kLongestAddress = 100 + 4;
    for (const auto &text : page.Texts) {
        FUZZ_CHECK(IsValidUtf8(text));
        FUZZ_CHECK(Utf8ToWide(text).size() <= kLongestText);
    }
    for (const auto &address : page.IconAddresses) {
        FUZZ_CHECK(IsValidUtf8(address));
        FUZZ_CHECK(Utf8ToWide(address).size() <= kLongestAddress);
    }
    return 0;
}
