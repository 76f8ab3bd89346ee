/*
 * Checks how a version label turns into the address of an archive, which redirect targets are
 * followed, and which stored site address is accepted. The first two are plain string checks. The
 * last goes through a real Config.ini in a temporary folder, written anew for each case and read
 * back through TIniFile.
 */
#include "about/update_check.h"

#include "settings/ini_file.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace veltra {
namespace {

TEST(UpdateCheck, ArchiveOfTheRunningVersion)
{
    const struct {
        const char *label, *digits;
    } cases[] = {
        {"Ver 1.77 ", "177"}, {"Ver 2.0 ", "20"}, {"  Ver1.8.1", "181"}, {"1.77", "177"}, {"Ver ", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VersionDigits(c.label), c.digits) << c.label;
    EXPECT_EQ(ArchiveAddress("https://maker.example/", "Ver 1.77 "), "https://maker.example/Veltra177.zip");
}

TEST(UpdateCheck, NotFoundPagesAreNotFollowed)
{
    EXPECT_FALSE(RedirectAllowed("https://maker.example/404.html"));
    EXPECT_FALSE(RedirectAllowed("/err/404.htm"));
    EXPECT_TRUE(RedirectAllowed("https://maker.example/files/Veltra177.zip"));
}

TEST(UpdateCheck, MakerSiteMustBeHttps)
{
    const test::TTempFolder folder;
    const std::string path = folder / "Config.ini";
    // A default-built TMakerSite gives the expected fallback, so the built-in address is not
    // repeated here.
    const std::string fallback = TMakerSite{}.Address;
    const struct {
        std::string stored, address;
    } cases[] = {
        {"https://other.example/veltra", "https://other.example/veltra/"},
        {"https://other.example/", "https://other.example/"},
        {"http://other.example/", fallback},
        {"file:///etc/", fallback},
        {"https://", fallback},
    };
    for (const auto &c : cases) {
        {
            // trunc drops the case before; the inner block closes the stream, so the text is
            // written out before TIniFile reads it.
            std::ofstream f(path, std::ios::binary | std::ios::trunc);
            f << "[Maker]\r\nSiteAddress=" << c.stored << "\r\n";
        }
        EXPECT_EQ(ReadMakerSite(TIniFile(path)).Address, c.address) << c.stored;
    }
}

} // namespace
} // namespace veltra
