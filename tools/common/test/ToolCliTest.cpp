// The shared command-line reader: every operand and option value reaches the tool as the user
// gave it, whatever its first bytes, and negative numbers are numbers where a tool asks for them.

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <tools/ToolCli.h>
#include <vector>

namespace {

// The usage text here is only what the parser prints; the options the tests use are given to each
// Parser in Read.
const toolcli::Program kProgram{"clitest", "usage: clitest [--out FILE] [--flag] WORDS...\n"};

// One row of the table: the words after the program name, whether numbers are read, and everything
// the run is expected to produce.
struct Case {
    const char* what;
    std::vector<std::string> words; // argv[1...]
    // Passed to the Parser as its last argument; with it set, "-5" and "-2.5" are operands, and
    // without it "-5" is an unknown option.
    bool negativeNumbers;
    std::vector<std::string> operands;
    std::string out; // the value of --out, as read
    bool flag = false;
    int exitCode = -1; // -1: the run goes on
    // A piece of the expected stderr text; empty means stderr is not checked.
    std::string error = {};
};

struct Result {
    std::vector<std::string> operands;
    std::string out;
    bool flag = false;
    int exitCode = -1;
    std::string error;
    // The words argv holds once parsing is done, so the test can see that getopt only reordered
    // them.
    std::vector<std::string> argvAfter;
};

// Runs one Parser over the words exactly as a tool would and gathers what it reported, along with
// stderr and the final argv.
Result Read(const std::vector<std::string>& words, bool negativeNumbers) {
    // The strings live in storage for the whole call, so the char pointers in argv stay valid
    // while getopt moves them around.
    std::vector<std::string> storage{"clitest"};
    storage.insert(storage.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& w : storage)
        argv.push_back(w.data());
    // A null entry after the last word, as in a real argv; the loop that reads argvAfter stops one
    // short of it.
    argv.push_back(nullptr);
    Result r;
    {
        // Captures stderr for the parser's lifetime, so error messages land in r.error and never
        // reach the test log.
        testing::internal::CaptureStderr();
        toolcli::Parser args(kProgram, static_cast<int>(storage.size()), argv.data(),
                             {{"out", required_argument, nullptr, 'o'}, {"flag", no_argument, nullptr, 'f'}},
                             negativeNumbers);
        for (int opt; (opt = args.next()) != -1;) {
            if (opt == 'o')
                r.out = args.value();
            else if (opt == 'f')
                r.flag = true;
        }
        // Operands are only read while the run goes on; in the error cases the expected operands
        // are empty.
        if (!args.finished())
            r.operands = args.operands();
        // -1 while the run goes on, 2 in every usage-error case of the table.
        r.exitCode = args.exitCode();
        r.error = testing::internal::GetCapturedStderr();
    }
    // getopt may have reordered the words, but argv holds only the user's own.
    for (std::size_t i = 1; i + 1 < argv.size(); ++i)
        r.argvAfter.push_back(argv[i]);
    return r;
}

TEST(ToolCli, EveryWordReachesTheToolAsGiven) {
    // Each row holds what, words, negativeNumbers, operands and the --out value, then optionally
    // flag, exit code and error text.
    const Case cases[] = {
        {"a leading 0x01", {"\x01victim.rif"}, false, {"\x01victim.rif"}, ""},
        {"a leading 0x01 where numbers are read", {"\x01victim.rif"}, true, {"\x01victim.rif"}, ""},
        {"0x01 before a number", {"\x01-5", "a"}, true, {"\x01-5", "a"}, ""},
        {"0x01 alone and doubled", {"\x01", "\x01\x01x"}, false, {"\x01", "\x01\x01x"}, ""},
        {"a word like a stand-in", {"N-5", "-5"}, true, {"N-5", "-5"}, ""},
        {"negative numbers as operands", {"a", "-1e3", "-2.5", "-0"}, true, {"a", "-1e3", "-2.5", "-0"}, ""},
        {"a negative number as an option's value", {"--out", "-2.5", "in"}, true, {"in"}, "-2.5"},
        {"a value after =", {"--out=-5", "x"}, false, {"x"}, "-5"},
        {"a value with 0x01", {"--out", "\x01o.rif"}, true, {}, "\x01o.rif"},
        {"options after operands", {"a", "-7", "--flag", "b"}, true, {"a", "-7", "b"}, "", true},
        {"-- ends the options", {"--", "-x", "--", "-5", "\x01"}, false, {"-x", "--", "-5", "\x01"}, ""},
        {"-- with numbers", {"-3", "--", "--flag"}, true, {"-3", "--flag"}, ""},
        {"a lone dash is an operand", {"-", "x"}, false, {"-", "x"}, ""},
        {"an empty word", {"", "x"}, true, {"", "x"}, ""},
        {"-5 where no numbers are read", {"-5"}, false, {}, "", false, 2, "unknown option '-5'"},
        {"no number", {"-5x"}, true, {}, "", false, 2, "unknown option '-5x'"},
        {"an option word with 0x01", {"-\x01"}, false, {}, "", false, 2, "unknown option '-\\x01'"},
        {"--out without its value", {"a", "--out"}, true, {}, "", false, 2, "option '--out' needs a value"},
    };
    // Example: "options after operands" gives a, -7, --flag, b with numbers read, which yields
    // operands a, -7, b and flag set, so -7 stays an operand and --flag is still found after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = Read(c.words, c.negativeNumbers);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.error;
        EXPECT_EQ(r.operands, c.operands);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.flag, c.flag);
        // The expected message is matched as a substring, so the rest of the parser's wording may
        // change.
        if (!c.error.empty()) {
            EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        }
        // Whatever order getopt left them in, argv holds the same words as before.
        std::vector<std::string> before = c.words, after = r.argvAfter;
        // Sorting both lists compares them as multisets, since getopt may reorder the words but
        // must neither add nor drop any.
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, before);
    }
}

// A reader made after another one reads its own words from the start.
TEST(ToolCli, ASecondReaderStartsAfresh) {
    // The first reader takes -4 as an operand and consumes --flag.
    EXPECT_EQ(Read({"-4", "--flag"}, true).operands, std::vector<std::string>{"-4"});
    // This only yields both words if the second reader starts at its own first word, not where the
    // first reader stopped.
    const Result second = Read({"\x01-4", "b"}, true);
    EXPECT_EQ(second.operands, (std::vector<std::string>{"\x01-4", "b"}));
}

} // namespace
