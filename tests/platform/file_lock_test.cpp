#include "platform/file_lock.h"

#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace veltra {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class FileLock : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/veltra-file-lock-test-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        Dir = tmpl;
        Path = (Dir / "Config.ini.lock").string();
    }
    void TearDown() override { fs::remove_all(Dir); }
    fs::path Dir;
    std::string Path;
};

// Another thread, and another process, wait for the holder; the holder's
// own thread takes it again at once.
TEST_F(FileLock, OthersWaitForTheHolderWhoMayTakeItAgain)
{
    std::atomic<bool> released{false}, taken{false};
    std::thread other;
    {
        TFileLock lock(Path);
        ASSERT_TRUE(lock.Held());
        TFileLock again(Path, 0ms);
        EXPECT_TRUE(again.Held());
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Held by the parent: a short wait runs out. (A thread of its
            // own, as the forked one would count as the holder.)
            int result = 1;
            std::thread([&] {
                try {
                    TFileLock refused(Path, 20ms);
                } catch (const TFileError &e) {
                    result = e.ErrorNumber() == EWOULDBLOCK ? 0 : 2;
                }
            }).join();
            std::_Exit(result);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        other = std::thread([&] {
            TFileLock waiting(Path);
            taken = true;
            EXPECT_TRUE(released.load());
        });
        std::this_thread::sleep_for(50ms);
        EXPECT_FALSE(taken.load());
        released = true;
    }
    other.join();
    EXPECT_TRUE(taken.load());
}

TEST_F(FileLock, NoLockWhereNoFileCanBeMade)
{
    TFileLock nowhere((Dir / "no-such-folder/Config.ini.lock").string());
    EXPECT_FALSE(nowhere.Held());
    fs::create_symlink(Dir / "elsewhere", Path);
    TFileLock link(Path);
    EXPECT_FALSE(link.Held());
    EXPECT_FALSE(fs::exists(Dir / "elsewhere"));
}

} // namespace
} // namespace veltra
