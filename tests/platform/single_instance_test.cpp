#include "platform/single_instance.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace veltra {
namespace {

namespace fs = std::filesystem;

class SingleInstance : public ::testing::Test {
protected:
    test::TTempFolder Folder;
    fs::path Dir = Folder.Path();
};

TEST_F(SingleInstance, SecondLockIsRefusedUntilTheFirstIsReleased)
{
    const std::string path = (Dir / "Veltra.lock").string();
    TSingleInstanceLock first, second;
    EXPECT_EQ(first.TryAcquire(path), TSingleInstanceLock::TResult::Acquired);
    EXPECT_EQ(second.TryAcquire(path), TSingleInstanceLock::TResult::HeldByOther);
    first.Release();
    // A lock left by an ended instance counts as free.
    EXPECT_EQ(second.TryAcquire(path), TSingleInstanceLock::TResult::Acquired);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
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

TEST_F(SingleInstance, LockPlacesInTheOrderTried)
{
    const unsigned uid = ::getuid();
    const std::string own = "/tmp/Veltra-" + std::to_string(uid);
    using P = std::vector<TLockPlace>;
    EXPECT_EQ(SingleInstanceLockPlaces(Dir.c_str(), nullptr, "/c", "/h", uid),
              (P{{Dir.string(), false}, {own, true}, {"/c/Veltra", true}}));
    // Unset, relative or someone else's runtime folder is skipped; without a
    // cache folder the home's .cache stands in.
    EXPECT_EQ(SingleInstanceLockPlaces(nullptr, "/var/tmp", nullptr, "/h", uid),
              (P{{"/var/tmp/Veltra-" + std::to_string(uid), true}, {"/h/.cache/Veltra", true}}));
    EXPECT_EQ(SingleInstanceLockPlaces("relative", "rel", "rel", nullptr, uid), (P{{own, true}}));
    EXPECT_EQ(SingleInstanceLockPlaces(Dir.c_str(), nullptr, nullptr, nullptr, uid + 1).front(),
              (TLockPlace{"/tmp/Veltra-" + std::to_string(uid + 1), true}));
}

// Whatever spoils the first place, two instances still meet at the next one:
// the guard never gives way to "start anyway".
TEST_F(SingleInstance, ASpoiledPlaceFallsBackToAPrivateFolder)
{
    const fs::path runtime = Dir / "runtime";
    const fs::path temp = Dir / "tmp";
    fs::create_directories(runtime);
    fs::create_directories(temp);
    const std::vector<std::function<void()>> spoil = {
        [&] { fs::create_symlink(Dir / "elsewhere", runtime / "Veltra.lock"); },
        [&] { fs::create_directory(runtime / "Veltra.lock"); },
        [&] { ASSERT_EQ(::mkfifo((runtime / "Veltra.lock").c_str(), 0600), 0); },
        [&] { fs::permissions(runtime, fs::perms::owner_read | fs::perms::owner_exec); },
    };
    for (std::size_t i = 0; i < spoil.size(); ++i) {
        spoil[i]();
        const std::vector<TLockPlace> places = {{runtime.string(), false}, {(temp / "Veltra-1").string(), true}};
        TSingleInstanceLock first, second;
        EXPECT_EQ(first.AcquireFirstUsable(places), TSingleInstanceLock::TResult::Acquired) << i;
        EXPECT_EQ(second.AcquireFirstUsable(places), TSingleInstanceLock::TResult::HeldByOther) << i;
        // Root writes into a read-only folder all the same; then the first place serves.
        if (i < 3 || ::geteuid() != 0) {
            EXPECT_EQ(first.Path(), (temp / "Veltra-1" / "Veltra.lock").string()) << i;
        }
        EXPECT_EQ(fs::status(temp / "Veltra-1").permissions() & fs::perms::all, fs::perms::owner_all) << i;
        first.Release();
        fs::permissions(runtime, fs::perms::owner_all);
        fs::remove_all(runtime);
        fs::create_directories(runtime);
    }
}

TEST_F(SingleInstance, APrivateFolderNotOursAloneIsRefused)
{
    // Made in advance by someone else, or opened to others: not a private place.
    const fs::path open = Dir / "open";
    fs::create_directory(open);
    fs::permissions(open, fs::perms::all);
    const fs::path link = Dir / "link";
    fs::create_directory_symlink(Dir, link);
    std::vector<TLockPlace> places = {{open.string(), true}, {link.string(), true}};
    if (::geteuid() == 0) {
        const fs::path foreign = Dir / "foreign";
        fs::create_directory(foreign);
        fs::permissions(foreign, fs::perms::owner_all);
        ASSERT_EQ(::chown(foreign.c_str(), 12345, 12345), 0);
        places.push_back({foreign.string(), true});
    }
    TSingleInstanceLock lock;
    EXPECT_EQ(lock.AcquireFirstUsable(places), TSingleInstanceLock::TResult::Failed);
    EXPECT_EQ(lock.Path(), "");
    EXPECT_FALSE(fs::exists(open / "Veltra.lock"));
    EXPECT_FALSE(fs::exists(Dir / "Veltra.lock"));

    // Ours and only readable by others: closed to them and used.
    const fs::path readable = Dir / "readable";
    fs::create_directory(readable);
    fs::permissions(readable, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    EXPECT_EQ(lock.AcquireFirstUsable({{readable.string(), true}}), TSingleInstanceLock::TResult::Acquired);
    EXPECT_EQ(fs::status(readable).permissions() & fs::perms::all, fs::perms::owner_all);
}

// The lock inside a data folder: two programs on the folder meet there
// whoever made the file, and nothing but a plain file at the name counts.
TEST_F(SingleInstance, DataFolderLockIsSharedByWhoeverOpensIt)
{
    const fs::path path = Dir / "Veltra.lock";
    using R = TSingleInstanceLock::TResult;
    {
        TSingleInstanceLock first, second;
        EXPECT_EQ(first.TryAcquireAnyOwner(path.string()), R::Acquired);
        EXPECT_EQ(second.TryAcquireAnyOwner(path.string()), R::HeldByOther);
    }
    // Left by another user (the same folder under sudo -u or su).
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(path.c_str(), 12345, 12345), 0);
        TSingleInstanceLock first, second;
        EXPECT_EQ(first.TryAcquireAnyOwner(path.string()), R::Acquired);
        EXPECT_EQ(second.TryAcquireAnyOwner(path.string()), R::HeldByOther);
    }
    fs::remove(path);
    const std::vector<std::function<void()>> spoil = {
        [&] { fs::create_symlink(Dir / "elsewhere", path); },
        [&] { fs::create_directory(path); },
        [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
    };
    for (std::size_t i = 0; i < spoil.size(); ++i) {
        spoil[i]();
        TSingleInstanceLock lock;
        EXPECT_EQ(lock.TryAcquireAnyOwner(path.string()), R::Failed) << i;
        EXPECT_FALSE(fs::exists(Dir / "elsewhere")) << i;
        fs::remove_all(path);
    }
}

} // namespace
} // namespace veltra
