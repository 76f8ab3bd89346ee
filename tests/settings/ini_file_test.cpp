/*
 * Exercises TIniFile on a real Config.ini in a temporary folder, checking both the values it
 * returns and the exact bytes it leaves on disk. A typical test writes raw bytes, opens an object
 * on the path, reads or changes keys, then compares the file or opens a second object, so a value
 * held only in memory cannot pass for a saved one. The write-fault hook is state outside the
 * fixture, used to fail or count the steps of a write. ParseIniInteger, ParseIniDate and SlashDate
 * are checked without a file.
 */
#include "settings/ini_file.h"

#include "platform/cp932.h"

#include "tests/support/temp_folder.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace veltra {
namespace {

using test::ReadBytes;
using test::WriteBytes;

class IniFileTest : public ::testing::Test {
protected:
    // The hooks set below capture locals by reference. One left installed after an early exit from
    // a test would touch dead variables at the next write.
    void TearDown() override { SetWriteFaultHookForTesting(nullptr); }
    test::TTempFolder Dir;
    // Must stay below Dir: members are initialised in the order of declaration, and this one uses
    // Dir.
    std::string Path = Dir / "Config.ini";
};

// As the old platform wrote it: code page 932, CR LF, mixed-case names, a
// Japanese value (the weather address typed by the user).
const std::string kLegacy = "; written by hand\r\n"
                            "[calendar]\r\n"
                            "count=3\r\n"
                            "BackColor=-16777201\r\n"
                            "Month=2019/5/1\r\n"
                            "\r\n"
                            "[Weather]\r\n"
                            "URL=http://example.jp/\x93\x8C\x8B\x9E\r\n" // "Tokyo" in kanji
                            "[Schedule]\r\n"
                            "tenmetutime=0x1E\r\n"
                            "IsAlarm=$0\r\n";

TEST_F(IniFileTest, ReadsTheOldPlatformsFileWithoutRegardToCase)
{
    WriteBytes(Path, kLegacy);
    TIniFile ini(Path);
    EXPECT_EQ(ini.ReadInteger("Calendar", "Count", 2), 3);
    // Colours come back as signed 32-bit numbers: -16777201 has the bits FF00000F and must stay
    // negative.
    EXPECT_EQ(ini.ReadColor("CALENDAR", "backcolor", 0), -16777201);
    EXPECT_EQ(ini.ReadDate("Calendar", "Month", 0), EncodeDate(2019, 5, 1));
    EXPECT_EQ(ini.ReadString("weather", "url", ""), "http://example.jp/\xE6\x9D\xB1\xE4\xBA\xAC");
    // 0x1E is 30. The default of 60 differs, so a failed parse would show; the same goes for $0
    // against true below.
    EXPECT_EQ(ini.ReadInteger("Schedule", "TenmetuTime", 60), 30);
    EXPECT_FALSE(ini.ReadBool("Schedule", "IsAlarm", true));
    EXPECT_TRUE(ini.SectionExists("WEATHER"));
    EXPECT_TRUE(ini.ValueExists("schedule", "ISALARM"));
    EXPECT_FALSE(ini.ValueExists("Schedule", "AlarmTime"));
}

TEST_F(IniFileTest, RewriteKeepsEveryOtherByte)
{
    WriteBytes(Path, kLegacy);
    TIniFile ini(Path);
    ini.WriteInteger("CALENDAR", "COUNT", 4);
    std::string expected = kLegacy;
    // Both names are found in spite of their case, so the line is changed in place. Adding
    // "COUNT=4" as a new line would leave two spellings of one key.
    expected.replace(expected.find("count=3"), 7, "count=4"); // the file's spelling of the key stays
    EXPECT_EQ(ReadBytes(Path), expected);
}

TEST_F(IniFileTest, NewKeysGoAfterTheLastEntryOfTheirSectionAndNewSectionsAtTheEnd)
{
    WriteBytes(Path, "[A]\r\nx=1\r\n\r\n; about B\r\n[B]\r\ny=2\r\n");
    TIniFile ini(Path);
    // The new line goes right after x=1, before the blank line, so the comment about B stays next
    // to its section.
    ini.WriteString("a", "z", "3");
    // Creates [C] at the end of the file; the date written next must find that section and not add
    // a second one.
    ini.WriteBool("C", "Flag", true);
    ini.WriteDate("C", "Day", EncodeDate(2019, 3, 5));
    EXPECT_EQ(ReadBytes(Path),
              "[A]\r\nx=1\r\nz=3\r\n\r\n; about B\r\n[B]\r\ny=2\r\n[C]\r\nFlag=1\r\nDay=2019/03/05\r\n");
}

TEST_F(IniFileTest, EachWriteIsOnDiskAtOnceUnlessBatched)
{
    TIniFile ini(Path);
    ini.WriteInteger("S", "a", 1);
    EXPECT_EQ(TIniFile(Path).ReadInteger("S", "a", 0), 1);

    ini.BeginUpdate();
    ini.WriteInteger("S", "b", 2);
    ini.WriteInteger("S", "c", 3);
    // Opening a reader must not wait for the batch, which is open in this same thread. It sees the
    // file as it was before BeginUpdate.
    EXPECT_FALSE(TIniFile(Path).ValueExists("S", "b"));
    ini.EndUpdate();
    TIniFile after(Path);
    EXPECT_EQ(after.ReadInteger("S", "b", 0), 2);
    EXPECT_EQ(after.ReadInteger("S", "c", 0), 3);
}

TEST_F(IniFileTest, TwoObjectsDoNotUndoEachOthersWrites)
{
    TIniFile first(Path), second(Path);
    first.WriteInteger("S", "a", 1);
    // This object was opened before "a" was written. It has to merge its change into what is on
    // disk now; writing out its own older view would drop "a".
    second.WriteInteger("S", "b", 2);
    TIniFile after(Path);
    EXPECT_EQ(after.ReadInteger("S", "a", 0), 1);
    EXPECT_EQ(after.ReadInteger("S", "b", 0), 2);
}

TEST_F(IniFileTest, DeleteKeyAndAcceptsLoneLineFeeds)
{
    WriteBytes(Path, "[Weather]\nURL=x\nOther=y\n");
    TIniFile ini(Path);
    EXPECT_EQ(ini.ReadString("Weather", "URL", ""), "x");
    ini.DeleteKey("Weather", "url");
    // The rewrite ends the untouched lines with CR LF too, though the file came with lone line
    // feeds.
    EXPECT_EQ(ReadBytes(Path), "[Weather]\r\nOther=y\r\n");
    // A line break inside a value would start a new line of the file. CR and LF each become one
    // space, hence the two spaces read back.
    ini.WriteString("Weather", "URL", "two\r\nlines");
    EXPECT_EQ(TIniFile(Path).ReadString("Weather", "URL", ""), "two  lines");
}

TEST_F(IniFileTest, MissingOrDamagedValuesGiveTheDefault)
{
    TIniFile none(Dir / "absent.ini");
    EXPECT_EQ(none.Status(), TReadStatus::Missing);
    EXPECT_EQ(none.ReadInteger("Calendar", "Count", 2), 2);
    EXPECT_FALSE(std::filesystem::exists(Dir / "absent.ini"));

    // Besides the bad values, this holds a lone 82, which is a code page 932 lead byte without its
    // second byte, a section header that is never closed, and an entry without a name.
    WriteBytes(Path, "[S]\r\nn=twelve\r\nb=yes\r\nd=2019/02/30\r\ne=\r\n\x82\r\n[T\r\n=v\r\n");
    TIniFile ini(Path);
    EXPECT_EQ(ini.ReadInteger("S", "n", 7), 7);
    EXPECT_TRUE(ini.ReadBool("S", "b", true));
    EXPECT_EQ(ini.ReadDate("S", "d", 42.0), 42.0);
    EXPECT_EQ(ini.ReadInteger("S", "e", 5), 5);
    // A key with nothing after the equals sign exists, so as a string it is empty and the default
    // is not used. As an integer it has nothing to parse and gives the default.
    EXPECT_EQ(ini.ReadString("S", "e", "x"), "");
    EXPECT_EQ(ini.ReadInteger("S", "missing", 9), 9);
    EXPECT_EQ(ini.ReadInteger("Missing", "n", 9), 9);
    // Lines it cannot make sense of, even undecodable ones, survive a rewrite.
    ini.WriteInteger("S", "n", 12);
    EXPECT_EQ(ReadBytes(Path), "[S]\r\nn=12\r\nb=yes\r\nd=2019/02/30\r\ne=\r\n\x82\r\n[T\r\n=v\r\n");
}

TEST(IniValues, Integers)
{
    // Hexadecimal takes up to 32 bits and wraps to signed, so $FFFFFFFF is -1, while decimal must
    // fit the signed range: 2147483648 is refused. A sign may stand before the $ prefix, and text
    // left over after the digits makes the whole value invalid.
    const struct {
        const char *Text;
        std::optional<std::int32_t> Value;
    } cases[] = {
        {"12", 12},
        {" -3 ", -3},
        {"+7", 7},
        {"0x1F", 31},
        {"0X1f", 31},
        {"$FF", 255},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"$100000000", std::nullopt},
        {"0x", std::nullopt},
        {"$", std::nullopt},
        {"", std::nullopt},
        {"1.5", std::nullopt},
        {"12abc", std::nullopt},
        {"--1", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseIniInteger(c.Text), c.Value) << '"' << c.Text << '"';
}

TEST(IniValues, Dates)
{
    // The year needs four digits, while month and day may have one or two. 1899/12/30 is day zero
    // of TDateTime, a valid result of 0.0 that must not be confused with "no date".
    const struct {
        const char *Text;
        std::optional<TDateTime> Value;
    } cases[] = {
        {"2019/05/01", EncodeDate(2019, 5, 1)},
        {"2019/5/1", EncodeDate(2019, 5, 1)},
        {"2020/02/29", EncodeDate(2020, 2, 29)},
        {"1899/12/30", 0.0},
        {"2019/02/29", std::nullopt},
        {"2019/13/01", std::nullopt},
        {"19/05/01", std::nullopt},
        {"2019-05-01", std::nullopt},
        {"2019/005/01", std::nullopt},
        {"2019/05/01 10:00", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseIniDate(c.Text), c.Value) << '"' << c.Text << '"';
    EXPECT_EQ(SlashDate(EncodeDate(2019, 3, 5)), "2019/03/05");
    // Years below 1000 are padded to keep the four-digit form.
    EXPECT_EQ(SlashDate(EncodeDate(987, 12, 31)), "0987/12/31");
}

const std::string kBlossom = "\xF0\x9F\x8C\xB8"; // an emoji: U+1F338
// Code page 932 holds both characters, as 93 8C 8B 9E, so they are never percent-escaped in the
// tests below.
const std::string kTokyo = "\xE6\x9D\xB1\xE4\xBA\xAC";
// The last letter, C3 A9 in UTF-8, has no place in code page 932 and is written as %C3%A9.
const std::string kCafe = "caf\xC3\xA9";

TEST_F(IniFileTest, AValueCodePage932CannotHoldLeavesTheFileInIt)
{
    WriteBytes(Path, kLegacy);
    {
        TIniFile ini(Path);
        ini.WriteString("Weather", "URL", "http://example.jp/" + kBlossom);
        ini.WriteString("Mark", "Text", kTokyo + " " + kCafe);
    }
    // Code page 932 with CR LF throughout, every other line as it was, so the
    // original program still reads the file; the kanji stay legible in it.
    std::string expected = kLegacy;
    // The replaced stretch runs from the key to the end of its line. The first equals sign belongs
    // to the entry, the second starts the marker =?utf-8? that tells the reader to undo the
    // percent escapes.
    expected.replace(expected.find("URL="), expected.find("\r\n[Schedule]") - expected.find("URL="),
                     "URL==?utf-8?http://example.jp/%F0%9F%8C%B8");
    expected += "[Mark]\r\nText==?utf-8?\x93\x8C\x8B\x9E caf%C3%A9\r\n";
    EXPECT_EQ(ReadBytes(Path), expected);

    // Each reads back exactly, also the values that only look escaped.
    const std::string values[] = {
        kCafe,
        "http://example.jp/" + kBlossom + "?q=100%",
        "\xE3\x80\x9C",      // WAVE DASH, which the code page would turn into a look-alike
        "=?utf-8?caf%C3%A9", // typed as it stands
        "=?utf-8?",
        "100%25 " + kTokyo, // ordinary, and written as typed
        kTokyo + "=?utf-8?%41",
    };
    {
        TIniFile ini(Path);
        // A value that starts with the marker must be escaped itself, or reading would decode what
        // the user typed. A marker further in, or a percent sign without one, is ordinary text and
        // must come back undecoded.
        for (size_t i = 0; i < std::size(values); ++i)
            ini.WriteString("Values", "V" + std::to_string(i), values[i]);
    }
    TIniFile ini(Path);
    EXPECT_FALSE(ini.Utf8WithBom());
    EXPECT_TRUE(Cp932ToUtf8(ReadBytes(Path)));
    EXPECT_EQ(ini.ReadString("Weather", "URL", ""), "http://example.jp/" + kBlossom);
    EXPECT_EQ(ini.ReadInteger("Calendar", "Count", 0), 3);
    const auto read = ini.ReadSectionValues("Values");
    // Has to stop the test on a mismatch, because the loop below uses the index of one list in the
    // other.
    ASSERT_EQ(read.size(), std::size(values));
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].second, values[i]) << read[i].first;
        EXPECT_EQ(ini.ReadString("Values", read[i].first, ""), values[i]) << read[i].first;
    }
    // A value with spaces around it reads without them, escaped or not.
    ini.WriteString("Values", "Spaced", "  " + kCafe + " ");
    EXPECT_EQ(TIniFile(Path).ReadString("Values", "Spaced", ""), kCafe);
}

TEST_F(IniFileTest, AUtf8FileOfAnEarlierVersionIsReadAndWrittenBackAsCodePage932)
{
    // The leading EF BB BF marks the file as UTF-8. In such a file =?utf-8?%41 is plain text and
    // not an escape, so Typed must not read as "A".
    WriteBytes(Path, "\xEF\xBB\xBF[Calendar]\r\nCount=3\r\n[Weather]\r\nURL=http://example.jp/" + kTokyo + kBlossom +
                         "\r\n[Mark]\r\nText=" + kCafe + "\r\nTyped==?utf-8?%41\r\n; " + kBlossom + "\r\n");
    TIniFile ini(Path);
    EXPECT_TRUE(ini.Utf8WithBom());
    EXPECT_EQ(ini.ReadInteger("Calendar", "Count", 0), 3);
    EXPECT_EQ(ini.ReadString("Weather", "URL", ""), "http://example.jp/" + kTokyo + kBlossom);
    EXPECT_EQ(ini.ReadString("Mark", "Text", ""), kCafe);
    EXPECT_EQ(ini.ReadString("Mark", "Typed", ""), "=?utf-8?%41");

    // One changed key converts the whole file. Typed now needs a marker of its own, and its
    // percent sign becomes %25, which turns %41 into %2541. The comment line is escaped without a
    // marker, since it is not a value.
    ini.WriteInteger("Calendar", "Count", 4);
    EXPECT_EQ(ReadBytes(Path), "[Calendar]\r\nCount=4\r\n[Weather]\r\nURL==?utf-8?http://example.jp/\x93\x8C\x8B\x9E"
                               "%F0%9F%8C%B8\r\n[Mark]\r\nText==?utf-8?caf%C3%A9\r\nTyped==?utf-8?=?utf-8?%2541\r\n"
                               "; %F0%9F%8C%B8\r\n");
    TIniFile again(Path);
    EXPECT_FALSE(again.Utf8WithBom());
    EXPECT_EQ(again.ReadString("Weather", "URL", ""), "http://example.jp/" + kTokyo + kBlossom);
    EXPECT_EQ(again.ReadString("Mark", "Text", ""), kCafe);
    EXPECT_EQ(again.ReadString("Mark", "Typed", ""), "=?utf-8?%41");
}

// A name with bytes that are no UTF-8 (found by the fuzzer): read as it will be
// written, so a read before and after a write agree.
TEST_F(IniFileTest, AnEarlierUtf8FilesUnholdableNameReadsAsItIsWritten)
{
    WriteBytes(Path, "\xEF\xBB\xBF[Weather]\r\nU\xA0\xA0RL=http://example.jp/" + kBlossom + "\r\n");
    TIniFile ini(Path);
    const auto before = ini.ReadSectionValues("Weather");
    // Makes sure the entry was read at all; two empty lists would also compare equal at the end.
    ASSERT_EQ(before.size(), 1u);
    // Touches another section, so the odd name goes through the conversion to code page 932
    // without being written by the test itself.
    ini.WriteInteger("Calendar", "Count", 4);
    TIniFile again(Path);
    EXPECT_EQ(again.ReadSectionValues("Weather"), before);
}

TEST_F(IniFileTest, AFailedWriteLeavesTheOldFileAndIsReported)
{
    WriteBytes(Path, kLegacy);
    for (const char *step : {"write", "fsync", "rename"}) {
        // The hook is asked before the outcome of a step is known: an error number makes the named
        // step fail, 0 lets it go ahead.
        SetWriteFaultHookForTesting([&](std::string_view s) { return s == step ? ENOSPC : 0; });
        TIniFile ini(Path);
        try {
            ini.WriteInteger("Calendar", "Count", 9);
            ADD_FAILURE() << "no error at " << step;
        } catch (const TFileError &e) {
            EXPECT_EQ(e.ErrorNumber(), ENOSPC);
            EXPECT_NE(std::string(e.what()).find("Config.ini"), std::string::npos);
        }
        EXPECT_EQ(ReadBytes(Path), kLegacy) << step;
        // The object must drop the 9 as well, or it would disagree with the file after the error.
        EXPECT_EQ(ini.ReadInteger("Calendar", "Count", 0), 3) << step;
    }
    // Cleared before the last write below, so that its error comes from the absent folder and not
    // from the hook.
    SetWriteFaultHookForTesting(nullptr);
    // No temporary files are left behind; the lock file stays for the next writer.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()), {}), 2);
    EXPECT_TRUE(std::filesystem::exists(Path + ".lock"));

    TIniFile nowhere(Dir / "no-such-folder/Config.ini");
    EXPECT_THROW(nowhere.WriteInteger("S", "a", 1), TFileError);
}

TEST_F(IniFileTest, ASymbolicLinkStaysALink)
{
    const std::string target = Dir / "kept-elsewhere.ini";
    WriteBytes(target, "[S]\r\na=1\r\n");
    std::filesystem::create_symlink(target, Path);
    // Renaming a new file onto Path would replace the link by a regular file and leave the target
    // at a=1, so the write has to go to the target.
    TIniFile(Path).WriteInteger("S", "a", 2);
    EXPECT_TRUE(std::filesystem::is_symlink(Path));
    EXPECT_EQ(ReadBytes(target), "[S]\r\na=2\r\n");
}

TEST_F(IniFileTest, AnOversizedFileReadsAsEmptyAndIsNeverOverwritten)
{
    {
        std::ofstream f(Path);
        f << "[Calendar]\r\nCount=3\r\n";
    }
    // The inner block has closed the stream, so the text is on file before it grows. The valid
    // Count=3 at its start shows that no part of an oversized file is used: the result is the
    // default 2.
    std::filesystem::resize_file(Path, kMaxIniBytes + 1);
    TIniFile ini(Path);
    EXPECT_EQ(ini.Status(), TReadStatus::TooLarge);
    EXPECT_EQ(ini.ReadInteger("Calendar", "Count", 2), 2);
    // The object holds none of the file's content, so saving it would wipe out what is there.
    EXPECT_THROW(ini.WriteInteger("Calendar", "Count", 1), TFileError);
    EXPECT_EQ(std::filesystem::file_size(Path), kMaxIniBytes + 1);
}

TEST_F(IniFileTest, NamesThatWouldBreakTheFileAreRefused)
{
    TIniFile ini(Path);
    // "A]" would close the header early, "k=1" would read back as the key "k", and a line feed
    // would split the entry. Unlike a value, a name that code page 932 cannot hold is refused, not
    // escaped.
    EXPECT_THROW(ini.WriteString("A]", "k", "v"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("A", "k=1", "v"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("A", "k\nl", "v"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("A", "", "v"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("A", kCafe, "v"), std::invalid_argument);
}

TEST_F(IniFileTest, ManySectionsAndABatchOfWrites)
{
    std::string big;
    // At most 66 bytes a section, about 1.3 MB in all. kMaxIniBytes has to stay above that, or the
    // file would read as empty.
    for (int i = 0; i < 20000; ++i)
        big += "[Schedule" + std::to_string(i) + "]\r\nMonth=2019/05/01\r\nDateCount=1\r\nDate0=2019/05/02\r\n";
    WriteBytes(Path, big);
    TIniFile ini(Path);
    EXPECT_EQ(ini.ReadSections().size(), 20000u);
    EXPECT_EQ(ini.ReadDate("schedule19999", "date0", 0), EncodeDate(2019, 5, 2));
    ini.BeginUpdate();
    for (int i = 0; i < 50; ++i)
        ini.WriteInteger("Calendar", "Key" + std::to_string(i), i);
    ini.EndUpdate();
    EXPECT_EQ(TIniFile(Path).ReadInteger("Calendar", "Key49", 0), 49);
}

// A batch holds the file's lock: a write of another object waits for it and
// is then merged into what the batch wrote. OpenForUpdate reads once and the
// batch writes once.
TEST_F(IniFileTest, ABatchHoldsOffOtherWritersAndNeitherIsLost)
{
    WriteBytes(Path, kLegacy);
    // Atomic because the hook runs on the thread that writes, and two threads write here.
    std::atomic<int> renames{0};
    SetWriteFaultHookForTesting([&](std::string_view step) {
        renames += step == "rename";
        return 0;
    });
    std::thread other;
    {
        TIniFile batch = TIniFile::OpenForUpdate(Path);
        other = std::thread([&] { TIniFile(Path).WriteInteger("Other", "Key", 2); });
        // Gives the other thread time to reach the lock. If it is slower the test still passes,
        // only without having made it wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        batch.WriteInteger("Calendar", "Count", 7);
        batch.WriteInteger("Calendar", "Extra", 8);
        EXPECT_EQ(renames, 0);
        EXPECT_EQ(ReadBytes(Path), kLegacy);
        batch.EndUpdate();
    }
    // The other write can finish only after EndUpdate. Joining first makes sure its rename is
    // counted before the hook is cleared.
    other.join();
    SetWriteFaultHookForTesting(nullptr);
    EXPECT_EQ(renames, 2); // the batch's one write, then the other's
    const TIniFile after(Path);
    EXPECT_EQ(after.ReadInteger("Calendar", "Count", 0), 7);
    EXPECT_EQ(after.ReadInteger("Calendar", "Extra", 0), 8);
    EXPECT_EQ(after.ReadInteger("Other", "Key", 0), 2);
    // Byte for byte the old file but for the three changes.
    std::string expected = kLegacy;
    // Offset 37 is the digit of count=3: 19 bytes of comment line, 12 of section header and 6 for
    // "count=". The insertion below goes after the Month line, ahead of the blank line.
    expected.replace(37, 1, "7");
    expected.insert(expected.find("\r\n\r\n") + 2, "Extra=8\r\n");
    EXPECT_EQ(ReadBytes(Path), expected + "[Other]\r\nKey=2\r\n");
}

} // namespace
} // namespace veltra
