// The 116-byte font record: any bytes decode, and what the program writes back
// reads as the same font.
#include "fuzz_check.h"
#include "platform/cp932.h"
#include "settings/font_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

std::string Bytes(const std::array<std::uint8_t, veltra::kFontRecordSize> &record)
{
    return std::string(record.begin(), record.end());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace veltra;
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);

    const auto read = DecodeFontRecord(bytes);
    FUZZ_CHECK(read.has_value() == (size >= kFontRecordSize));
    if (!read)
        return 0;
    FUZZ_CHECK(IsValidUtf8(read->Name));

    // A name may lose its tail to the 100-byte field once; after that the
    // record must survive any number of saves unchanged.
    const auto once = DecodeFontRecord(Bytes(EncodeFontRecord(*read)));
    FUZZ_CHECK(once.has_value());
    FUZZ_CHECK(once->Charset == read->Charset && once->Size == read->Size && once->Style == read->Style &&
               once->Color == read->Color);
    FUZZ_CHECK(read->Name.compare(0, once->Name.size(), once->Name) == 0);
    const auto twice = DecodeFontRecord(Bytes(EncodeFontRecord(*once)));
    FUZZ_CHECK(twice.has_value() && *twice == *once);
    return 0;
}
