/*
 * Tests of starting programs as child processes, using the echo program as the child wherever its
 * record is needed. The echo program finds its output file and exit code in environment variables
 * set by ScopedEnv, so each test sets those before starting it and reads the record back with
 * readEcho. The tests check that arguments arrive unsplit, that exit codes and the working folder
 * are kept, that failures are reported before anything runs, how bare names are found on PATH, how
 * Windows programs go through wine, and polling, waiting and signals.
 */
#include "ProcessTestSupport.h"

#include <gtest/gtest.h>
#include <platform/ChildProcess.h>

using namespace platform;

namespace {

// One row of the parameterised argument test; `name` also becomes the test's name.
struct ArgvCase {
    const char* name;
    std::vector<std::string> args;
};

// Lets a failing case print as its name instead of gtest's byte dump of the struct.
void PrintTo(const ArgvCase& c, std::ostream* os) {
    *os << c.name;
}

class ArgvTest : public ::testing::TestWithParam<ArgvCase> {};

// Every argument arrives as exactly one argument, whatever a shell would make of it.
TEST_P(ArgvTest, ArgumentsArriveUnsplitAndUninterpreted) {
    ScratchFolder scratch;
    const fs::path out = scratch.path / "echo.txt";
    ScopedEnv env("QM_ARGV_ECHO_OUT", out.string());
    ProcessError error;
    const int code = runProcessAndWait(ProcessLaunch{echoProgram(), GetParam().args, {}}, &error);
    ASSERT_EQ(code, 0) << error.message;
    EchoRecord record;
    ASSERT_TRUE(readEcho(out, record));
    // The record holds argv[0] as well, hence one more than the arguments passed.
    ASSERT_EQ(record.argv.size(), GetParam().args.size() + 1);
    // argv[0] is the program path exactly as it was passed in the launch.
    EXPECT_EQ(record.argv[0], echoProgram());
    for (std::size_t i = 0; i < GetParam().args.size(); ++i)
        EXPECT_EQ(record.argv[i + 1], GetParam().args[i]) << "argument " << i;
}

// The name generator uses each case's `name`, so those must stay unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Process, ArgvTest,
    ::testing::Values(ArgvCase{"none", {}}, ArgvCase{"spaces", {"my level.rif", "  padded  "}},
                      ArgvCase{"quotes", {"\"Zor.exe\"", "it's", "\\\"x\\\""}},
                      ArgvCase{"shellMeta",
                               {"a;rm -rf /tmp/nothing", "$(id)", "`id`", "x|y", "a && b", "*.rif"}},
                      ArgvCase{"empty", {"", "-n", ""}},
                      ArgvCase{"gameLine", {"-debug", "-lampxc", "-n", "level -n other"}},
                      ArgvCase{"newline", {"two\nlines"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChildProcessTest, ExitCodesComeBackAsGiven) {
    // 255 is the highest code a process can report; each value is checked under its own trace.
    for (int expected : {0, 1, 3, 42, 255}) {
        SCOPED_TRACE(expected);
        ScopedEnv env("QM_ARGV_ECHO_EXIT", std::to_string(expected));
        ProcessError error;
        EXPECT_EQ(runProcessAndWait(ProcessLaunch{echoProgram(), {}, {}}, &error), expected) << error.message;
    }
}

TEST(ChildProcessTest, RunsInTheWorkingFolder) {
    ScratchFolder scratch;
    const fs::path work = scratch.path / "game folder";
    fs::create_directories(work);
    const fs::path out = scratch.path / "echo.txt";
    ScopedEnv env("QM_ARGV_ECHO_OUT", out.string());
    ASSERT_EQ(runProcessAndWait(ProcessLaunch{echoProgram(), {}, work.string()}), 0);
    EchoRecord record;
    ASSERT_TRUE(readEcho(out, record));
    // Both sides are canonicalised so that a link in the temporary folder's path does not make
    // equal folders differ.
    EXPECT_EQ(fs::canonical(record.folder), fs::canonical(work));
}

// Each case must fail inside startProcess with a message holding `words` and a nonzero code, and
// runProcessAndWait must then give -1.
TEST(ChildProcessTest, FailuresAreReportedBeforeAnythingStarts) {
    ScratchFolder scratch;
    const fs::path plain = scratch.path / "notes.txt";
    std::ofstream(plain) << "text";
    struct Case {
        ProcessLaunch launch;
        const char* words;
    } cases[] = {
        {{(scratch.path / "missing-program").string(), {}, {}}, "was not found"},
        {{"qm-no-such-program-anywhere", {}, {}}, "was not found"},
        {{plain.string(), {}, {}}, "not an executable"},
        {{echoProgram(), {}, (scratch.path / "no-folder").string()}, "does not exist"},
        {{"", {}, {}}, "No program"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.launch.program);
        ProcessError error;
        EXPECT_FALSE(startProcess(c.launch, &error).has_value());
        EXPECT_NE(error.message.find(c.words), std::string::npos) << error.message;
        EXPECT_NE(error.code, 0);
        EXPECT_EQ(runProcessAndWait(c.launch), -1);
    }
}

TEST(ChildProcessTest, BareNamesComeFromPathNeverFromTheCurrentFolder) {
    ScratchFolder scratch;
    // The copy makes a runnable "qm-echo" in the scratch folder, which becomes the current folder
    // below.
    fs::copy_file(echoProgram(), scratch.path / "qm-echo");
    // An empty PATH entry means "the current folder" to a shell; here it is skipped.
    const std::string cwd = fs::current_path().string();
    fs::current_path(scratch.path);
    {
        // The leading empty entry would mean the current folder, which holds qm-echo; the empty
        // result shows it was not searched.
        ScopedEnv path("PATH", ":/nonexistent");
        EXPECT_EQ(findProgramOnPath("qm-echo"), "");
    }
    {
        // With the scratch folder named explicitly, the same name is found there and runs.
        ScopedEnv path("PATH", "/nonexistent:" + scratch.path.string());
        EXPECT_EQ(findProgramOnPath("qm-echo"), (scratch.path / "qm-echo").string());
        EXPECT_EQ(runProcessAndWait(ProcessLaunch{"qm-echo", {}, {}}), 0);
    }
    // The current folder is restored before the last check so later tests do not run inside the
    // scratch folder.
    fs::current_path(cwd);
    // A name holding a folder part gives no result here.
    EXPECT_EQ(findProgramOnPath("sub/qm-echo"), "");
}

TEST(ChildProcessTest, WindowsProgramsNeedWine) {
    ScratchFolder scratch;
    const fs::path game = scratch.path / "Zor.exe";
    // A two-byte file named ".exe"; PATH below holds only the scratch folder, where no "wine"
    // exists.
    std::ofstream(game) << "MZ";
    const fs::path out = scratch.path / "echo.txt";
    ScopedEnv echoOut("QM_ARGV_ECHO_OUT", out.string());
    {
        ScopedEnv path("PATH", scratch.path.string());
        ProcessError error;
        EXPECT_FALSE(startProcess(ProcessLaunch{game.string(), {"-n", "x"}, {}}, &error));
        EXPECT_NE(error.message.find("wine is not installed"), std::string::npos) << error.message;
    }
    // With a "wine" on PATH the program and its arguments are handed to it, unsplit.
    const fs::path bin = scratch.path / "bin";
    fs::create_directories(bin);
    // The echo program copied as "wine", so its record shows exactly what wine was handed.
    fs::copy_file(echoProgram(), bin / "wine");
    ScopedEnv path("PATH", bin.string());
    ASSERT_EQ(runProcessAndWait(ProcessLaunch{game.string(), {"-n", "my level"}, scratch.path.string()}), 0);
    EchoRecord record;
    ASSERT_TRUE(readEcho(out, record));
    // Wine's full path comes first, then the Windows program, then each argument as one entry.
    EXPECT_EQ(record.argv,
              (std::vector<std::string>{(bin / "wine").string(), game.string(), "-n", "my level"}));
    // A missing Windows program fails before wine is asked.
    ProcessError error;
    // Wine is on PATH now, yet a missing Windows program still fails with "was not found".
    EXPECT_FALSE(startProcess(ProcessLaunch{(scratch.path / "ZorChk.exe").string(), {}, {}}, &error));
    EXPECT_NE(error.message.find("was not found"), std::string::npos);
}

TEST(ChildProcessTest, WindowsProgramNames) {
    EXPECT_TRUE(isWindowsProgramName("Zor.exe"));
    EXPECT_TRUE(isWindowsProgramName("C:/Games/ZORCHK.EXE"));
    EXPECT_TRUE(isWindowsProgramName("tool.Bat"));
    EXPECT_FALSE(isWindowsProgramName("zor"));
    // Only the last path component's extension counts, so a folder named ".exe" does not.
    EXPECT_FALSE(isWindowsProgramName("folder.exe/zor"));
    // The Windows extension must be the last one in the name.
    EXPECT_FALSE(isWindowsProgramName("zor.exe.sh"));
}

TEST(ChildProcessTest, PollWaitAndSignals) {
    ProcessError error;
    // "sleep" is looked up on PATH; the test is skipped where it cannot be started.
    auto child = startProcess(ProcessLaunch{"sleep", {"5"}, {}}, &error);
    if (!child)
        GTEST_SKIP() << error.message;
    // poll gives no value while the child is still running.
    EXPECT_FALSE(child->poll().has_value());
    ::kill(child->pid(), SIGTERM);
    // A child ended by a signal reports 128 plus the signal number, as a shell does.
    EXPECT_EQ(child->wait(), 128 + SIGTERM);
    EXPECT_TRUE(child->killedBySignal());
    EXPECT_FALSE(child->valid());
    // After the first wait the child is no longer valid, and a second wait gives -1.
    EXPECT_EQ(child->wait(), -1);
}

} // namespace
