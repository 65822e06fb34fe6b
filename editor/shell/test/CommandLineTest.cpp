#include <cerrno>
#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <shell/CommandLine.h>
#include <shell/QuillmereApp.h>
#include <string>
#include <vector>

using shell::CommandLine;

namespace {

const std::string kStart = "/start";

CommandLine parse(std::vector<std::string> words) {
    words.insert(words.begin(), "Quillmere.bin");
    return shell::ParseCommandLine(words, kStart);
}

// The folder the application object is given with --game-folder, or "(none)".
std::string gameFolder(const CommandLine& line) {
    for (std::size_t i = 0; i + 1 < line.appArgs.size(); ++i)
        if (line.appArgs[i] == CQuillmereApp::kGameFolderSwitch)
            return line.appArgs[i + 1];
    return "(none)";
}

} // namespace

// A game folder means what it means in the shell the editor was started from: taken from the start
// folder however it is written, and byte for byte (a Latin-1 name is no UTF-8).
TEST(CommandLineTest, TheGameFolderIsTakenFromTheStartFolderAsGiven) {
    struct Case {
        std::vector<std::string> words;
        std::string expected;
    };
    const Case cases[] = {
        {{"--game-folder", "g"}, "/start/g"},
        {{"--game-folder", "./g"}, "/start/./g"},
        {{"--game-folder", "../g"}, "/start/../g"},
        // A name that begins with a dash: as the option's value, in either form, or behind "./".
        {{"--game-folder=-g"}, "/start/-g"},
        {{"--game-folder", "-g"}, "/start/-g"},
        {{"--game-folder", "./-g"}, "/start/./-g"},
        // A name the program folder also holds is still the start folder's.
        {{"--game-folder", "PlugIn"}, "/start/PlugIn"},
        {{"-game-folder", "g"}, "/start/g"},
        {{"--game-folder", "/games/zor"}, "/games/zor"},
        {{"--game-folder", "g\xe9me"}, "/start/g\xe9me"},
        {{"--game-folder=g\xe9me"}, "/start/g\xe9me"},
        {{"--game-folder", "g\xc3\xa4me"}, "/start/g\xc3\xa4me"},
        // A character past U+FFFF next to a stray byte, an encoded surrogate, an over-long "/",
        // a cut character and bytes that never start one: each comes back as it was.
        {{"--game-folder", "\xf0\x90\x82\x80\xe9"}, "/start/\xf0\x90\x82\x80\xe9"},
        {{"--game-folder", "a\xed\xb2\x80z"}, "/start/a\xed\xb2\x80z"},
        {{"--game-folder", "a\xc0\xafz"}, "/start/a\xc0\xafz"},
        {{"--game-folder", "a\xe2\x82"}, "/start/a\xe2\x82"},
        {{"--game-folder", "\xff\xfe\x80"}, "/start/\xff\xfe\x80"},
        {{}, "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.empty() ? std::string("(nothing)") : c.words.back());
        const CommandLine line = parse(c.words);
        ASSERT_EQ(line.outcome, CommandLine::Outcome::Run) << line.error;
        EXPECT_EQ(gameFolder(line), c.expected);
    }
}

// The script, its log, Qt's style sheet and the words that are not options: paths from the start
// folder, every byte kept; the start-up switches pass as they are.
TEST(CommandLineTest, OtherPathsAndWordsAreTakenAsGiven) {
    const CommandLine line = parse({"--script", "s.txt", "--script-log=logs/l\xe9.txt", "-stylesheet",
                                    "my.qss", "/Embedding", "-AUTOMATION", "lev\xe9l.rif"});
    ASSERT_EQ(line.outcome, CommandLine::Outcome::Run) << line.error;
    EXPECT_EQ(line.script, "/start/s.txt");
    EXPECT_EQ(line.scriptLog, "/start/logs/l\xe9.txt");
    EXPECT_EQ(line.appArgs, (std::vector<std::string>{"-AUTOMATION", "/Embedding", "lev\xe9l.rif"}));
    EXPECT_EQ(line.qtArgs, (std::vector<std::string>{
                               "Quillmere.bin", "--script", "s.txt", "--script-log=logs/l\xe9.txt",
                               "-stylesheet", "/start/my.qss", "/Embedding", "-AUTOMATION", "lev\xe9l.rif"}));
    struct Case {
        std::string word, expected;
    };
    const Case sheets[] = {
        {"-stylesheet=a.qss", "-stylesheet=/start/a.qss"},
        {"--stylesheet=a.qss", "--stylesheet=/start/a.qss"},
        {"-stylesheet=/abs/a.qss", "-stylesheet=/abs/a.qss"},
    };
    for (const Case& c : sheets) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(parse({c.word}).qtArgs.at(1), c.expected);
    }
    const CommandLine none = parse({"--demo-game"});
    EXPECT_EQ(none.script, "");
    EXPECT_EQ(none.scriptLog, "");
    EXPECT_EQ(none.appArgs, std::vector<std::string>{CQuillmereApp::kDemoGameSwitch});
}

// Usage errors name the word as given; what is not UTF-8 shows as U+FFFD in the text only.
TEST(CommandLineTest, UsageErrorsShowTheWordWithReplacementCharacters) {
    struct Case {
        std::vector<std::string> words;
        std::string shown;
    };
    const Case cases[] = {
        {{"-g"}, "'-g'"},
        {{"-mdg"}, "Unknown option '-mdg'."},
        {{"--bogus=1"}, "Unknown option '--bogus=1'."},
        {{"--game-folder"}, "game-folder"},
        {{"--b\xe9gus"}, "b\xef\xbf\xbdgus"},
        // Named as typed, however many dashes; a line break in it is shown, not printed.
        {{"---x"}, "Unknown option '---x'."},
        {{"-a\nb"}, "Unknown option '-a\\x0ab'."},
        {{"--game-folder", "g", "--x\r\n"}, "Unknown option '--x\\x0d\\x0a'."},
        {{"--game-folder", ""}, "The game folder given with --game-folder is empty."},
        {{"--game-folder="}, "The game folder given with --game-folder is empty."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.front());
        const CommandLine line = parse(c.words);
        ASSERT_EQ(line.outcome, CommandLine::Outcome::UsageError);
        EXPECT_NE(line.error.find(c.shown), std::string::npos) << line.error;
        EXPECT_EQ(line.error.find('\xe9'), std::string::npos) << line.error;
        EXPECT_EQ(line.error.find_first_of("\r\n"), std::string::npos) << line.error;
    }
    // Started in a folder removed since: a relative path names nothing there and is refused (the
    // program folder's file of that name is never taken instead); an absolute one is used.
    for (const char* option : {"--game-folder", "--script", "--script-log"}) {
        SCOPED_TRACE(option);
        const CommandLine gone = shell::ParseCommandLine({"Quillmere.bin", option, "PlugIn"}, "");
        ASSERT_EQ(gone.outcome, CommandLine::Outcome::UsageError);
        EXPECT_NE(gone.error.find("relative path PlugIn names nothing"), std::string::npos) << gone.error;
        EXPECT_EQ(shell::ParseCommandLine({"Quillmere.bin", option, "/games/zor"}, "").outcome,
                  CommandLine::Outcome::Run);
    }
    // Started in a folder deeper than the system's path limit: a relative path taken from it
    // cannot be opened, and the message gives the system's reason; a full path is used.
    const std::string deep = "/" + std::string(PATH_MAX, 'd');
    for (const char* option : {"--game-folder", "--script", "--script-log"}) {
        SCOPED_TRACE(option);
        const CommandLine line = shell::ParseCommandLine({"Quillmere.bin", option, "g"}, deep);
        ASSERT_EQ(line.outcome, CommandLine::Outcome::UsageError);
        EXPECT_NE(line.error.find("relative path g"), std::string::npos) << line.error;
        EXPECT_NE(line.error.find(std::strerror(ENAMETOOLONG)), std::string::npos) << line.error;
        EXPECT_EQ(shell::ParseCommandLine({"Quillmere.bin", option, "/games/zor"}, deep).outcome,
                  CommandLine::Outcome::Run);
    }
    EXPECT_EQ(parse({"--help"}).outcome, CommandLine::Outcome::Help);
    EXPECT_EQ(parse({"--version"}).outcome, CommandLine::Outcome::Version);
    EXPECT_EQ(shell::DisplayText("g\xe9me \xc3\xa4"), "g\xef\xbf\xbdme \xc3\xa4");
}
