// What a save keeps when another program changed the entry's file while the
// editor had it open.
#include "schedules/outside_change.h"

#include <gtest/gtest.h>

#include <string>

namespace veltra {
namespace {

const std::string kMark(kOutsideChangeMark);

TEST(OutsideChange, KeepsBothTexts)
{
    struct TCase {
        const char *What;
        std::string Editor, Disk, Kept;
    } cases[] = {
        {"a line added outside", "会議 [10:00]\r\n自分の行", "会議 [10:00]\r\n外の行\r\n",
         "会議 [10:00]\r\n自分の行\r\n" + kMark + "\r\n外の行"},
        {"the file emptied outside", "会議", "", "会議"},
        {"lines the editor has already", "b\r\na", "a\r\nb\r\n", "b\r\na"},
        {"the editor emptied, the file not", "", "外の行\r\n", kMark + "\r\n外の行"},
        {"repeats and blank lines outside", "x", "y\r\n\r\n　 \r\ny\r\nz\r\n", "x\r\n" + kMark + "\r\ny\r\nz"},
        {"lone CR and LF in the file", "x", "y\ry2\nx", "x\r\n" + kMark + "\r\ny\r\ny2"},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(KeepBothTexts(c.Editor, c.Disk), c.Kept) << c.What;
}

} // namespace
} // namespace veltra
