#include "platform/cp932.h"
#include "platform/utf8.h"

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

bool IsAscii(std::string_view s)
{
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

} // namespace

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
