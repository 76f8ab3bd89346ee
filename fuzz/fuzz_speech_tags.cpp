// The reading handed back by the reading service is tagged for the
// synthesiser: any text gets its tags without a crash, and every tag that
// is opened is closed, so the synthesiser never reads half a tag.
#include "fuzz_check.h"
#include "platform/cp932.h"
#include "weather_speech/speech_text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace veltra;
    const std::string_view reading(reinterpret_cast<const char *>(data), size);
    const std::string tagged = TagNumbers(reading);
    std::size_t from = 0;
    while ((from = tagged.find("<NUMK", from)) != std::string::npos) {
        const std::size_t close = tagged.find('>', from);
        FUZZ_CHECK(close != std::string::npos);
        from = close;
    }
    // Parts are whole characters, at most 64 of them (4 bytes each at most),
    // none empty; bytes that are not UTF-8 come back as replacement marks.
    for (const std::string &part : SplitForReading(reading)) {
        FUZZ_CHECK(!part.empty());
        FUZZ_CHECK(part.size() <= 64 * 4);
        FUZZ_CHECK(IsValidUtf8(part));
    }
    return 0;
}
