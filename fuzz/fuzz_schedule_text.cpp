// Schedule text files: any bytes, with or without a byte-order mark, decode to
// UTF-8 lines, and a decoded file written back reads as the same text.
#include "fuzz_check.h"
#include "schedules/schedule_text.h"
#include "platform/cp932.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace veltra;
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);

    const TDecodedText decoded = DecodeText(bytes);
    FUZZ_CHECK(IsValidUtf8(decoded.Text));

    TTextEncoding encoding = decoded.Encoding;
    const std::string written = EncodeText(decoded.Text, encoding);
    const TDecodedText reread = DecodeText(written);
    FUZZ_CHECK(reread.Text == decoded.Text);
    FUZZ_CHECK(reread.Encoding == encoding);
    // The mark the file came with is kept unless the text forced UTF-8.
    FUZZ_CHECK(encoding == decoded.Encoding || encoding == TTextEncoding::Utf8Bom);

    const TLineList lines = TextToLines(decoded.Text);
    for (const std::string &line : lines)
        FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);
    FUZZ_CHECK(TextToLines(LinesToText(lines)) == lines);
    return 0;
}
