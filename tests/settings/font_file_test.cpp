#include "settings/font_file.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace veltra {
namespace {

// Made by hand from the record layout: "MS Gothic" in katakana-kanji
// (code page 932), charset 128, 11 points, bold + italic, colour 0x00563412,
// with junk after the name and in the reserved bytes that must be ignored.
std::string Fixture()
{
    std::string b(116, '\0');
    const std::string name = "\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E"; // full-width MS, space, gothic
    b[0] = static_cast<char>(name.size());
    b.replace(1, name.size(), name);
    b[1 + name.size()] = 'X';
    b[101] = static_cast<char>(128);
    b[102] = '\x55';
    b[104] = 11;
    b[108] = 3;
    b[110] = '\x77';
    b[112] = '\x12';
    b[113] = '\x34';
    b[114] = '\x56';
    return b;
}

const char *kName = "\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF";

TEST(FontFile, ReadsAndWritesTheRecordLayout)
{
    const auto r = DecodeFontRecord(Fixture());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Name, kName);
    EXPECT_EQ(r->Charset, 128);
    EXPECT_EQ(r->Size, 11);
    EXPECT_EQ(r->Style, fsBold | fsItalic);
    EXPECT_EQ(r->Color, 0x00563412);

    std::string expected = Fixture();
    expected[1 + 13] = '\0'; // what follows the name and the reserved bytes are written as zero
    expected[102] = '\0';
    expected[110] = '\0';
    const auto bytes = EncodeFontRecord(*r);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);

    TFontFileRecord negative{"Arial", 0, -12, fsStrikeOut, -16777208};
    EXPECT_EQ(DecodeFontRecord([&] {
                  auto e = EncodeFontRecord(negative);
                  return std::string(e.begin(), e.end());
              }()),
              negative);
}

TEST(FontFile, FileRoundTripAndShortFiles)
{
    test::TTempFolder dir;
    const std::string path = dir / "Font_3.dat";
    EXPECT_EQ(ReadFontFile(path), std::nullopt);

    test::WriteBytes(path, Fixture().substr(0, 115));
    EXPECT_EQ(ReadFontFile(path), std::nullopt);

    // Bytes after the first record are not part of it.
    test::WriteBytes(path, Fixture() + "trailing");
    ASSERT_TRUE(ReadFontFile(path));
    EXPECT_EQ(ReadFontFile(path)->Name, kName);

    const TFontFileRecord r{"Noto Sans CJK JP", 1, 10, fsBold, 12042541};
    WriteFontFile(path, r);
    EXPECT_EQ(test::ReadBytes(path).size(), 116u);
    EXPECT_EQ(ReadFontFile(path), r);
}

TEST(FontFile, SizesAreBoundedOnReading)
{
    test::TTempFolder dir;
    const std::string path = dir / "Font.dat";
    // 1300579066 came from a damaged record and kept start-up busy for good.
    const struct {
        std::int32_t stored, read;
    } cases[] = {{11, 11}, {1000, 1000}, {5000, 1000}, {1300579066, 1000}, {-1300579066, -1000}, {0, 0}};
    for (const auto &c : cases) {
        WriteFontFile(path, {"Sans", 1, c.stored, 0, 0});
        ASSERT_TRUE(ReadFontFile(path));
        EXPECT_EQ(ReadFontFile(path)->Size, c.read) << c.stored;
    }
}

TEST(FontFile, LongAndForeignNames)
{
    // 60 two-byte characters: the cut at 100 bytes must not split one.
    std::string kanji;
    for (int i = 0; i < 60; ++i)
        kanji += "\xE6\xBC\xA2";
    auto r = DecodeFontRecord([&] {
        auto e = EncodeFontRecord({kanji, 1, 9, 0, 0});
        return std::string(e.begin(), e.end());
    }());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Name, kanji.substr(0, 50 * 3));

    // A length byte over 100 reads 100 bytes.
    std::string b = Fixture();
    b[0] = static_cast<char>(255);
    b.replace(1, 100, std::string(100, 'a'));
    EXPECT_EQ(DecodeFontRecord(b)->Name, std::string(100, 'a'));

    // A name code page 932 cannot hold is kept as UTF-8, not as question marks.
    const std::string accented = "Fran\xC3\xA7ois Sans";
    r = DecodeFontRecord([&] {
        auto e = EncodeFontRecord({accented, 0, 9, 0, 0});
        return std::string(e.begin(), e.end());
    }());
    EXPECT_EQ(r->Name, accented);
}

TEST(FontFile, NamesReadBackAsWritten)
{
    // Half-width katakana whose code page 932 bytes also make valid UTF-8
    // (found by fuzzing): "ﾃｽ" is C3 BD, which is "ý" in UTF-8.
    const struct {
        const char *name;
        const char *why;
    } cases[] = {
        {"ï¾ï½½", "ﾃｽ alone"},
        {"Font ï¾ï½± W3", "ﾂｱ between ASCII"},
        {"ï¾ï½½ï½°", "ﾃｽｰ: an odd byte makes it invalid UTF-8, so code page 932"},
        {"MS UI Gothic", "plain ASCII"},
    };
    for (const auto &c : cases) {
        const auto e = EncodeFontRecord({c.name, 128, 9, 0, 0});
        const auto r = DecodeFontRecord(std::string(e.begin(), e.end()));
        ASSERT_TRUE(r) << c.why;
        EXPECT_EQ(r->Name, c.name) << c.why;
    }
}

} // namespace
} // namespace veltra
