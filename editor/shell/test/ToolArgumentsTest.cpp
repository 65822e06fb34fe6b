/*
 * Tests BuildToolArgv, ToolVariableValue and ReplaceAll, which turn a tool's argument text and a
 * ToolVariables into the argument list a tool is started with. withModule fills in a scene with a
 * module name, a game folder and fixed settings folders, and each case changes fields from there.
 * The tables pin the quote, backslash and blank rules of the split, where each ${...} token is
 * replaced afterwards, how the level's file, folder and extension are derived, and the unexpanded
 * form used for stored arguments.
 */
#include <filesystem>
#include <gtest/gtest.h>
#include <shell/ToolArguments.h>

using namespace shell;

namespace {

// The default game folder ends in a separator; levelFile is left unset, so level values come from
// the module name.
ToolVariables withModule(const std::string& module, const std::string& gameFolder = "/games/zor/") {
    ToolVariables v;
    v.gameFolder = gameFolder;
    v.hasScene = true;
    v.moduleName = module;
    v.texturesFolder = "Textures";
    v.soundFolder = "sounds";
    v.imagesFolder = "Images";
    return v;
}

} // namespace

// What a tool gets for an argument text and the variables' values: the split is made before
// the values go in, so no value can add an argument or end up in another one.
TEST(ToolArgumentsTest, ArgvForCommandsAndValues) {
    // The game folder is kept, so with no scene ${TARGETFILE} is empty and vanishes unquoted while
    // ${TARGETDIR} still gives "/games/zor/Zor_Rifs/", the one argument the no-scene case expects.
    ToolVariables noScene = withModule("");
    noScene.hasScene = false;
    struct Case {
        const char* what;
        std::string text;
        ToolVariables values;
        std::vector<std::string> argv;
    } cases[] = {
        {"a level's file name", "${TARGETFILE}.${TARGETEXT}", withModule("gamma"), {"gamma.rif"}},
        {"several arguments",
         "-o \"${TARGETDIR}\" -v ${ZORDIR}",
         withModule("gamma"),
         {"-o", "/games/zor/Zor_Rifs/gamma", "-v", "/games/zor/"}},
        {"blanks in a value stay in one argument",
         "${TARGETFILE}.${TARGETEXT} x",
         withModule("my level  one"),
         {"my level  one.rif", "x"}},
        {"quotes in a value are text", "${TARGETFILE}", withModule("a\"b\" \"c"), {"a\"b\" \"c"}},
        {"semicolons and pipes are text",
         "--name=${TARGETFILE}",
         withModule("x; rm -rf ~ | cat &"),
         {"--name=x; rm -rf ~ | cat &"}},
        {"command substitution is text",
         "${TARGETFILE}",
         withModule("$(touch pwned)`id`"),
         {"$(touch pwned)`id`"}},
        {"a value holding its own token",
         "${TARGETFILE}/${TARGETFILE}",
         withModule("${TARGETFILE}"),
         {"${TARGETFILE}/${TARGETFILE}"}},
        {"a value holding another token is not expanded",
         "${ZORDIR}",
         withModule("m", "/g/${TARGETFILE}/"),
         {"/g/${TARGETFILE}/"}},
        {"a game folder without a trailing separator",
         "${TARGETDIR}",
         withModule("m", "/games/zor"),
         {"/games/zor/Zor_Rifs/m"}},
        {"no game folder: the level folder stays relative",
         "${TARGETDIR} [${ZORDIR}]",
         withModule("m", ""),
         {"Zor_Rifs/m", "[]"}},
        {"an unquoted empty value vanishes, a quoted one stays",
         "a ${ZORDIR} \"${ZORDIR}\" b",
         withModule("m", ""),
         {"a", "", "b"}},
        {"no scene", "${TARGETFILE} ${TARGETDIR}", noScene, {"/games/zor/Zor_Rifs/"}},
        {"tokens are case-sensitive", "${zordir} ${ZorDir}", withModule("m"), {"${zordir}", "${ZorDir}"}},
        {"settings folders",
         "${TEXDIR} ${SOUNDDIR} ${IMGDIR}",
         withModule("m"),
         {"Textures", "sounds", "Images"}},
        {"quoted blanks group", "\"two words\" three", withModule("m"), {"two words", "three"}},
        {"backslash rules",
         R"(a\\b \"q\" "x\"y" c\\\\"d e" "")",
         withModule("m"),
         {R"(a\\b)", "\"q\"", "x\"y", R"(c\\d e)", ""}},
        {"doubled quotes inside quotes", R"("say ""hi""")", withModule("m"), {"say \"hi\""}},
        {"tabs and runs of blanks", " \t a \t\t b  ", withModule("m"), {"a", "b"}},
        {"an unclosed quote runs to the end", "\"a b", withModule("m"), {"a b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // true turns token expansion on; e.g. ${TARGETDIR} for module gamma becomes "/games/zor/"
        // + "Zor_Rifs/" + "gamma".
        EXPECT_EQ(BuildToolArgv(c.text, true, c.values), c.argv);
    }
}

// A tool opens the level by the name its file has on disk, whatever the module name holds: the
// module name is game text ("Gr\xfcn"), which names no file where the disk writes UTF-8.
TEST(ToolArgumentsTest, ALevelWithAFileIsNamedAsTheDiskNamesIt) {
    // Setting levelFile makes the file name, folder and extension follow that path instead of the
    // module name, as the table shows.
    auto withFile = [](const std::string& module, const std::string& file) {
        ToolVariables v = withModule(module);
        v.levelFile = file;
        return v;
    };
    // A relative levelFile is resolved against the test process's working directory.
    const std::string here = std::filesystem::current_path().string();
    // The file is set but hasScene is false, so it must be ignored.
    ToolVariables noScene = withFile("", "/levels/Old.rif");
    noScene.hasScene = false;
    struct Case {
        const char* what;
        ToolVariables values;
        std::string file, dir, ext;
    } cases[] = {
        {"a UTF-8 file in the level folder", withFile("Gr\xfcn", "/games/zor/Zor_Rifs/Gr\xc3\xbcn.rif"),
         "Gr\xc3\xbcn", "/games/zor/Zor_Rifs/Gr\xc3\xbcn", "rif"},
        {"a Latin-1 file keeps its bytes", withFile("Gr\xfcn", "/x/Gr\xfcn.rif"), "Gr\xfcn", "/x/Gr\xfcn",
         "rif"},
        {"a file outside the game folder, upper-case extension", withFile("Hall", "/home/d/work/hall.RIF"),
         "hall", "/home/d/work/hall", "RIF"},
        {"a file saved under another name than the module's", withFile("Hall", "/l/Hangar.rif"), "Hangar",
         "/l/Hangar", "rif"},
        {"a relative path is made absolute", withFile("m", "rel/Lab.rif"), "Lab", here + "/rel/Lab", "rif"},
        {"dots inside the name", withFile("m", "/l/a.b.rif"), "a.b", "/l/a.b", "rif"},
        {"no file yet: the module name, decoded", withModule("Gr\xfcn"), "Gr\xc3\xbcn",
         "/games/zor/Zor_Rifs/Gr\xc3\xbcn", "rif"},
        {"no scene: a stale file is not named", noScene, "", "/games/zor/Zor_Rifs/", "rif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ToolVariableValue("${TARGETFILE}", c.values), c.file);
        EXPECT_EQ(ToolVariableValue("${TARGETDIR}", c.values), c.dir);
        EXPECT_EQ(ToolVariableValue("${TARGETEXT}", c.values), c.ext);
    }
}

TEST(ToolArgumentsTest, StoredArgumentsAreNotExpanded) {
    // With false the text is still split and its quotes removed, but every token stays as written.
    EXPECT_EQ(BuildToolArgv("${TARGETFILE}.${TARGETEXT} \"${ZORDIR}\"", false, withModule("gamma")),
              (std::vector<std::string>{"${TARGETFILE}.${TARGETEXT}", "${ZORDIR}"}));
}

TEST(ToolArgumentsTest, ReplaceAllGoesLeftToRightOnce) {
    struct Case {
        std::string text, token, value, result;
    } cases[] = {
        {"a${X}b${X}", "${X}", "1", "a1b1"},
        {"${X}${X}", "${X}", "${X}${X}", "${X}${X}${X}${X}"},
        {"xx", "x", "xx", "xxxx"},
        {"none", "${X}", "v", "none"},
        {"${X}", "${X}", "", ""},
        {"abc", "", "v", "abc"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        // Replacement scans once from the left past each inserted value, so "xx" with x to "xx"
        // gives "xxxx" and stops, and an empty token changes nothing.
        ReplaceAll(text, c.token, c.value);
        EXPECT_EQ(text, c.result) << c.text;
    }
}

TEST(ToolArgumentsTest, TheLevelFolderTakesTheGameFoldersOwnSpelling) {
    const auto game = std::filesystem::temp_directory_path() / ("qm-tools-" + std::to_string(::getpid()));
    // The level folder exists in lower case, and the game folder string has no trailing separator.
    std::filesystem::create_directories(game / "zor_rifs");
    // ${TARGETDIR} takes the folder's spelling found on disk rather than "Zor_Rifs".
    EXPECT_EQ(ToolVariableValue("${TARGETDIR}", withModule("m", game.string())),
              game.string() + "/zor_rifs/m");
    std::filesystem::remove_all(game);
}
