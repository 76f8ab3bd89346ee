// The hoshimi terminal tool, run as a user would.
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Runs the command-line tool through a shell and checks what its user would see: exit status,
// standard output and standard error. Each RunTool call starts a new process and returns the three
// in a TRun, so the tests share no state and need no order. Expected texts are mostly looked up as
// fragments, which leaves the layout around them free to change. Exit status 0 means an answer, 2
// a date outside the served years and 1 output that could not be written.
struct TRun {
    // Stays -1 when the shell could not be started, so such a run matches none of the exit codes
    // expected below.
    int ExitCode = -1;
    std::string Out, Err;
};

// The arguments go into the command unquoted: the shell splits them into words and also obeys a
// redirection among them, which the unwritable-output test relies on.
TRun RunTool(const std::string &arguments)
{
    const veltra::test::TTempFolder folder;
    const std::string errPath = folder / "err";
    TRun r;
    // popen gives a pipe for standard output only, so standard error goes to a file in the
    // temporary folder.
    const std::string command = std::string("'") + HOSHIMI_TOOL_PATH + "' " + arguments + " 2>'" + errPath + "'";
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    std::size_t n;
    // Reads to the end of the output before pclose, since a tool still writing into a closed pipe
    // would be cut short.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.Out.append(buf, n);
    // pclose waits for the shell to end, so the error file is complete before it is read.
    const int status = pclose(p);
    r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errPath);
    std::stringstream ss;
    ss << err.rdbuf();
    r.Err = ss.str();
    return r;
}

int CountLines(const std::string &s)
{
    int n = 0;
    for (char c : s)
        n += c == '\n';
    return n;
}

} // namespace

TEST(HoshimiTool, DayShowsTheAlmanacOfTheDate)
{
    const TRun r = RunTool("day 2024-02-04");
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    // The lunisolar new year is 2024-02-10 and the day before it is 12/30, so 02-04 is 12/25; its
    // rokuyo is ((12 - 1) % 6 + 25 - 1) % 6 = 5, 赤口.
    for (const char *expected :
         {"2024-02-04 (日)", "旧暦: 12月25日", "六曜: 赤口", "節気: 立春 17:28", "節分 2月3日",
          "日の出: 06:", "月齢 (正午): 23.6", "干支: 年 甲辰  月 丙寅  日 戊戌", "九星: 年 三碧木星", "東経 139.6917"})
        EXPECT_NE(r.Out.find(expected), std::string::npos) << expected << "\n" << r.Out;
}

TEST(HoshimiTool, DayAtAPlaceWithoutSunriseSaysSo)
{
    const TRun r = RunTool("day 2024-06-21 --lat 80 --lon 20 --height 10");
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_NE(r.Out.find("日の出: なし"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("旧暦: 5月16日"), std::string::npos) << r.Out;
}

TEST(HoshimiTool, MonthPrintsOneLinePerDay)
{
    const TRun r = RunTool("month 2023-03");
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    // March has 31 days; the other two lines are not days.
    EXPECT_EQ(CountLines(r.Out), 2 + 31);
    EXPECT_NE(r.Out.find("2023-03-21  火  2月30日"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("2023-03-22  水  閏2月1日    友引"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("春分 "), std::string::npos) << r.Out;
}

TEST(HoshimiTool, HelpAndBadInput)
{
    const TRun help = RunTool("--help");
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_NE(help.Out.find("35.6895"), std::string::npos) << "the help names the default place";

    for (const char *arguments :
         {"", "day", "day 2024-02-30", "day 2024-2-4", "day 2024-02-04x", "month 2024-13", "month 2024",
          "month 2024-01 extra", "day 2024-02-04 --lat", "day 2024-02-04 --lat north", "day 2024-02-04 --lat 91",
          "day 2024-02-04 --lon nan", "day 2024-02-04 --foo 1", "year 2024"}) {
        const TRun r = RunTool(arguments);
        EXPECT_NE(r.ExitCode, 0) << arguments;
        EXPECT_EQ(r.Out, "") << arguments;
        EXPECT_NE(r.Err.find("hoshimi: "), std::string::npos) << arguments;
    }
}

TEST(HoshimiTool, DatesOutsideTheServedYearsAreRefused)
{
    // Inside, at both ends: answered, with the seasonal days of the year
    // that fall outside marked, not computed.
    for (const char *arguments : {"day 1900-03-01", "day 2100-02-28", "month 1900-03", "month 2100-02"}) {
        const TRun r = RunTool(arguments);
        EXPECT_EQ(r.ExitCode, 0) << arguments << "\n" << r.Err;
    }
    // In 1900 立春 falls before the first served day, so only its month is shown, while 春分 on 21
    // March is inside and keeps its day.
    const struct {
        const char *arguments, *shown;
    } edges[] = {{"day 1900-03-01", "1900-03-01 (木)"},
                 {"day 1900-03-01", "立春 2月 (範囲外) / 春分 3月21日"},
                 {"day 2100-02-28", "2100-02-28 (日)"},
                 {"day 2100-02-28", "春分 3月 (範囲外) / 秋分 9月 (範囲外)"},
                 {"day 2100-02-28", "今月: 節分 2月3日"}};
    for (const auto &e : edges) {
        const TRun r = RunTool(e.arguments);
        EXPECT_NE(r.Out.find(e.shown), std::string::npos) << e.arguments << "\n" << r.Out;
    }
    // Outside: these printed 3月378日, 9月38日 and wrong weekdays as answers.
    for (const char *arguments : {"day 3000-06-01", "day 9999-12-31", "day 0001-06-01", "day 2101-01-01",
                                  "day 1900-02-28", "day 2100-03-01", "month 1900-02", "month 2100-03"}) {
        const TRun r = RunTool(arguments);
        EXPECT_EQ(r.ExitCode, 2) << arguments;
        EXPECT_EQ(r.Out, "") << arguments;
        EXPECT_NE(r.Err.find("1900-03-01 から 2100-02-28 まで"), std::string::npos) << arguments << "\n" << r.Err;
    }
}

TEST(HoshimiTool, OutputThatCannotBeWrittenIsAFailure)
{
    // A full disk, then a closed standard output.
    for (const char *redirect : {" >/dev/full", " >&-"})
        for (const char *arguments : {"month 2024-02", "day 2024-02-04", "--help"}) {
            // The redirection lands before RunTool's own 2>, so the error message still reaches
            // the file.
            const TRun r = RunTool(std::string(arguments) + redirect);
            EXPECT_EQ(r.ExitCode, 1) << arguments << redirect;
            EXPECT_NE(r.Err.find("hoshimi: 出力を書けません"), std::string::npos) << arguments << redirect << r.Err;
        }
}
