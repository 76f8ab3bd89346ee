#include "platform/folder_watch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace veltra {
namespace {

namespace fs = std::filesystem;

// Each kind of change names its file once, however a program writes it: in
// place, by a rename over the old file, by removing it; a folder that goes
// away says that changes may have been missed.
TEST(FolderWatch, NamesEveryChangedFileOnce)
{
    char tmpl[] = "/tmp/veltra-folder-watch-test-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl, sub = dir / "Schedule";
    fs::create_directory(sub);
    std::ofstream(dir / "Config.ini") << "old";
    std::ofstream(sub / "gone.txt") << "x";

    TFolderWatch watch;
    ASSERT_TRUE(watch.Usable());
    ASSERT_TRUE(watch.Add(dir.string()));
    ASSERT_TRUE(watch.Add(sub.string()));
    ASSERT_TRUE(watch.Add(sub.string()));
    EXPECT_EQ(watch.Folders().size(), 2u);
    EXPECT_FALSE(watch.Add((dir / "none").string()));
    EXPECT_TRUE(watch.Take().Paths.empty());

    std::ofstream(sub / "2019_03_05.txt") << "in place, twice";
    std::ofstream(sub / "2019_03_05.txt", std::ios::app) << "!";
    std::ofstream(dir / "Config.ini.tmp-abc") << "new";
    fs::rename(dir / "Config.ini.tmp-abc", dir / "Config.ini");
    fs::remove(sub / "gone.txt");
    auto changes = watch.Take();
    EXPECT_FALSE(changes.Lost);
    const std::set<std::string> want{(dir / "Config.ini").string(), (dir / "Config.ini.tmp-abc").string(),
                                     (sub / "2019_03_05.txt").string(), (sub / "gone.txt").string()};
    EXPECT_EQ(changes.Paths, want);
    EXPECT_TRUE(watch.Take().Paths.empty());

    fs::remove_all(sub);
    changes = watch.Take();
    EXPECT_TRUE(changes.Lost);
    EXPECT_EQ(watch.Folders(), std::vector<std::string>{dir.string()});
    fs::remove_all(dir);
}

} // namespace
} // namespace veltra
