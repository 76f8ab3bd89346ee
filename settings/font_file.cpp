#include "settings/font_file.h"

#include "platform/atomic_file.h"
#include "platform/cp932.h"

#include <algorithm>

namespace veltra {
namespace {

std::uint32_t GetLe32(std::string_view b, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

void PutLe32(std::array<std::uint8_t, kFontRecordSize> &b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Longest prefix of at most `limit` bytes that ends on a code page 932
// character boundary.
std::size_t Cp932Cut(std::string_view s, std::size_t limit)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t n = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ? 2 : 1;
        if (i + n > limit)
            break;
        i += n;
    }
    return std::min(i, s.size());
}

std::size_t Utf8Cut(std::string_view s, std::size_t limit)
{
    if (s.size() <= limit)
        return s.size();
    std::size_t i = limit;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        --i;
    return i;
}

} // namespace

std::optional<TFontFileRecord> DecodeFontRecord(std::string_view bytes)
{
    if (bytes.size() < kFontRecordSize)
        return std::nullopt;
    TFontFileRecord r;
    const std::size_t len = std::min<std::size_t>(static_cast<unsigned char>(bytes[0]), kFontNameBytes);
    const std::string_view name = bytes.substr(1, len);
    // UTF-8 first: a name in code page 932 with a double-byte character is
    // practically never valid UTF-8 (its lead bytes 0x81-0x9F are UTF-8
    // continuation bytes), while UTF-8 is often valid code page 932 as
    // half-width katakana.
    if (IsValidUtf8(name))
        r.Name = std::string(name);
    else
        r.Name = Cp932ToUtf8Lossy(name);
    r.Charset = static_cast<std::uint8_t>(bytes[101]);
    r.Size = static_cast<std::int32_t>(GetLe32(bytes, 104));
    r.Style = static_cast<std::uint8_t>(bytes[108]);
    r.Color = static_cast<std::int32_t>(GetLe32(bytes, 112));
    return r;
}

std::array<std::uint8_t, kFontRecordSize> EncodeFontRecord(const TFontFileRecord &record)
{
    std::array<std::uint8_t, kFontRecordSize> b{};
    std::string name;
    auto cp = Utf8ToCp932(record.Name);
    // Some half-width katakana pairs in code page 932 are also valid UTF-8
    // ("ﾃｽ" is "ý"); DecodeFontRecord would read those as the other font.
    if (cp && (!IsValidUtf8(*cp) || *cp == record.Name)) {
        name = std::move(*cp);
        name.resize(Cp932Cut(name, kFontNameBytes));
    } else {
        name = SanitizeUtf8(record.Name);
        name.resize(Utf8Cut(name, kFontNameBytes));
    }
    b[0] = static_cast<std::uint8_t>(name.size());
    for (std::size_t i = 0; i < name.size(); ++i)
        b[1 + i] = static_cast<std::uint8_t>(name[i]);
    b[101] = record.Charset;
    PutLe32(b, 104, static_cast<std::uint32_t>(record.Size));
    b[108] = record.Style;
    PutLe32(b, 112, static_cast<std::uint32_t>(record.Color));
    return b;
}

std::optional<TFontFileRecord> ReadFontFile(const std::string &path)
{
    std::string bytes;
    // Only the first record counts; a huge file is no font record at all.
    if (ReadFileBounded(path, bytes, 1024 * 1024) != TReadStatus::Ok)
        return std::nullopt;
    auto record = DecodeFontRecord(bytes);
    if (record)
        record->Size = std::clamp(record->Size, -kMaxFontPoints, kMaxFontPoints);
    return record;
}

void WriteFontFile(const std::string &path, const TFontFileRecord &record)
{
    const auto b = EncodeFontRecord(record);
    WriteFileAtomically(path, std::string_view(reinterpret_cast<const char *>(b.data()), b.size()));
}

} // namespace veltra
