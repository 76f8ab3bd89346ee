/*
 * Converts between UTF-8 bytes and code points, and checks or repairs text on the way.
 * DecodeUtf8At holds all the rules for what is well formed; the validating, repairing and widening
 * loops step through the text by the length it returns. Where it returns 0, the repairing and
 * widening loops put in one U+FFFD and move on a single byte, so they always reach the end.
 */
#include "platform/utf8.h"

namespace veltra {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

} // namespace

void AppendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The caller must keep `i` below the size of `s`, as the first byte is read unchecked. `c` may
// already be changed when 0 is returned.
std::size_t DecodeUtf8At(std::string_view s, std::size_t i, char32_t &c)
{
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char first = b(i);
    if (first < 0x80) {
        c = first;
        return 1;
    }
    std::size_t n;
    // Range allowed for the second byte. The narrower limits below shut out overlong forms (E0,
    // F0), surrogates (ED) and values above U+10FFFF (F4).
    unsigned char lo = 0x80, hi = 0xBF;
    // C0 and C1 are left out because they could only start overlong forms of ASCII.
    if (first >= 0xC2 && first <= 0xDF) {
        n = 2;
        c = first & 0x1F;
    } else if (first >= 0xE0 && first <= 0xEF) {
        n = 3;
        c = first & 0x0F;
        if (first == 0xE0)
            lo = 0xA0;
        else if (first == 0xED)
            hi = 0x9F;
    } else if (first >= 0xF0 && first <= 0xF4) {
        n = 4;
        c = first & 0x07;
        if (first == 0xF0)
            lo = 0x90;
        else if (first == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    // Checked before any following byte is read, so a sequence cut off by the end of the text
    // counts as invalid.
    if (i + n > s.size())
        return 0;
    if (b(i + 1) < lo || b(i + 1) > hi)
        return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF)
            return 0;
    // Each following byte adds six bits: E3 81 82 goes from 3 to 0xC1 to 0x3042.
    for (std::size_t k = 1; k < n; ++k)
        c = (c << 6) | (b(i + k) & 0x3F);
    return n;
}

std::string AsciiLower(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool IsValidUtf8(std::string_view text)
{
    char32_t c;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = DecodeUtf8At(text, i, c);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::string SanitizeUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    char32_t c;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = DecodeUtf8At(text, i, c);
        // Only one byte is skipped, so a valid character right after a broken sequence survives; a
        // lone E3 81 becomes two U+FFFD. Each takes three bytes, so the result can outgrow the
        // space reserved.
        if (n == 0) {
            AppendUtf8(out, kReplacement);
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::u32string Utf8ToWide(std::string_view s)
{
    std::u32string out;
    out.reserve(s.size());
    char32_t c;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = DecodeUtf8At(s, i, c);
        out.push_back(n == 0 ? kReplacement : c);
        i += n == 0 ? 1 : n;
    }
    return out;
}

std::string WideToUtf8(std::u32string_view w)
{
    std::string out;
    out.reserve(w.size());
    // AppendUtf8 does no checking of its own, so values that are not scalar are replaced here.
    for (char32_t c : w)
        AppendUtf8(out, c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? kReplacement : c);
    return out;
}

} // namespace veltra
