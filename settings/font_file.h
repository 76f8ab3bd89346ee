// The font records "Font.dat" and "Font_<n>.dat": one 116-byte record each,
// little-endian, the face name in code page 932.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltra {

inline constexpr std::size_t kFontRecordSize = 116;
inline constexpr std::size_t kFontNameBytes = 100;

enum TFontStyleBits : std::uint8_t {
    fsBold = 1,
    fsItalic = 2,
    fsUnderline = 4,
    fsStrikeOut = 8,
};

struct TFontFileRecord {
    std::string Name;         // UTF-8
    std::uint8_t Charset = 1; // 0 ANSI, 1 default, 128 Shift-JIS, ...
    std::int32_t Size = 0;    // points
    std::uint8_t Style = 0;   // TFontStyleBits
    std::int32_t Color = 0;   // 0x00BBGGRR

    bool operator==(const TFontFileRecord &) const = default;
};

// nullopt when fewer than kFontRecordSize bytes are given. Bytes past the
// record are ignored. A length byte over 100 is taken as 100.
std::optional<TFontFileRecord> DecodeFontRecord(std::string_view bytes);

// The name goes out in code page 932, cut to 100 bytes without splitting a
// character. A name that code page cannot hold goes out as UTF-8 (cut the same
// way), which DecodeFontRecord also reads, rather than as question marks that
// would never match an installed font.
std::array<std::uint8_t, kFontRecordSize> EncodeFontRecord(const TFontFileRecord &record);

// Larger than any screen shows a caption or a day number (a screen-high
// glyph on an 8K screen is about 3200 points, and the month windows stay
// within the screen). A size beyond it is a damaged record; taken as read it
// made every text layout, and the caption shrinking, run for minutes.
inline constexpr std::int32_t kMaxFontPoints = 1000;

// The first record of the file; nullopt for a missing, unreadable or short
// file. The size comes bounded to -kMaxFontPoints..kMaxFontPoints.
std::optional<TFontFileRecord> ReadFontFile(const std::string &path);

// Creates or replaces the file with the one record. Throws TFileError.
void WriteFontFile(const std::string &path, const TFontFileRecord &record);

} // namespace veltra
