// Code page 932 in both directions and the UTF-8 checks the readers rely on.
#include "fuzz_check.h"
#include "platform/cp932.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace veltra;
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);

    const auto strict = Cp932ToUtf8(bytes);
    const std::string lossy = Cp932ToUtf8Lossy(bytes);
    FUZZ_CHECK(IsValidUtf8(lossy));
    if (strict) {
        FUZZ_CHECK(IsValidUtf8(*strict));
        FUZZ_CHECK(*strict == lossy);
    }

    // Whatever is written as code page 932 must read back as the same text;
    // a look-alike would silently change what the user typed.
    for (const std::string_view text : {bytes, std::string_view(lossy)}) {
        if (const auto back = Utf8ToCp932(text)) {
            const auto again = Cp932ToUtf8(*back);
            FUZZ_CHECK(again.has_value());
            FUZZ_CHECK(*again == text);
        }
    }

    const std::string clean = SanitizeUtf8(bytes);
    FUZZ_CHECK(IsValidUtf8(clean));
    if (IsValidUtf8(bytes))
        FUZZ_CHECK(clean == bytes);
    return 0;
}
