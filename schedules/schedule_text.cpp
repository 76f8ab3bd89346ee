/*
 * Turns the bytes of a schedule file into UTF-8 text and back, and text into lines and back.
 * DecodeText chooses a decoder by the mark at the start of the bytes and reports which encoding it
 * found. Passing that encoding to EncodeText puts the same mark back. Text is cleaned to valid
 * UTF-8 on the way out, because the UTF-16 writer depends on it.
 */
#include "schedules/schedule_text.h"

#include "platform/cp932.h"

namespace veltra {
namespace {

// None of the marks holds a zero byte, so the length taken from the literal covers the whole mark.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";
constexpr char32_t kReplacement = 0xFFFD;

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian)
{
    std::string out;
    out.reserve(bytes.size());
    const size_t units = bytes.size() / 2;
    auto unit = [&](size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[2 * i]);
        const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
        return bigEndian ? (char32_t(a) << 8 | b) : (char32_t(b) << 8 | a);
    };
    for (size_t i = 0; i < units; ++i) {
        const char32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            const char32_t lo = unit(i + 1);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                // The units D83D DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra ++i
                // steps over the low half, which would otherwise come out again as U+FFFD.
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                ++i;
                continue;
            }
        }
        // A surrogate without its partner becomes one U+FFFD. The unit after it is not consumed
        // and is decoded on its own in the next round.
        AppendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : u);
    }
    // An odd last byte cannot form a unit; it leaves a U+FFFD instead of vanishing.
    if (bytes.size() % 2 != 0)
        AppendUtf8(out, kReplacement);
    return out;
}

// `text` is valid UTF-8 here.
std::string Utf8ToUtf16(std::string_view text, bool bigEndian)
{
    std::string out;
    out.reserve(text.size() * 2);
    auto put = [&](char32_t u) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    };
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        char32_t cp;
        size_t n;
        // The lead byte alone decides the length, which holds only for valid UTF-8: a stray
        // continuation byte would pass for a two-byte lead.
        if (c < 0x80) {
            cp = c;
            n = 1;
        } else if (c < 0xE0) {
            cp = c & 0x1F;
            n = 2;
        } else if (c < 0xF0) {
            cp = c & 0x0F;
            n = 3;
        } else {
            cp = c & 0x07;
            n = 4;
        }
        for (size_t k = 1; k < n && i + k < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += n;
        if (cp >= 0x10000) {
            // 0x1F600 leaves 0xF600, whose upper bits 0x3D give D83D and whose lower ten bits
            // 0x200 give DE00.
            cp -= 0x10000;
            put(0xD800 + (cp >> 10));
            put(0xDC00 + (cp & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}

} // namespace

TLineList TextToLines(std::string_view text)
{
    TLineList lines;
    size_t pos = 0;
    while (pos < text.size()) {
        const auto end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(pos));
            break;
        }
        lines.emplace_back(text.substr(pos, end - pos));
        // CR LF counts as one break, so "a\r\n\r\nb" gives "a", an empty line and "b".
        pos = (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? end + 2 : end + 1;
    }
    return lines;
}

std::string LinesToText(const TLineList &lines)
{
    std::string out;
    for (const auto &line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

TDecodedText DecodeText(std::string_view bytes)
{
    // substr shortens itself on input shorter than a mark, so such input, empty included, compares
    // unequal and falls through to code page 932.
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom)
        return {SanitizeUtf8(bytes.substr(kUtf8Bom.size())), TTextEncoding::Utf8Bom};
    if (bytes.substr(0, 2) == kUtf16LeBom)
        return {Utf16ToUtf8(bytes.substr(2), false), TTextEncoding::Utf16LE};
    if (bytes.substr(0, 2) == kUtf16BeBom)
        return {Utf16ToUtf8(bytes.substr(2), true), TTextEncoding::Utf16BE};
    return {Cp932ToUtf8Lossy(bytes), TTextEncoding::Cp932};
}

std::string EncodeText(std::string_view text, TTextEncoding &encoding)
{
    std::string clean = SanitizeUtf8(text);
    switch (encoding) {
    case TTextEncoding::Cp932:
        if (auto bytes = Utf8ToCp932(clean))
            return std::move(*bytes);
        // Changed before the fall-through, so the caller's variable matches the mark written
        // below.
        encoding = TTextEncoding::Utf8Bom;
        [[fallthrough]];
    case TTextEncoding::Utf8Bom:
        return std::string(kUtf8Bom) + clean;
    case TTextEncoding::Utf16LE:
        return std::string(kUtf16LeBom) + Utf8ToUtf16(clean, false);
    case TTextEncoding::Utf16BE:
        return std::string(kUtf16BeBom) + Utf8ToUtf16(clean, true);
    }
    return clean;
}

} // namespace veltra
