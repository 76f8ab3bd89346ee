#include "settings/data_folder.h"

#include "platform/atomic_file.h"
#include "tests/support/temp_folder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace veltra {
namespace {

namespace fs = std::filesystem;

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(Home + "/.config"); }
    void UserDirs(const std::string &configDir, const std::string &line)
    {
        fs::create_directories(configDir);
        test::WriteBytes(configDir + "/user-dirs.dirs",
                         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n" + line + "\n");
    }
    test::TTempFolder Dir;
    std::string Home = Dir / "home";
};

TEST_F(DataFolderTest, DocumentsFolderFromTheXdgUserDirs)
{
    fs::create_directories(Home + "/Dokumente");
    UserDirs(Home + "/.config", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"");
    EXPECT_EQ(FindDocumentsFolder({Home, ""}), Home + "/Dokumente");

    // An absolute path, in a config folder named by XDG_CONFIG_HOME.
    const std::string elsewhere = Dir / "papers";
    fs::create_directories(elsewhere);
    UserDirs(Dir / "cfg", "XDG_DOCUMENTS_DIR=\"" + elsewhere + "/\"");
    EXPECT_EQ(FindDocumentsFolder({Home, Dir / "cfg"}), elsewhere);
}

TEST_F(DataFolderTest, FallsBackToDocumentsThenToTheHomeFolder)
{
    // No user-dirs.dirs: ~/Documents when it exists.
    EXPECT_EQ(FindDocumentsFolder({Home, ""}), Home);
    fs::create_directories(Home + "/Documents");
    EXPECT_EQ(FindDocumentsFolder({Home, ""}), Home + "/Documents");

    // The entry names a folder that is gone, or the home folder itself ("none").
    UserDirs(Home + "/.config", "XDG_DOCUMENTS_DIR=\"$HOME/Gone\"");
    EXPECT_EQ(FindDocumentsFolder({Home, ""}), Home);
    UserDirs(Home + "/.config", "XDG_DOCUMENTS_DIR=\"$HOME/\"");
    EXPECT_EQ(FindDocumentsFolder({Home, ""}), Home);

    EXPECT_EQ(FindDocumentsFolder({"", ""}), ".");
}

TEST_F(DataFolderTest, CreatesTheDataFolderWithItsSubFolders)
{
    const std::string data = DataFolderOf(Home + "/Documents/");
    EXPECT_EQ(data, Home + "/Documents/Quenlo/VeltraData");
    ASSERT_TRUE(CreateDataFolder(data));
    for (const char *sub : {"Schedule", "AllwaysSchedule", "WeatherIcon"})
        EXPECT_TRUE(fs::is_directory(data + "/" + sub)) << sub;
    EXPECT_FALSE(fs::exists(ConfigIniPath(data)));
    EXPECT_TRUE(CreateDataFolder(data)); // again: nothing to do, no error

    EXPECT_EQ(PanelFontPath(data, 12), data + "/Font_12.dat");
    EXPECT_EQ(CalendarFontPath(data), data + "/Font.dat");

    // A file where a folder should be is an error the caller can show.
    const std::string blocked = Dir / "blocked";
    test::WriteBytes(blocked, "x");
    std::string error;
    EXPECT_FALSE(CreateDataFolder(blocked + "/Quenlo/VeltraData", &error));
    EXPECT_NE(error.find("blocked"), std::string::npos);
}

TEST_F(DataFolderTest, AFolderWithDataStaysWhenTheDocumentsFolderAppears)
{
    // A desktop without a Documents folder: the data lives below the home folder.
    const std::string earlier = Home + "/Quenlo/VeltraData";
    const std::string documents = Home + "/\xE3\x83\x89\xE3\x82\xAD\xE3\x83\xA5\xE3\x83\xA1\xE3\x83\xB3\xE3\x83\x88";
    const std::string later = documents + "/Quenlo/VeltraData";
    EXPECT_EQ(FindDataFolder({Home, ""}), earlier);
    ASSERT_TRUE(CreateDataFolder(earlier));
    test::WriteBytes(InstanceLockPath(earlier), "");

    // Then the desktop's user-dirs update makes the (localised) Documents folder.
    fs::create_directories(documents);
    UserDirs(Home + "/.config", "XDG_DOCUMENTS_DIR=\"$HOME/" + fs::path(documents).filename().string() + "\"");
    // What every start makes is no data: the new place is taken.
    EXPECT_EQ(FindDataFolder({Home, ""}), later);

    const struct {
        const char *What;
        std::string File;
    } data[] = {
        {"settings", ConfigIniPath(earlier)},
        {"a day's schedule", ScheduleFolderPath(earlier) + "/2026_12_24.txt"},
        {"a yearly schedule", AllwaysScheduleFolderPath(earlier) + "/12_24.txt"},
        {"other programs' events", EventsFolderPath(earlier) + "/a.ics"},
    };
    for (const auto &d : data) {
        fs::create_directories(fs::path(d.File).parent_path());
        test::WriteBytes(d.File, "x");
        EXPECT_EQ(FindDataFolder({Home, ""}), earlier) << d.What;
        fs::remove(d.File);
    }

    // Once the folder below Documents exists, it is the data folder.
    test::WriteBytes(ConfigIniPath(earlier), "[Calendar]\r\nCount=3\r\n");
    ASSERT_TRUE(CreateDataFolder(later));
    EXPECT_EQ(FindDataFolder({Home, ""}), later);
}

} // namespace
} // namespace veltra
