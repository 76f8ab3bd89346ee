/*
 * Runs a table of addresses through IsOpenableWebAddress: http and https pass, also in capitals or
 * with a non-ASCII path, while other schemes, a missing host, spaces and line breaks are refused.
 */
#include "platform/web_address.h"

#include <gtest/gtest.h>

namespace veltra {
namespace {

TEST(WebAddress, OnlyWebAddressesWithAHostPass)
{
    const struct {
        const char *address;
        bool openable;
    } cases[] = {
        {"https://ja.example.org/wiki/5月3日", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/path?q=1", true},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"ftp://example.com/", false},
        {"https://example.com/a b", false},
        {"https://example.com/\nrm -rf", false},
        {" https://example.com", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsOpenableWebAddress(c.address), c.openable) << c.address;
}

} // namespace
} // namespace veltra
