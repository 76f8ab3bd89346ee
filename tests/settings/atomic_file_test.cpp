#include "platform/atomic_file.h"

#include "settings/data_folder.h"
#include "settings/font_file.h"
#include "settings/ini_file.h"
#include "tests/support/temp_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltra {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

// Every reader of the data files meets a FIFO, a folder or a device where
// a file should be; none may wait on it (a FIFO without a writer would hold
// start-up for ever) and none may take it for an empty file it could replace.
TEST(AtomicFile, AnythingButARegularFileIsRefusedWithoutWaiting)
{
    test::TTempFolder dir;
    ASSERT_EQ(::mkfifo((dir / "Config.ini").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir / "Font.dat").c_str(), 0600), 0);
    fs::create_directory(dir / "Font_1.dat");
    const std::vector<std::string> paths = {dir / "Config.ini", dir / "Font.dat", dir / "Font_1.dat", "/dev/zero"};
    for (const std::string &path : paths) {
        std::string out = "left over";
        EXPECT_EQ(ReadFileBounded(path, out), TReadStatus::Failed) << path;
        EXPECT_EQ(out, "") << path;
        EXPECT_EQ(ReadFileHead(path, out, 100), TReadStatus::Failed) << path;
        EXPECT_FALSE(ReadFontFile(path)) << path;
    }
    TIniFile ini(dir / "Config.ini");
    EXPECT_EQ(ini.Status(), TReadStatus::Failed);
    EXPECT_THROW(ini.WriteInteger("Calendar", "Count", 2), TFileError);
    EXPECT_TRUE(fs::is_fifo(dir / "Config.ini"));
}

// A file its owner made read-only is how settings are frozen; a rename would
// replace it all the same, so the write is refused and the file left alone.
TEST(AtomicFile, AReadOnlyFileIsLeftAsItIs)
{
    test::TTempFolder dir;
    const std::string ini = dir / "Config.ini";
    const std::string font = dir / "Font.dat";
    WriteBytes(ini, "[Calendar]\r\nCount=3\r\n");
    WriteBytes(font, std::string(116, '\0'));
    for (const std::string &path : {ini, font})
        fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    EXPECT_TRUE(IsReadOnlyFile(ini));
    EXPECT_FALSE(IsReadOnlyFile(dir / "missing"));
    TIniFile file(ini);
    EXPECT_THROW(file.WriteInteger("Calendar", "Count", 5), TReadOnlyFileError);
    EXPECT_EQ(file.ReadInteger("Calendar", "Count", 0), 3);
    EXPECT_THROW(WriteFontFile(font, {"Sans", 1, 12, 0, 0}), TReadOnlyFileError);
    EXPECT_EQ(ReadBytes(ini), "[Calendar]\r\nCount=3\r\n");
    EXPECT_EQ(ReadBytes(font), std::string(116, '\0'));
    EXPECT_EQ(fs::status(ini).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    // Given the right back, the file is written again.
    fs::permissions(ini, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_NO_THROW(TIniFile(ini).WriteInteger("Calendar", "Count", 5));
}

TEST(AtomicFile, StaleTemporaryFilesAreSweptAtStart)
{
    test::TTempFolder dir;
    const std::string &data = dir.Path();
    ASSERT_TRUE(CreateDataFolder(data));
    const std::vector<std::string> stale = {data + "/Config.ini.tmp-a1B2c3", data + "/Font_3.dat.tmp-ZZZZZZ",
                                            ScheduleFolderPath(data) + "/2024_05_01.txt.tmp-q9W8e7",
                                            AllwaysScheduleFolderPath(data) + "/5_1.txt.tmp-000000"};
    for (const auto &p : stale)
        WriteBytes(p, "");
    // Not of our making: other suffixes, a folder, a link, the real files.
    const std::vector<std::string> kept = {
        data + "/Config.ini",           data + "/Config.ini.tmp-dir456", data + "/Font.dat.tmp-link12",
        data + "/notes.txt.tmp-12345",  data + "/notes.txt.tmp-1234567", data + "/x.dat.tmp-12345!",
        data + "/report.doc.tmp-abc123"};
    WriteBytes(kept[0], "[Calendar]\r\n");
    fs::create_directory(kept[1]);
    fs::create_symlink(kept[0], kept[2]);
    for (std::size_t i = 3; i < kept.size(); ++i)
        WriteBytes(kept[i], "keep");

    EXPECT_EQ(RemoveStaleWrites(data), 4);
    for (const auto &p : stale)
        EXPECT_FALSE(fs::exists(fs::symlink_status(p))) << p;
    for (const auto &p : kept)
        EXPECT_TRUE(fs::exists(fs::symlink_status(p))) << p;
    EXPECT_EQ(ReadBytes(kept[0]), "[Calendar]\r\n");
}

TEST(AtomicFile, StaleSoundAndPictureWritesAreSweptToo)
{
    test::TTempFolder dir;
    const std::string &data = dir.Path();
    ASSERT_TRUE(CreateDataFolder(data));
    const std::string stale[] = {data + "/Speak.wav.tmp-Xy12Zw",
                                 WeatherIconFolderPath(data) + "/Weather0.png.tmp-abc123",
                                 WeatherIconFolderPath(data) + "/Weather9.png.tmp-000000"};
    const std::string kept[] = {data + "/Speak.wav", WeatherIconFolderPath(data) + "/Weather0.png",
                                WeatherIconFolderPath(data) + "/Weather1.gif.tmp-abc123"};
    for (const auto &p : stale)
        WriteBytes(p, "cut off");
    for (const auto &p : kept)
        WriteBytes(p, "keep");
    EXPECT_EQ(RemoveStaleWrites(data), 3);
    for (const auto &p : stale)
        EXPECT_FALSE(fs::exists(p)) << p;
    for (const auto &p : kept)
        EXPECT_TRUE(fs::exists(p)) << p;
}

} // namespace
} // namespace veltra
