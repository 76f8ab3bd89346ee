#include "platform/cp932.h"

#include <cerrno>
#include <iconv.h>

namespace veltra {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

class TIconv {
public:
    TIconv(const char *to, const char *from) : FHandle(iconv_open(to, from)) {}
    ~TIconv()
    {
        if (FHandle != reinterpret_cast<iconv_t>(-1))
            iconv_close(FHandle);
    }
    TIconv(const TIconv &) = delete;
    TIconv &operator=(const TIconv &) = delete;

    bool Valid() const { return FHandle != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as it can. Returns false at the first byte it cannot
    // take; `consumed` then tells where it stopped.
    bool Convert(std::string_view in, std::string &out, size_t &consumed)
    {
        iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
        char *src = const_cast<char *>(in.data());
        size_t left = in.size();
        char buf[4096];
        bool ok = true;
        while (left > 0) {
            char *dst = buf;
            size_t room = sizeof buf;
            const size_t r = iconv(FHandle, &src, &left, &dst, &room);
            out.append(buf, static_cast<size_t>(dst - buf));
            if (r == static_cast<size_t>(-1) && errno != E2BIG) {
                ok = false;
                break;
            }
        }
        if (ok) {
            char *dst = buf;
            size_t room = sizeof buf;
            iconv(FHandle, nullptr, nullptr, &dst, &room);
            out.append(buf, static_cast<size_t>(dst - buf));
        }
        consumed = in.size() - left;
        return ok;
    }

private:
    iconv_t FHandle;
};

// Length of the UTF-8 sequence at `s[i]`, 0 when it is not well-formed.
size_t Utf8SequenceLength(std::string_view s, size_t i)
{
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80)
        return 1;
    size_t n;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0)
            lo = 0xA0;
        else if (c == 0xED)
            hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0)
            lo = 0x90;
        else if (c == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    if (i + n > s.size())
        return 0;
    if (b(i + 1) < lo || b(i + 1) > hi)
        return 0;
    for (size_t k = 2; k < n; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF)
            return 0;
    return n;
}

bool IsAscii(std::string_view s)
{
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

} // namespace

bool IsValidUtf8(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        const size_t n = Utf8SequenceLength(text, i);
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
    for (size_t i = 0; i < text.size();) {
        const size_t n = Utf8SequenceLength(text, i);
        if (n == 0) {
            out += kReplacement;
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::optional<std::string> Cp932ToUtf8(std::string_view cp932)
{
    if (IsAscii(cp932))
        return std::string(cp932);
    TIconv cv("UTF-8", "CP932");
    if (!cv.Valid())
        return std::nullopt;
    std::string out;
    size_t consumed = 0;
    if (!cv.Convert(cp932, out, consumed))
        return std::nullopt;
    return out;
}

std::string Cp932ToUtf8Lossy(std::string_view cp932)
{
    if (IsAscii(cp932))
        return std::string(cp932);
    TIconv cv("UTF-8", "CP932");
    if (!cv.Valid())
        return SanitizeUtf8(cp932);
    std::string out;
    while (!cp932.empty()) {
        size_t consumed = 0;
        if (cv.Convert(cp932, out, consumed))
            break;
        // Skip one byte: a lone lead byte or an unmapped pair loses only the
        // byte that cannot start a character, so the rest still reads.
        out += kReplacement;
        cp932.remove_prefix(consumed + 1);
    }
    return out;
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8)
{
    if (IsAscii(utf8))
        return std::string(utf8);
    if (!IsValidUtf8(utf8))
        return std::nullopt;
    TIconv cv("CP932", "UTF-8");
    if (!cv.Valid())
        return std::nullopt;
    std::string out;
    size_t consumed = 0;
    if (!cv.Convert(utf8, out, consumed))
        return std::nullopt;
    // The converter folds a few characters onto look-alikes (U+301C WAVE DASH
    // comes back as U+FF5E); storing those would change what the user typed.
    const auto back = Cp932ToUtf8(out);
    if (!back || *back != utf8)
        return std::nullopt;
    return out;
}

} // namespace veltra
