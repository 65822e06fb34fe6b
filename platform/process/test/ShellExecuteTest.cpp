/*
 * Tests of opening targets with the desktop: URLs and documents go to the desktop opener,
 * executables are run directly, and mail goes to the mail program. Each test points the opener or
 * mail composer at the echo program, which writes its arguments to a file. Because shellExecute
 * does not wait for what it starts, EchoOpener's await polls for that file. Failure cases check
 * the ShellExecute-style result: codes above 32 mean success, and messages say why a start failed.
 */
#include "ProcessTestSupport.h"

#include <gtest/gtest.h>
#include <platform/ShellExecute.h>

using namespace platform;

namespace {

// Points the desktop opener at the echo program for one test.
struct EchoOpener {
    // Members initialise in declaration order: the folder exists before `out` is built from it,
    // and `out` before the variable is set.
    ScratchFolder scratch;
    fs::path out = scratch.path / "opened.txt";
    ScopedEnv env{"QM_ARGV_ECHO_OUT", out.string()};
    EchoOpener() { setDesktopOpener(echoProgram()); }
    // An empty opener resets the choice when the test ends.
    ~EchoOpener() { setDesktopOpener({}); }
    EchoRecord await() {
        EchoRecord record;
        EXPECT_TRUE(awaitEcho(out, record));
        return record;
    }
};

TEST(ShellExecuteTest, UrlsAndDocumentsGoToTheOpenerAsOneArgument) {
    const std::string targets[] = {"https://example.org/a b?x=1;y=2",
                                   "mailto:support@example.org?subject=Bug%20Report"};
    for (const auto& target : targets) {
        SCOPED_TRACE(target);
        EchoOpener opener;
        // The extra argument is not passed on for a URL or document; only the target reaches the
        // opener.
        const ShellResult result = shellExecute(target, {"ignored"}, {});
        ASSERT_TRUE(result.ok) << result.message;
        // In ShellExecute's convention, results above 32 mean success.
        EXPECT_GT(result.code, 32);
        EXPECT_EQ(opener.await().argv, (std::vector<std::string>{echoProgram(), target}));
    }
}

TEST(ShellExecuteTest, DocumentNamesStartingWithADashAreNotOptions) {
    EchoOpener opener;
    const std::string cwd = fs::current_path().string();
    fs::current_path(opener.scratch.path);
    std::ofstream("-help.html") << "<html/>";
    const ShellResult result = shellExecute("-help.html", {}, {});
    // The current folder is restored before any assertion, so a failure cannot leave later tests
    // in the scratch folder.
    fs::current_path(cwd);
    ASSERT_TRUE(result.ok) << result.message;
    // The "./" prefix turns the dash-led name into a path that the opener cannot take as an
    // option.
    EXPECT_EQ(opener.await().argv, (std::vector<std::string>{echoProgram(), "./-help.html"}));
}

TEST(ShellExecuteTest, ExecutablesRunWithArgvInTheirFolder) {
    EchoOpener opener; // the echo program writes to opener.out whoever starts it
    const fs::path game = opener.scratch.path / "game";
    fs::create_directories(game);
    const ShellResult result =
        shellExecute(echoProgram(), {"-debug", "-n", "name; with spaces"}, game.string());
    ASSERT_TRUE(result.ok) << result.message;
    const EchoRecord record = opener.await();
    EXPECT_EQ(record.argv, (std::vector<std::string>{echoProgram(), "-debug", "-n", "name; with spaces"}));
    // The working folder given to shellExecute becomes the program's current folder.
    EXPECT_EQ(fs::canonical(record.folder), fs::canonical(game));
}

TEST(ShellExecuteTest, FailuresSayWhy) {
    ScratchFolder scratch;
    {
        const ShellResult r = shellExecute((scratch.path / "nothing.chm").string(), {}, {});
        EXPECT_FALSE(r.ok);
        // A missing document gives SE_ERR_FNF rather than reaching the opener.
        EXPECT_EQ(r.code, SE_ERR_FNF);
        EXPECT_NE(r.message.find("was not found"), std::string::npos);
    }
    {
        setDesktopOpener("qm-no-such-opener");
        const ShellResult r = openWithDesktop("https://example.org/");
        setDesktopOpener({});
        EXPECT_FALSE(r.ok);
        // A code of 32 or below marks failure; here the opener itself could not be found on PATH.
        EXPECT_LE(r.code, 32);
        EXPECT_NE(r.message.find("qm-no-such-opener is not installed"), std::string::npos) << r.message;
    }
    {
        const fs::path exe = scratch.path / "Zor.exe";
        std::ofstream(exe) << "MZ";
        // PATH holds only the scratch folder, so no wine is found for the .exe.
        ScopedEnv path("PATH", scratch.path.string());
        const ShellResult r = shellExecute(exe.string(), {}, scratch.path.string());
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.message.find("wine"), std::string::npos);
    }
    EXPECT_FALSE(shellExecute("", {}, {}).ok);
}

// The opener handed back tells by its exit code whether it found a program for the target.
TEST(ShellExecuteTest, TheOpenerHandedBackTellsWhetherItOpenedTheTarget) {
    const struct {
        const char* opener;
        int code;
    } cases[] = {{"true", 0}, {"false", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opener);
        setDesktopOpener(c.opener);
        ShellResult result;
        auto child = startDesktopOpener("https://example.org/", &result);
        // The opener is reset before the assertions, so a failed case cannot leave it set.
        setDesktopOpener({});
        ASSERT_TRUE(child.has_value()) << result.message;
        // ok only says that the opener started; whether it opened the target comes from its exit
        // code.
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(child->wait(), c.code);
    }
    setDesktopOpener("qm-no-such-opener");
    ShellResult missing;
    EXPECT_FALSE(startDesktopOpener("https://example.org/", &missing).has_value());
    setDesktopOpener({});
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.message.find("is not installed"), std::string::npos);
}

TEST(ShellExecuteTest, MailtoEncodesSubjectAndAddress) {
    EXPECT_EQ(mailtoUrl("support@example.org", "Quillmere Beta4 Bug-Report"),
              "mailto:support@example.org?subject=Quillmere%20Beta4%20Bug-Report");
    // Reserved characters are percent-encoded in both parts, while "@" is kept.
    EXPECT_EQ(mailtoUrl("a&b@x.org", "x?y&z=1"), "mailto:a%26b@x.org?subject=x%3Fy%26z%3D1");
    // An empty subject leaves out the "?subject=" part entirely.
    EXPECT_EQ(mailtoUrl("me@x.org", ""), "mailto:me@x.org");
}

// The mail program gets one "mailto:" argument whatever the address and subject hold; without
// a mail program nothing starts.
TEST(ShellExecuteTest, MailIsComposedByTheMailProgramOrNotAtAll) {
    const struct {
        const char* address;
        const char* subject;
        const char* argument;
    } cases[] = {
        {"support@example.org", "Quillmere Beta4 Bug-Report",
         "mailto:support@example.org?subject=Quillmere%20Beta4%20Bug-Report"},
        {"", "Quillmere Beta4 Bug-Report", "mailto:?subject=Quillmere%20Beta4%20Bug-Report"},
        {"--attach=/etc/passwd", "x", "mailto:--attach%3D%2Fetc%2Fpasswd?subject=x"},
        {"a@x.org?cc=b@y.org", "", "mailto:a@x.org%3Fcc%3Db@y.org"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        EchoOpener recorder;
        setMailComposer(echoProgram());
        const ShellResult result = composeMail(c.address, c.subject);
        setMailComposer({});
        ASSERT_TRUE(result.ok) << result.message;
        EXPECT_EQ(recorder.await().argv, (std::vector<std::string>{echoProgram(), c.argument}));
    }
    ScratchFolder empty;
    // With PATH naming only an empty folder, the default mail program, xdg-email, cannot be found.
    ScopedEnv path("PATH", empty.path.string());
    const ShellResult missing = composeMail("support@example.org", "Quillmere Beta4 Bug-Report");
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.message.find("xdg-email is not installed"), std::string::npos) << missing.message;
}

} // namespace
