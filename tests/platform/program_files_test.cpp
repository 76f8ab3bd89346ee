/*
 * Checks how a file shipped with the program is found: beside the program first, then in the data
 * folder reached by a relative path from the program's folder. The fixture builds both folders
 * under a temporary prefix, and the tests put files into them and compare the path that comes
 * back.
 */
#include "platform/program_files.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace veltra {
namespace {

namespace fs = std::filesystem;

// An installed tree: prefix/bin holds the program, prefix/<data>/ the guide.
class ProgramFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        Prefix = Folder.Path();
        Bin = Prefix / "bin";
        fs::create_directories(Bin);
        // The relative path starts with "..", so normalising turns prefix/bin/../x into prefix/x.
        Data = (Bin / std::string(ProgramDataFromProgramFolder())).lexically_normal();
        fs::create_directories(Data);
    }
    static void Touch(const fs::path &p) { std::ofstream(p) << "guide\n"; }

    test::TTempFolder Folder;
    fs::path Prefix, Bin, Data;
};

TEST_F(ProgramFiles, BesideTheProgramComesFirstThenTheDataFolder)
{
    const std::string bin = Bin.string();
    // Neither: the place beside the program, for the error message.
    EXPECT_EQ(FindProgramFile(bin, "ReadMe.txt"), bin + "/ReadMe.txt");

    Touch(Data / "ReadMe.txt");
    const std::string found = FindProgramFile(bin, "ReadMe.txt");
    // Compares the files rather than the spelling, as the path found may still hold "bin/..".
    EXPECT_TRUE(fs::equivalent(found, Data / "ReadMe.txt")) << found;

    Touch(Bin / "ReadMe.txt");
    EXPECT_EQ(FindProgramFile(bin, "ReadMe.txt"), bin + "/ReadMe.txt");
}

TEST_F(ProgramFiles, AFolderOfThatNameIsNoGuide)
{
    // The name exists beside the program, but as a folder, so the search must go on to the data
    // folder.
    fs::create_directories(Bin / "ReadMe.txt");
    Touch(Data / "ReadMe.txt");
    EXPECT_TRUE(fs::equivalent(FindProgramFile(Bin.string(), "ReadMe.txt"), Data / "ReadMe.txt"));
}

TEST(ProgramData, IsRelativeAndInsideThePrefix)
{
    const fs::path rel{std::string(ProgramDataFromProgramFolder())};
    EXPECT_TRUE(rel.is_relative());
    EXPECT_EQ(*rel.begin(), "..");
    EXPECT_EQ(rel.filename(), "veltra");
}

} // namespace
} // namespace veltra
