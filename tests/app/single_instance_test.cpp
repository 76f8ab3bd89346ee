/*
 * Checks the single-instance lock on real files: a second holder is refused until the first
 * releases, a symbolic link at the lock's name makes acquiring fail, and the lock's path depends
 * on the folder and user id given. Each test works in its own new directory, so no lock file
 * carries over.
 */
#include "platform/single_instance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace veltra {
namespace {

namespace fs = std::filesystem;

class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/veltra-lock-test-XXXXXX";
        // mkdtemp overwrites the X's in place, so the template must be a writable array.
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        Dir = tmpl;
    }
    void TearDown() override { fs::remove_all(Dir); }
    fs::path Dir;
};

TEST_F(SingleInstance, SecondLockIsRefusedUntilTheFirstIsReleased)
{
    const std::string path = (Dir / "Veltra.lock").string();
    TSingleInstanceLock first, second;
    EXPECT_EQ(first.TryAcquire(path), TSingleInstanceLock::TResult::Acquired);
    // Both locks live in one process, so the refusal must hold between objects, not just between
    // processes.
    EXPECT_EQ(second.TryAcquire(path), TSingleInstanceLock::TResult::HeldByOther);
    first.Release();
    // A lock left by an ended instance counts as free.
    EXPECT_EQ(second.TryAcquire(path), TSingleInstanceLock::TResult::Acquired);
    // The mask drops set-id and sticky bits; the rest must be exactly 0600.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(SingleInstance, SymbolicLinkAtTheLockNameIsNotFollowed)
{
    const fs::path target = Dir / "victim";
    std::ofstream(target) << "keep";
    const fs::path link = Dir / "Veltra.lock";
    fs::create_symlink(target, link);
    TSingleInstanceLock lock;
    EXPECT_EQ(lock.TryAcquire(link.string()), TSingleInstanceLock::TResult::Failed);
    std::ifstream in(target);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "keep");
}

TEST_F(SingleInstance, LockPathPrefersTheUsersRuntimeFolder)
{
    const unsigned uid = ::getuid();
    EXPECT_EQ(SingleInstanceLockPath(Dir.c_str(), uid), (Dir / "Veltra.lock").string());
    // Unset, relative or someone else's folder: /tmp with the uid in the name.
    const std::string fallback = "/tmp/Veltra-" + std::to_string(uid) + ".lock";
    EXPECT_EQ(SingleInstanceLockPath(nullptr, uid), fallback);
    EXPECT_EQ(SingleInstanceLockPath("relative", uid), fallback);
    // Dir belongs to uid, so uid + 1 stands for a different owner.
    EXPECT_EQ(SingleInstanceLockPath(Dir.c_str(), uid + 1), "/tmp/Veltra-" + std::to_string(uid + 1) + ".lock");
}

} // namespace
} // namespace veltra
