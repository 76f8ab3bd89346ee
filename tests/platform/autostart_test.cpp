/*
 * Runs the autostart code against real files in a temporary folder. The helpers that work on plain
 * strings are checked first; then TXdgAutostart creates, finds and deletes entries, and the
 * results are read back from disk. An empty string is the answer both for an entry that is not
 * found and for one that is not created. Tests that need foreign or hand-made entries write them
 * before they search.
 */
#include "platform/autostart.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace veltra {
namespace {
namespace fs = std::filesystem;

// The parent folder must exist, because an ofstream makes none. The temporary stream closes at the
// end of the statement, so the file is complete on return.
void WriteFile(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A program file to start, in a folder whose name needs quoting.
struct TProgramFixture {
    test::TTempFolder Dir;
    std::string Program;
    std::string Folder;
    TProgramFixture()
    {
        fs::create_directories(Dir / "my apps");
        Program = Dir / "my apps/Veltra";
        WriteFile(Program, "#!/bin/sh\n");
        // A file made by an ofstream has no execute bit, so it is added here.
        fs::permissions(Program, fs::perms::owner_all);
        // Only the path is put together. The folder stays unmade, so tests that write entries by
        // hand create it first.
        Folder = Dir / "config/autostart";
    }
};

TEST(Autostart, FolderFollowsTheXdgBaseDirectories)
{
    // Only an absolute first argument is used; empty, relative and null ones all fall back to
    // .config under the home folder.
    EXPECT_EQ(AutostartFolderPath("/cfg", "/home/u"), "/cfg/autostart");
    EXPECT_EQ(AutostartFolderPath("", "/home/u"), "/home/u/.config/autostart");
    EXPECT_EQ(AutostartFolderPath("relative", "/home/u"), "/home/u/.config/autostart");
    EXPECT_EQ(AutostartFolderPath(nullptr, "/home/u"), "/home/u/.config/autostart");
}

TEST(Autostart, ProgramOfAnExecLine)
{
    // Quotes and backslash escapes are undone, and a leading env is skipped with its NAME=value
    // words, whether or not env has a path.
    struct {
        const char *Exec, *Program;
    } const cases[] = {
        {"/opt/veltra/Veltra", "/opt/veltra/Veltra"},    {"\"/my apps/Veltra\" --quiet", "/my apps/Veltra"},
        {"\"/a \\\"b\\\"/Veltra\"", "/a \"b\"/Veltra"},  {"env LANG=ja_JP.UTF-8 QT_SCALE=2 /opt/Veltra", "/opt/Veltra"},
        {"/usr/bin/env TZ=Asia/Tokyo Veltra", "Veltra"}, {"   ", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExecProgram(c.Exec), c.Program) << c.Exec;
    // /x belongs to another group and /y to a localized key, so the last line wins: the spaces
    // around "=" are dropped and \s becomes a space.
    EXPECT_EQ(DesktopEntryExec("[Other]\nExec=/x\n[Desktop Entry]\nExec[ja]=/y\nExec = /z\\sz\n"), "/z z");
    EXPECT_EQ(DesktopEntryExec("[Desktop Action new]\nExec=/x\n"), "");
}

TEST(Autostart, CreatedEntryIsFoundAndDeleted)
{
    TProgramFixture p;
    TXdgAutostart autostart(p.Folder, {});
    EXPECT_EQ(autostart.FindLinkFile(p.Program), "");
    // The folder does not exist yet: it is made.
    const std::string entry = autostart.CreateShortCut(p.Program, "ヴェルトラ");
    EXPECT_EQ(entry, p.Folder + "/ヴェルトラ.desktop");
    const std::string text = test::ReadBytes(entry);
    // Exec is quoted because of the space in "my apps"; Path takes the folder as it is.
    EXPECT_NE(text.find("Exec=\"" + p.Program + "\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Path=" + p.Dir / "my apps" + "\n"), std::string::npos) << text;
    EXPECT_EQ(autostart.FindLinkFile(p.Program), entry);
    EXPECT_TRUE(autostart.DeleteShortCut(entry));
    EXPECT_FALSE(fs::exists(entry));
    // A second delete reports false since the file is gone, and so does the empty path that a
    // search without a match returns.
    EXPECT_FALSE(autostart.DeleteShortCut(entry));
    EXPECT_FALSE(autostart.DeleteShortCut(""));
}

TEST(Autostart, ExecOfAnAwkwardPathRunsTheSameProgram)
{
    TProgramFixture p;
    fs::create_directories(p.Dir / "a$b%c\\d");
    const std::string program = p.Dir / "a$b%c\\d/Veltra";
    WriteFile(program, "");
    const std::string text = DesktopEntryText(program, "ヴェルトラ");
    // "%%" stands for one "%" once the field codes are expanded.
    std::string exec = ExecProgram(DesktopEntryExec(text));
    // The search resumes after the kept sign, so "%%%%" shrinks to "%%" and not to a single "%".
    for (auto at = exec.find("%%"); at != std::string::npos; at = exec.find("%%", at + 1))
        exec.erase(at, 1);
    EXPECT_EQ(exec, program);
}

TEST(Autostart, EntryOfAPathWithPercentSignsIsFoundAndDeleted)
{
    TProgramFixture p;
    // Here "%u" is part of the folder's name but looks like a field code. The entry must hold
    // "100%% %%u", and the search must undo the doubling to match the path.
    fs::create_directories(p.Dir / "100% %u");
    const std::string program = p.Dir / "100% %u/Veltra";
    WriteFile(program, "");
    TXdgAutostart autostart(p.Folder, {});
    const std::string entry = autostart.CreateShortCut(program, "ヴェルトラ");
    ASSERT_NE(entry, "");
    EXPECT_NE(test::ReadBytes(entry).find("100%% %%u/Veltra"), std::string::npos);
    EXPECT_EQ(autostart.FindLinkFile(program), entry);
    EXPECT_TRUE(autostart.DeleteShortCut(autostart.FindLinkFile(program)));
    EXPECT_FALSE(fs::exists(entry));
}

TEST(Autostart, PathThatIsNotUtf8IsRefused)
{
    TProgramFixture p;
    // The byte E9 opens a three-byte UTF-8 sequence that never follows, so the name is invalid.
    fs::create_directories(p.Dir / "caf\xE9");
    const std::string program = p.Dir / "caf\xE9/Veltra";
    WriteFile(program, "");
    TXdgAutostart autostart(p.Folder, {});
    EXPECT_EQ(autostart.CreateShortCut(program, "ヴェルトラ"), "");
    EXPECT_EQ(autostart.CreateShortCut(p.Program, "caf\xE9"), "");
    std::error_code ec;
    // If the folder was never made, is_empty sets ec, which passes as well.
    EXPECT_TRUE(fs::is_empty(p.Folder, ec) || ec) << "nothing is left in the folder";
    // The name read back from the system is the same bytes.
    EXPECT_EQ(RunningProgramPath("fallback"), fs::read_symlink("/proc/self/exe").string());
}

TEST(Autostart, HandMadeEntryUnderAnotherNameIsFoundBothByPathAndByCommandName)
{
    TProgramFixture p;
    fs::create_directories(p.Folder);
    // None of these three may match: one starts another program, one is switched off by Hidden,
    // and one lacks the .desktop ending.
    WriteFile(p.Folder + "/other.desktop", "[Desktop Entry]\nExec=/usr/bin/true\n");
    WriteFile(p.Folder + "/off.desktop", "[Desktop Entry]\nExec=\"" + p.Program + "\"\nHidden=true\n");
    WriteFile(p.Folder + "/notes.txt", "Exec=" + p.Program + "\n");
    TXdgAutostart byPath(p.Folder, {});
    EXPECT_EQ(byPath.FindLinkFile(p.Program), "");

    WriteFile(p.Folder + "/my calendar.desktop", "[Desktop Entry]\nType=Application\nExec=Veltra --x\n");
    // The bare command "Veltra" is looked up in these folders in turn; the missing one is passed
    // over and the second holds the program.
    TXdgAutostart byName(p.Folder, {"/nonexistent", p.Dir / "my apps"});
    EXPECT_EQ(byName.FindLinkFile(p.Program), p.Folder + "/my calendar.desktop");
    EXPECT_TRUE(byName.DeleteShortCut(byName.FindLinkFile(p.Program)));
    EXPECT_TRUE(fs::exists(p.Folder + "/other.desktop"));
}

TEST(Autostart, AnotherProgramsEntryIsNeverOverwritten)
{
    TProgramFixture p;
    fs::create_directories(p.Folder);
    const std::string theirs = "[Desktop Entry]\nExec=/usr/bin/someone-else\n";
    // This is the very file name that CreateShortCut would use for the title.
    WriteFile(p.Folder + "/ヴェルトラ.desktop", theirs);
    TXdgAutostart autostart(p.Folder, {});
    EXPECT_EQ(autostart.CreateShortCut(p.Program, "ヴェルトラ"), "");
    EXPECT_EQ(test::ReadBytes(p.Folder + "/ヴェルトラ.desktop"), theirs);

    // A folder that cannot be made (a file is in the way).
    WriteFile(p.Dir / "blocked", "");
    TXdgAutostart blocked(p.Dir / "blocked/autostart", {});
    EXPECT_EQ(blocked.CreateShortCut(p.Program, "ヴェルトラ"), "");
}

} // namespace
} // namespace veltra
