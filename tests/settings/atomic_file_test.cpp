#include "platform/atomic_file.h"

#include "settings/data_folder.h"
#include "settings/font_file.h"
#include "settings/ini_file.h"
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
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

std::vector<std::string> NamesIn(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

int ErrorOfWrite(const std::string &path, std::string_view data)
{
    try {
        WriteFileAtomically(path, data);
    } catch (const TFileError &e) {
        return e.ErrorNumber();
    }
    return 0;
}

// An export to a FIFO, a settings file linked to one, a folder where a file
// should be: the node stays what it was, and a reader gets the text.
TEST(AtomicFile, WhatIsNotARegularFileIsWrittenIntoOrRefusedNeverReplaced)
{
    test::TTempFolder dir;
    const std::string fifo = dir / "schedules.ics", link = dir / "Config.ini", folder = dir / "Font.dat";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(fifo, link);
    fs::create_directory(folder);
    for (const std::string &target : {fifo, link}) {
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        EXPECT_EQ(ErrorOfWrite(target, "BEGIN:VCALENDAR"), 0) << target;
        char got[64] = {};
        EXPECT_EQ(::read(reader, got, sizeof got), 15) << target;
        EXPECT_STREQ(got, "BEGIN:VCALENDAR") << target;
        ::close(reader);
    }
    // Nobody reading: refused at once rather than waited on.
    EXPECT_EQ(ErrorOfWrite(fifo, "text"), ENXIO);
    EXPECT_EQ(ErrorOfWrite(folder, "text"), EISDIR);
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"Config.ini", "Font.dat", "schedules.ics"}));
}

TEST(AtomicFile, ADeviceIsWrittenIntoNeverReplaced)
{
    // Nodes of the test's own, so that a fault cannot reach the machine's.
    test::TTempFolder dir;
    const std::string null = dir / "null", full = dir / "full", link = dir / "schedules.ics";
    if (::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
        ::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "device nodes cannot be made here";
    const int probe = ::open(null.c_str(), O_WRONLY);
    if (probe < 0)
        GTEST_SKIP() << "device nodes cannot be opened here";
    ::close(probe);
    fs::create_symlink(full, link);
    EXPECT_EQ(ErrorOfWrite(null, "gone"), 0);
    EXPECT_EQ(ErrorOfWrite(link, "no room"), ENOSPC);
    EXPECT_TRUE(fs::is_character_file(fs::symlink_status(null)));
    EXPECT_TRUE(fs::is_character_file(fs::symlink_status(full)));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"full", "null", "schedules.ics"}));
}

// An export killed before its rename leaves its temporary file in a folder
// that no start-up sweeps; the next write of that file takes it away, and
// leaves a write still under way and other files' alone.
TEST(AtomicFile, AWriteCutOffByAKillIsClearedByTheNextWriteOfItsFile)
{
    test::TTempFolder dir;
    const std::string target = dir / "schedules.ics";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SetWriteFaultHookForTesting([](std::string_view step) {
            if (step == "rename")
                ::_exit(0);
            return 0;
        });
        WriteFileAtomically(target, "cut off");
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::vector<std::string> left = NamesIn(dir.Path());
    ASSERT_EQ(left.size(), 1u);
    ASSERT_TRUE(left[0].starts_with("schedules.ics.tmp-")) << left[0];

    const std::string live = target + ".tmp-Live01", other = dir / "other.ics.tmp-Ab12Cd";
    WriteBytes(live, "");
    WriteBytes(other, "");
    const int held = ::open(live.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    WriteFileAtomically(target, "whole");
    EXPECT_EQ(ReadBytes(target), "whole");
    EXPECT_EQ(NamesIn(dir.Path()),
              (std::vector<std::string>{"other.ics.tmp-Ab12Cd", "schedules.ics", "schedules.ics.tmp-Live01"}));
    ::close(held);
    WriteFileAtomically(target, "again");
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"other.ics.tmp-Ab12Cd", "schedules.ics"}));
}

TEST(AtomicFile, StaleTemporaryFilesAreSweptAtStart)
{
    test::TTempFolder dir;
    const std::string data = dir.Path();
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

    // A write of veltra-cal under way holds its file.
    const std::string held = data + "/Config.ini.tmp-Held01";
    WriteBytes(held, "");
    const int lock = ::open(held.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    EXPECT_EQ(RemoveStaleWrites(data), 4);
    for (const auto &p : stale)
        EXPECT_FALSE(fs::exists(fs::symlink_status(p))) << p;
    for (const auto &p : kept)
        EXPECT_TRUE(fs::exists(fs::symlink_status(p))) << p;
    EXPECT_EQ(ReadBytes(kept[0]), "[Calendar]\r\n");
    EXPECT_TRUE(fs::exists(held));
    ::close(lock);
}

TEST(AtomicFile, StaleWritesOfTheEventsStoreAreSwept)
{
    test::TTempFolder dir;
    const std::string data = dir.Path();
    ASSERT_TRUE(CreateDataFolder(data));
    fs::create_directory(data + "/Events");
    const std::string stale = data + "/Events/0123456789abcdef.event.tmp-Ab12Cd";
    const std::string kept = data + "/Events/0123456789abcdef.event";
    WriteBytes(stale, "cut off");
    WriteBytes(kept, "keep");
    EXPECT_EQ(RemoveStaleWrites(data), 1);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(kept));
}

TEST(AtomicFile, StaleSoundAndPictureWritesAreSweptToo)
{
    test::TTempFolder dir;
    const std::string data = dir.Path();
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
