/*
 * Checks the text calendar from a single month's grid up to the command line with its exit codes:
 * 0 for success, 1 for output that cannot be written, 2 for bad arguments. Today's date, the
 * almanac and the streams are passed in, so the results depend on neither the clock nor the
 * terminal.
 */
#include "rules/month_calendar_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace veltra {
namespace {

// Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty string, not
// an error.
std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A newline at the very end adds no empty last line, so tests may count back from the end to find
// a day's line.
std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Only 5 May 2024 has a solar term, which lets one month show both a filled and an empty term
// column.
TDayAlmanac FakeAlmanac(TDateTime d)
{
    if (d == EncodeDate(2024, 5, 5))
        return {"大安", "立夏"};
    return {"先勝", ""};
}

// A file that takes nothing, as a full disk or a closed pipe does.
class TRefusingBuf : public std::streambuf {
protected:
    // Single characters arrive here and blocks in xsputn; both must refuse, or part of the output
    // would seem written.
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char *, std::streamsize) override { return 0; }
};

TEST(FormatMonth, GridMarksAndDayLines)
{
    const auto lines = Lines(FormatMonth(2024, 5, FakeAlmanac, false, 0));
    // Stops the test here if lines are short, since the indexing below has no bounds check.
    ASSERT_GE(lines.size(), 7u + 3u + 31u);
    // Each cell is four columns: a space, two for the day, one for the mark. A holiday's * wins
    // over the weekend's +, as on Sunday the 5th. 1 May is a Wednesday, so three empty cells, 12
    // columns, come before it.
    const std::vector<std::string> grid = {
        "    2024年5月 (令和6年)",      " 日  月  火  水  木  金  土",  "              1   2   3*  4*",
        "  5*  6*  7   8   9  10  11+", " 12+ 13  14  15  16  17  18+", " 19+ 20  21  22  23  24  25+",
        " 26+ 27  28  29  30  31",
    };
    for (std::size_t i = 0; i < grid.size(); ++i)
        EXPECT_EQ(lines[i], grid[i]);
    const std::size_t firstDay = lines.size() - 31;
    EXPECT_EQ(lines[firstDay], " 1日(水) 先勝");
    EXPECT_EQ(lines[firstDay + 4], " 5日(日) 大安 立夏   こどもの日");
    // Eight spaces stand where the line above has a space, a term four columns wide and three more
    // spaces, so the holiday names line up.
    EXPECT_EQ(lines[firstDay + 5], " 6日(月) 先勝        振替休日");
}

TEST(FormatMonth, MonthFillingWholeWeeks)
{
    // February 2026 starts on a Sunday and ends on a Saturday: four full rows.
    const auto lines = Lines(FormatMonth(2026, 2, nullptr, false, 0));
    EXPECT_EQ(lines[2], "  1+  2   3   4   5   6   7+");
    EXPECT_EQ(lines[5], " 22+ 23* 24  25  26  27  28+");
    // 28 days fill rows 2 to 5 exactly, and no row of empty cells may follow.
    EXPECT_EQ(lines[6], "");
}

TEST(FormatMonth, ColourOnlyWhenAsked)
{
    const TDateTime today = EncodeDate(2024, 5, 8);
    const std::string plain = FormatMonth(2024, 5, nullptr, false, today);
    EXPECT_EQ(plain.find('\033'), std::string::npos);

    const std::string coloured = FormatMonth(2024, 5, nullptr, true, today);
    // The colour codes enclose the digits alone; padding and mark stay outside, so the columns
    // keep their width.
    EXPECT_NE(coloured.find("  \033[31m5\033[0m*"), std::string::npos) << "Sunday holiday in red";
    EXPECT_NE(coloured.find(" \033[34m11\033[0m+"), std::string::npos) << "Saturday in blue";
    EXPECT_NE(coloured.find("  \033[7m8\033[0m "), std::string::npos) << "today highlighted";
}

TEST(WriteHolidayList, MatchesTheOfficialLists2019To2021)
{
    // Checked by hand against the Cabinet Office's lists for 2019, 2020 and 2021.
    std::ostringstream out;
    WriteHolidayList(EncodeDate(2019, 1, 1), EncodeDate(2021, 12, 31), out);
    EXPECT_EQ(out.str(), ReadFile(RULES_TEST_DATA_DIR "/holidays_2019_2021.tsv"));
}

TEST(RunVeltraCal, GoodArguments)
{
    const TDateTime today = EncodeDate(2024, 5, 8);
    struct Case {
        std::vector<std::string> Args;
        const char *OutputStart;
    } cases[] = {
        {{}, "    2024年5月"},
        {{"1989-01"}, "    1989年1月 (平成1年)"},
        {{"--help"}, "Usage: veltra-cal"},
        // The version the version window shows.
        {{"--version"}, "veltra-cal 1.77\n"},
        {{"--holidays", "2024-05-03", "2024-05-06"}, "2024-05-03\t憲法記念日\n2024-05-04\tみどりの日\n"},
        {{"--holidays", "2024-05-07", "2024-05-07"}, ""},
    };
    for (const Case &c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(RunVeltraCal(c.Args, today, nullptr, false, out, err), 0) << ::testing::PrintToString(c.Args);
        // Searching backwards from position 0 can match only at the start of the output.
        EXPECT_EQ(out.str().rfind(c.OutputStart, 0), 0u) << out.str();
        EXPECT_EQ(err.str(), "");
    }
}

TEST(RunVeltraCal, BadArgumentsFailWithAMessage)
{
    // Some rows are well formed but still wrong: 2023 has no 29 February, 2024-03-01 to 2024-02-29
    // runs backwards, and 1000-01-01 to 2000-01-02 is one day over the longest range.
    const std::vector<std::vector<std::string>> cases = {
        {"2024-13"},
        {"2024-5"},
        {"0000-01"},
        {"May"},
        {"2024-05", "2024-06"},
        {"--bogus"},
        {"-x"},
        {"--holidays"},
        {"--holidays", "2024-01-01"},
        {"--holidays", "2024-01-01", "2024-12-31", "2025-12-31"},
        {"--holidays", "2023-02-29", "2023-03-31"},
        {"--holidays", "2024-1-01", "2024-12-31"},
        {"--holidays", "2024-03-01", "2024-02-29"},
        {"--holidays", "1000-01-01", "2000-01-02"},
    };
    for (const auto &args : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(RunVeltraCal(args, EncodeDate(2024, 5, 8), nullptr, false, out, err), 2)
            << ::testing::PrintToString(args);
        // Errors go to the error stream alone, so a script reading the output never takes a
        // message for data.
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(err.str().rfind("veltra-cal: ", 0), 0u) << err.str();
    }
    // An empty argument (an unset shell variable, quoted) is named as such.
    std::ostringstream out, err;
    EXPECT_EQ(RunVeltraCal({""}, EncodeDate(2024, 5, 8), nullptr, false, out, err), 2);
    EXPECT_NE(err.str().find("empty argument"), std::string::npos) << err.str();
}

TEST(RunVeltraCal, OutputThatCannotBeWrittenFails)
{
    const std::vector<std::vector<std::string>> cases = {
        {}, {"2024-02"}, {"--help"}, {"--holidays", "2024-01-01", "2024-12-31"}};
    for (const auto &args : cases) {
        // Declared before the stream that uses it, so that it is destroyed after it.
        TRefusingBuf refusing;
        std::ostream out(&refusing);
        std::ostringstream err;
        EXPECT_EQ(RunVeltraCal(args, EncodeDate(2024, 5, 8), nullptr, false, out, err), 1)
            << ::testing::PrintToString(args);
        EXPECT_NE(err.str().find("could not be written"), std::string::npos) << err.str();
    }
}

TEST(RunVeltraCal, ThousandYearsIsTheLongestRange)
{
    std::ostringstream out, err;
    EXPECT_EQ(RunVeltraCal({"--holidays", "1000-01-01", "2000-01-01"}, 0, nullptr, false, out, err), 0);
    // The range opens in the year 1000, yet the first line is from 1948, the first year with
    // holidays.
    EXPECT_EQ(out.str().rfind("1948-01-01\t元日\n", 0), 0u);
}

} // namespace
} // namespace veltra
