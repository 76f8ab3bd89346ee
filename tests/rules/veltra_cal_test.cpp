// The built program, run as a user would run it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

struct RunResult {
    int ExitCode = -1;
    std::string Out;
};

// The command goes through a shell, so arguments is split into words there and may also carry
// redirections. If the pipe cannot be opened, ExitCode keeps its -1.
RunResult RunCal(const std::string &arguments)
{
    RunResult result;
    const std::string command = std::string("'") + VELTRA_CAL_PATH + "' " + arguments + " 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buf[4096];
    // The output is read to its end before pclose, because a program with more to write than the
    // pipe holds would otherwise be cut off.
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;)
        result.Out.append(buf, n);
    const int status = pclose(pipe);
    // pclose returns a wait status, not an exit code. A program ended by a signal gives -1, which
    // matches none of the codes expected below.
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TEST(VeltraCal, HolidayListMatchesRecordedFile)
{
    // Checked by hand against the Cabinet Office's lists for 2019, 2020 and 2021.
    std::ifstream expected(RULES_TEST_DATA_DIR "/holidays_2019_2021.tsv", std::ios::binary);
    std::stringstream text;
    text << expected.rdbuf();

    const RunResult run = RunCal("--holidays 2019-01-01 2021-12-31");
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, text.str());
}

TEST(VeltraCal, MonthWithAlmanacAndExitCodes)
{
    const RunResult month = RunCal("2024-02");
    EXPECT_EQ(month.ExitCode, 0);
    EXPECT_NE(month.Out.find(" 4日(日) "), std::string::npos);
    EXPECT_NE(month.Out.find("立春"), std::string::npos);
    EXPECT_NE(month.Out.find("10日(土) 先勝"), std::string::npos);
    EXPECT_EQ(month.Out.find('\033'), std::string::npos) << "no colour into a pipe";

    EXPECT_EQ(RunCal("--help").ExitCode, 0);
    EXPECT_EQ(RunCal("--holidays 2021-12-31 2019-01-01").ExitCode, 2);
    EXPECT_EQ(RunCal("--holidays 2019-02-29 2019-03-01").ExitCode, 2);
    // Both dates are valid, but the range exceeds the thousand years allowed.
    EXPECT_EQ(RunCal("--holidays 0001-01-01 9999-12-31").ExitCode, 2);
    EXPECT_EQ(RunCal("--frobnicate").ExitCode, 2);
    EXPECT_EQ(RunCal("2024-13").ExitCode, 2);
}

TEST(VeltraCal, OutputThatCannotBeWrittenIsAFailure)
{
    // A full disk, then a closed standard output.
    for (const char *redirect : {" >/dev/full", " >&-"}) {
        // The redirection replaces the pipe as the program's standard output, so the exit code
        // alone shows the failure.
        EXPECT_EQ(RunCal(std::string("2024-05") + redirect).ExitCode, 1) << redirect;
        EXPECT_EQ(RunCal(std::string("--holidays 2024-01-01 2024-12-31") + redirect).ExitCode, 1) << redirect;
    }
}

} // namespace
