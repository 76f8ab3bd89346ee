/*
 * Checks the splitting of schedule text into lines and the conversion of file bytes to UTF-8, each
 * in both directions. DecodeText reports the encoding it found, while EncodeText takes one by
 * reference and may change it, so the tests follow that value as well as the bytes.
 */
#include "schedules/schedule_text.h"

#include <gtest/gtest.h>

namespace veltra {
namespace {

std::string Utf16(std::u16string_view s, bool bigEndian)
{
    std::string out;
    for (char16_t u : s) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        // U+4F1A splits into 4F and 1A; little-endian puts 1A first.
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

TEST(ScheduleText, LineLists)
{
    EXPECT_EQ(TextToLines(""), TLineList{});
    EXPECT_EQ(TextToLines("a\r\nb\rc\nd"), (TLineList{"a", "b", "c", "d"}));
    // The last line end closes b and opens no fourth line, while the blank line inside is kept.
    EXPECT_EQ(TextToLines("a\r\n\r\nb\r\n"), (TLineList{"a", "", "b"}));
    EXPECT_EQ(LinesToText({"a", "", "b"}), "a\r\n\r\nb\r\n");
}

TEST(ScheduleText, ByteOrderMarksChooseTheEncoding)
{
    // "[10:00] meeting" with the kanji for meeting, in every form a file may have.
    const std::string text = "[10:00] \xE4\xBC\x9A\xE8\xAD\xB0\r\n";
    const struct {
        std::string Bytes;
        TTextEncoding Encoding;
    } cases[] = {
        {"[10:00] \x89\xEF\x8B\x63\r\n", TTextEncoding::Cp932},
        {"\xEF\xBB\xBF" + text, TTextEncoding::Utf8Bom},
        {"\xFF\xFE" + Utf16(u"[10:00] \u4F1A\u8B70\r\n", false), TTextEncoding::Utf16LE},
        {"\xFE\xFF" + Utf16(u"[10:00] \u4F1A\u8B70\r\n", true), TTextEncoding::Utf16BE},
    };
    for (const auto &c : cases) {
        const auto decoded = DecodeText(c.Bytes);
        EXPECT_EQ(decoded.Text, text);
        EXPECT_EQ(decoded.Encoding, c.Encoding);
        // A copy, because EncodeText can overwrite its argument; text that the encoding can hold
        // must leave it as it was.
        TTextEncoding enc = c.Encoding;
        EXPECT_EQ(EncodeText(text, enc), c.Bytes);
        EXPECT_EQ(enc, c.Encoding);
    }
}

TEST(ScheduleText, WhatCodePage932LacksGoesOutAsUtf8)
{
    const std::string text = "\xF0\x9F\x8E\x82 party\r\n"; // birthday cake emoji, outside the BMP
    TTextEncoding enc = TTextEncoding::Cp932;
    const std::string bytes = EncodeText(text, enc);
    EXPECT_EQ(enc, TTextEncoding::Utf8Bom);
    EXPECT_EQ(bytes, "\xEF\xBB\xBF" + text);
    EXPECT_EQ(DecodeText(bytes).Text, text);

    // A surrogate pair in UTF-16 and back.
    enc = TTextEncoding::Utf16LE;
    const std::string utf16 = EncodeText(text, enc);
    // U+1F382 less 0x10000 is 0xF382, giving the pair D83C DF82, here low byte first after the
    // mark.
    EXPECT_EQ(utf16.substr(0, 6), std::string("\xFF\xFE\x3C\xD8\x82\xDF", 6));
    EXPECT_EQ(DecodeText(utf16).Text, text);
}

TEST(ScheduleText, DamagedFilesStillRead)
{
    EXPECT_EQ(DecodeText("ok\x82").Text, "ok\xEF\xBF\xBD");
    // After the mark come a, the lone low surrogate DC00 and half a unit; the last two become one
    // U+FFFD each. The length 7 keeps the embedded zeros.
    EXPECT_EQ(DecodeText(std::string("\xFF\xFE"
                                     "a\0\x00\xDC"
                                     "b",
                                     7))
                  .Text,
              "a\xEF\xBF\xBD\xEF\xBF\xBD");
}

} // namespace
} // namespace veltra
