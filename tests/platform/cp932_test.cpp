#include "platform/cp932.h"

#include <gtest/gtest.h>

namespace veltra {
namespace {

struct TRoundTrip {
    const char *Utf8;
    const char *Cp932;
};

TEST(Cp932, ConvertsBothWays)
{
    const TRoundTrip cases[] = {
        {"Config", "Config"},
        {"\xE3\x81\x82", "\x82\xA0"},                     // hiragana a
        {"\xE4\xBA\x88\xE5\xAE\x9A", "\x97\x5C\x92\xE8"}, // "yotei": second byte of the first is a backslash
        {"\xEF\xBD\xB1", "\xB1"},                         // half-width katakana a, a single byte
        {"\xE2\x91\xA0", "\x87\x40"},                     // circled one, a vendor extension of the code page
        {"\xEF\xBD\x9E", "\x81\x60"},                     // full-width tilde
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Utf8ToCp932(c.Utf8), std::optional<std::string>(c.Cp932)) << c.Utf8;
        EXPECT_EQ(Cp932ToUtf8(c.Cp932), std::optional<std::string>(c.Utf8)) << c.Utf8;
    }
}

TEST(Cp932, RefusesWhatItCannotGiveBack)
{
    const char *cases[] = {
        "\xF0\x9F\x98\x80", // emoji
        "caf\xC3\xA9",      // e with acute accent
        "\xE3\x80\x9C",     // wave dash: the converter would store the full-width tilde
        "\xC3\x28",         // not UTF-8
        "\xED\xA0\x80",     // a surrogate
    };
    for (const char *c : cases)
        EXPECT_EQ(Utf8ToCp932(c), std::nullopt) << c;
}

TEST(Cp932, InvalidBytesAreRefusedOrReplaced)
{
    EXPECT_EQ(Cp932ToUtf8("ab\x82"), std::nullopt);   // lead byte at the end
    EXPECT_EQ(Cp932ToUtf8("\x82\x20"), std::nullopt); // lead byte with no valid trail
    EXPECT_EQ(Cp932ToUtf8Lossy("a\x82"), "a\xEF\xBF\xBD");
    // The byte after a bad lead byte is read again, so text after the damage survives.
    EXPECT_EQ(Cp932ToUtf8Lossy("\xFF"
                               "b\x82\xA0"),
              "\xEF\xBF\xBD"
              "b\xE3\x81\x82");
}

} // namespace
} // namespace veltra
