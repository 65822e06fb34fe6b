/*
 * Google Test cases for the game path helpers: classification, case folding, splitting and joining
 * as text, then resolvePath, findFile, findFolder and confinePath against a real temporary tree.
 * GamePathsTest builds that tree of folders, files and symbolic links once per suite, keeps its
 * places in static members and removes it at the end, so a test that adds an entry removes it
 * again. The confinePath tables run through aloneAndInABatch, so cached folder listings must
 * answer as fresh reads do. Each Windows-1252 case makes and removes a folder of its own.
 */
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <platform/GamePaths.h>
#include <platform/PathLookupBatch.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using platform::PathKind;
using platform::PathRefusal;

namespace {

// Turns every '/' into '\', so an absolute Linux path reaches the helpers as a rooted
// Windows-style name.
std::string windowsStyle(const fs::path& path) {
    std::string text = path.native();
    for (char& c : text) {
        if (c == '/')
            c = '\\';
    }
    return text;
}

// Runs `check` with no batch of lookups and again inside one (which reads each folder once):
// the answers must not differ.
template <class Check> void aloneAndInABatch(const Check& check) {
    // The batch made next becomes the thread's current one only when no other is, and lives until
    // this function returns, so the second run goes through it.
    check("");
    const platform::PathLookupBatch batch;
    check(" (in a batch)");
}

// A small game folder with the awkward things a real one (or a hostile file) can bring:
//   <root>/game/ZOR.EXE
//   <root>/game/graphics/wall.rim, Sub/floor.rim
//   <root>/game/graphics/inner -> Sub                      (relative link inside)
//   <root>/game/graphics/abs_in -> <root>/game/graphics/Sub (absolute link inside)
//   <root>/game/graphics/fresh.rim -> fresh-target.rim     (dangling, inside)
//   <root>/game/graphics/out -> ../../outside              (folder link out)
//   <root>/game/graphics/secret.rim -> ../../outside/secret.txt
//   <root>/game/graphics/dangle.rim -> ../../outside/new.rim (dangling, outside)
//   <root>/game/graphics/sibling -> ../graphics2           (a name sharing the folder's prefix)
//   <root>/game/graphics/up -> ..                          (the game folder)
//   <root>/game/graphics/back -> ../../outside/back, which leads to graphics/Sub again
//   <root>/game/graphics/loop -> loop
//   <root>/game/graphics2/x.rim
//   <root>/game/Foo/a.txt, foo/a.txt, Bar/, bAR/           (names differing only in case)
//   <root>/outside/secret.txt
//   <root>/gamelink -> game                                (a linked game folder)
class GamePathsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // mkdtemp replaces the trailing XXXXXX in place, hence a writable string passed by data();
        // a failing ASSERT here only returns from SetUpTestSuite.
        std::string pattern = (fs::temp_directory_path() / "qm-paths-XXXXXX").native();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // The real location, so that expected paths compare as text.
        root = fs::canonical(pattern);
        game = root / "game";
        graphics = game / "graphics";
        fs::create_directories(graphics / "Sub");
        fs::create_directories(game / "graphics2");
        // Foo and foo, Bar and bAR are separate entries only on a file system that tells letter
        // case apart, which the case tables rely on.
        fs::create_directories(game / "Foo");
        fs::create_directories(game / "foo");
        fs::create_directories(game / "Bar");
        fs::create_directories(game / "bAR");
        fs::create_directories(root / "outside");
        touch(game / "ZOR.EXE");
        touch(graphics / "wall.rim");
        touch(graphics / "Sub" / "floor.rim");
        touch(game / "graphics2" / "x.rim");
        touch(game / "Foo" / "a.txt");
        touch(game / "foo" / "a.txt");
        touch(root / "outside" / "secret.txt");
        // A relative target is read from the link's own folder: "../../outside" from graphics
        // leads to root/outside.
        fs::create_directory_symlink("Sub", graphics / "inner");
        fs::create_directory_symlink(graphics / "Sub", graphics / "abs_in");
        fs::create_symlink("fresh-target.rim", graphics / "fresh.rim");
        fs::create_directory_symlink("../../outside", graphics / "out");
        fs::create_symlink("../../outside/secret.txt", graphics / "secret.rim");
        fs::create_symlink("../../outside/new.rim", graphics / "dangle.rim");
        fs::create_directory_symlink("../graphics2", graphics / "sibling");
        fs::create_directory_symlink("..", graphics / "up");
        // graphics/back leads to outside/back, which leads to game/graphics/Sub, so its final
        // place is inside graphics although the first hop leaves it.
        fs::create_directory_symlink("../game/graphics/Sub", root / "outside" / "back");
        fs::create_directory_symlink("../../outside/back", graphics / "back");
        // Each step of physicalPath pushes the same name again, until more than 40 links have been
        // counted.
        fs::create_symlink("loop", graphics / "loop");
        fs::create_directory_symlink("game", root / "gamelink");
    }

    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // The temporary stream writes one byte and closes at the end of the statement, so each file
    // exists and is not empty.
    static void touch(const fs::path& path) { std::ofstream(path) << "x"; }

    static inline fs::path root;
    static inline fs::path game;
    static inline fs::path graphics;
};

TEST(GamePathsTextTest, ClassifiesWindowsAndLinuxPaths) {
    struct Case {
        const char* path;
        PathKind kind;
        bool absolute;
    };
    // "ab:c" and "1:\x" stay relative because a drive needs a letter at index 0 and a colon at
    // index 1; any two leading separators make Unc, mixed ones too.
    const Case cases[] = {
        {"", PathKind::Relative, false},
        {"graphics\\wall.rim", PathKind::Relative, false},
        {"wall.rim", PathKind::Relative, false},
        {"..\\x", PathKind::Relative, false},
        {"ab:c", PathKind::Relative, false}, // a drive is one letter
        {"a:b", PathKind::DriveRelative, false},
        {"1:\\x", PathKind::Relative, false},
        {"\\x", PathKind::Rooted, true},
        {"/home/zor", PathKind::Rooted, true},
        {"C:\\Games\\Zor", PathKind::DriveAbsolute, true},
        {"c:/games", PathKind::DriveAbsolute, true},
        {"C:evil", PathKind::DriveRelative, false},
        {"C:", PathKind::DriveRelative, false},
        {"\\\\server\\share", PathKind::Unc, true},
        {"//server/share", PathKind::Unc, true},
        {"\\/mixed", PathKind::Unc, true},
        {"\\\\?\\C:\\x", PathKind::Unc, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(platform::classifyPath(c.path), c.kind);
        EXPECT_EQ(platform::isAbsolutePath(c.path), c.absolute);
    }
    // Each backslash becomes one slash and nothing is collapsed, so two backslashes give two
    // slashes.
    EXPECT_EQ(platform::toNativeSeparators("C:\\Games\\Zor\\"), "C:/Games/Zor/");
    EXPECT_EQ(platform::toNativeSeparators("a/b\\\\c"), "a/b//c");
}

TEST(GamePathsTextTest, ComparesWithAsciiCaseFoldingOnly) {
    EXPECT_TRUE(platform::equalIgnoringCase("GRAPHICS\\Wall.RIM", "graphics\\wall.rim"));
    EXPECT_TRUE(platform::equalIgnoringCase("", ""));
    EXPECT_FALSE(platform::equalIgnoringCase("wall.rim", "wall.rim "));
    EXPECT_FALSE(platform::equalIgnoringCase("a\\b", "a/b"));
    // "@" and "`" sit next to the letters: folding them would be a fault.
    EXPECT_FALSE(platform::equalIgnoringCase("@[", "`{"));
    // Bytes above 0x7F are never folded, so 0xC4 and 0xE4 stay different.
    EXPECT_FALSE(platform::equalIgnoringCase("\xC4", "\xE4"));
    // The key, the capitals and the order fold the same letters and nothing else.
    EXPECT_EQ(platform::caseFoldKey("GRAPHICS\\Wall@[\xC4].RIM"), "graphics\\wall@[\xC4].rim");
    EXPECT_EQ(platform::asciiUpperCase("graphics\\wall`{\xE4}.rim"), "GRAPHICS\\WALL`{\xE4}.RIM");
    // Of two names equal apart from case, neither is less, so the order treats them as one.
    EXPECT_FALSE(platform::lessIgnoringCase("Wall", "wALL"));
    EXPECT_FALSE(platform::lessIgnoringCase("wALL", "Wall"));
    EXPECT_TRUE(platform::lessIgnoringCase("apple", "Banana"));
    EXPECT_TRUE(platform::lessIgnoringCase("Zebra", "\xC4pfel")) << "bytes above 0x7F after the letters";
    // '_' is 0x5F, after 'A' (0x41) but before 'a' (0x61); the fold to lower case puts it before
    // every letter.
    EXPECT_TRUE(platform::lessIgnoringCase("_", "a")) << "as the lower-case key orders";
    EXPECT_TRUE(platform::lessIgnoringCase("Wall", "wall.rim"));
}

TEST(GamePathsTextTest, SplitsAndJoinsOnEitherSeparator) {
    struct Case {
        const char* path;
        const char* name;
        const char* folder;
        const char* extension;
        const char* stem;
    };
    // The extension starts at the last dot of the file name only, so "archive.v2\brick" has none;
    // a lone separator at index 0 is kept as the folder.
    const Case cases[] = {
        {"graphics\\walls\\brick.rim", "brick.rim", "graphics\\walls", ".rim", "brick"},
        {"graphics/walls\\brick.RIM", "brick.RIM", "graphics/walls", ".RIM", "brick"},
        {"brick.rim", "brick.rim", "", ".rim", "brick"},
        {"archive.v2\\brick", "brick", "archive.v2", "", "brick"},
        {"a\\b.tar.gz", "b.tar.gz", "a", ".gz", "b.tar"},
        {"graphics\\", "", "graphics", "", ""},
        {"\\zor.exe", "zor.exe", "\\", ".exe", "zor"},
        {"name.", "name.", "", ".", "name"},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(platform::fileNamePart(c.path), c.name);
        EXPECT_EQ(platform::folderPart(c.path), c.folder);
        EXPECT_EQ(platform::extensionPart(c.path), c.extension);
        EXPECT_EQ(platform::stemPart(c.path), c.stem);
    }

    // A dot is added when the new extension lacks one, and an empty one only strips the old; the
    // dot in "level.v2" lies in the folder and is left alone.
    EXPECT_EQ(platform::replaceExtension("graphics\\brick.rim", ".bmp"), "graphics\\brick.bmp");
    EXPECT_EQ(platform::replaceExtension("graphics\\brick.rim", "bmp"), "graphics\\brick.bmp");
    EXPECT_EQ(platform::replaceExtension("graphics\\brick", ".rim"), "graphics\\brick.rim");
    EXPECT_EQ(platform::replaceExtension("level.v2\\brick", ".rim"), "level.v2\\brick.rim");
    EXPECT_EQ(platform::replaceExtension("brick.rim", ""), "brick");

    // The folder gets a '/' only when, once its backslashes are turned, it does not end in one; an
    // empty folder gives the name alone.
    EXPECT_EQ(platform::joinPath("/games/zor", "graphics\\wall.rim"), "/games/zor/graphics/wall.rim");
    EXPECT_EQ(platform::joinPath("/games/zor\\", "zor.exe"), "/games/zor/zor.exe");
    EXPECT_EQ(platform::joinPath("/games/zor/", "zor.exe"), "/games/zor/zor.exe");
    EXPECT_EQ(platform::joinPath("", "fastfile\\ffinfo.txt"), "fastfile/ffinfo.txt");
}

TEST_F(GamePathsTest, ResolvesEachPartWithoutRegardToCase) {
    struct Case {
        std::string path;
        fs::path expected;
    };
    // An empty path has no parts and gives game itself. Empty and "." parts and a trailing
    // separator are dropped. Once a part such as NEW is missing, no later part is looked up.
    const Case cases[] = {
        {"GRAPHICS\\Wall.RIM", graphics / "wall.rim"},
        {"graphics/SUB\\Floor.Rim", graphics / "Sub" / "floor.rim"},
        {"graphics\\\\sub\\.\\floor.rim\\", graphics / "Sub" / "floor.rim"},
        {"zor.exe", game / "ZOR.EXE"},
        {"", game},
        // Missing parts stay as written, and so does everything after them.
        {"graphics\\NEW\\Deeper\\x.RIM", graphics / "NEW" / "Deeper" / "x.RIM"},
        {"Graphics\\wall.rim\\Below", graphics / "wall.rim" / "Below"},
        // ".." is the folder above and is kept; the part after it is still matched.
        {"graphics\\..\\Zor.Exe", graphics / ".." / "ZOR.EXE"},
        // Names that differ only in case: exact match first, else the byte-wise smallest.
        {"foo\\A.TXT", game / "foo" / "a.txt"},
        {"Foo\\a.txt", game / "Foo" / "a.txt"},
        {"FOO\\a.txt", game / "Foo" / "a.txt"},
        {"bar", game / "Bar"},
        {"BAR", game / "Bar"},
        {"bAR", game / "bAR"},
        // A rooted path leaves the base behind.
        {windowsStyle(root) + "\\GAME\\Graphics\\WALL.rim", graphics / "wall.rim"},
    };
    // For FOO there is no exact entry, and Foo wins over foo because 'F' is 0x46 and 'f' 0x66; BAR
    // likewise gives Bar, while bAR matches exactly.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(platform::resolvePath(game, c.path), c.expected);
    }
    // Drive and UNC paths are not looked up: only their separators change.
    EXPECT_EQ(platform::resolvePath(game, "C:\\Games\\Zor"), fs::path("C:/Games/Zor"));
    EXPECT_EQ(platform::resolvePath(game, "\\\\server\\share\\x"), fs::path("//server/share/x"));
    EXPECT_EQ(platform::resolvePath(windowsStyle(root) + "\\Game\\ZOR.exe"), game / "ZOR.EXE");
}

TEST_F(GamePathsTest, ResolvesRelativePathsFromTheCurrentFolder) {
    // The current folder is put back before any check, so later tests start where they did
    // whatever these results are; with an empty base the lookups read the current folder and the
    // results stay relative.
    const fs::path before = fs::current_path();
    fs::current_path(game);
    const fs::path resolved = platform::resolvePath("Graphics\\SUB\\FLOOR.RIM");
    const fs::path missing = platform::resolvePath("Graphics\\NEW.RIM");
    fs::current_path(before);
    EXPECT_EQ(resolved, fs::path("graphics/Sub/floor.rim"));
    EXPECT_EQ(missing, fs::path("graphics/NEW.RIM"));
}

TEST_F(GamePathsTest, FindsExistingFilesAndFolders) {
    EXPECT_EQ(platform::findFile(game, "zor.exe"), game / "ZOR.EXE");
    // Only the name is matched without regard to case; root/GAME does not exist, so nothing below
    // it is found.
    EXPECT_EQ(platform::findFile(root / "GAME", "zor.exe"), std::nullopt); // the folder is used as given
    EXPECT_EQ(platform::findFile(game, "graphics\\SUB\\floor.RIM"), graphics / "Sub" / "floor.rim");
    EXPECT_EQ(platform::findFile(game, "Graphics"), std::nullopt);
    EXPECT_EQ(platform::findFile(game, "nothing.exe"), std::nullopt);
    // The link entry matches Fresh.rim, but is_regular_file follows it to a target that does not
    // exist.
    EXPECT_EQ(platform::findFile(graphics, "Fresh.rim"), std::nullopt); // a dangling link
    EXPECT_EQ(platform::findFile(graphics, "inner\\floor.rim"), graphics / "inner" / "floor.rim");
    // A name that is not relative gives nullopt even when it names an existing file.
    EXPECT_EQ(platform::findFile(game, windowsStyle(game / "ZOR.EXE")), std::nullopt);
    EXPECT_EQ(platform::findFolder(game, "GRAPHICS"), graphics);
    EXPECT_EQ(platform::findFolder(game, "graphics\\INNER"), graphics / "inner");
    EXPECT_EQ(platform::findFolder(game, "zor.exe"), std::nullopt);
    EXPECT_EQ(platform::findFolder(game, "C:"), std::nullopt);
}

TEST_F(GamePathsTest, AcceptsNamesThatStayInsideTheFolder) {
    struct Case {
        std::string name;
        fs::path folder;
        fs::path expected;
    };
    // The results are built from the folder as given and the entry names as found, so a link's
    // name such as inner stays in the path while the check runs on where it leads. fresh.rim leads
    // to a missing graphics/fresh-target.rim, which physicalPath places inside as text.
    const Case cases[] = {
        {"wall.rim", graphics, graphics / "wall.rim"},
        {"WALL.RIM", graphics, graphics / "wall.rim"},
        {"Sub\\Floor.RIM", graphics, graphics / "Sub" / "floor.rim"},
        {"sub//.\\floor.rim", graphics, graphics / "Sub" / "floor.rim"},
        {".\\wall.rim", graphics, graphics / "wall.rim"},
        {"Sub\\", graphics, graphics / "Sub"},
        {"Sub\\\\", graphics, graphics / "Sub"},
        {"GRAPHICS\\Wall.RIM", game, graphics / "wall.rim"},
        // Missing parts are kept as written so the file can be made.
        {"new\\Deeper\\x.rim", graphics, graphics / "new" / "Deeper" / "x.rim"},
        {"Sub\\New.rim", graphics, graphics / "Sub" / "New.rim"},
        {"wall.rim\\x", graphics, graphics / "wall.rim" / "x"},
        {"wall:2.rim", graphics, graphics / "wall:2.rim"},
        // Links that stay inside are followed.
        {"inner\\FLOOR.rim", graphics, graphics / "inner" / "floor.rim"},
        {"abs_in\\floor.rim", graphics, graphics / "abs_in" / "floor.rim"},
        {"fresh.rim", graphics, graphics / "fresh.rim"},
        {"back\\floor.rim", graphics, graphics / "back" / "floor.rim"}, // out and straight back in
        {"graphics\\up\\zor.exe", game, graphics / "up" / "ZOR.EXE"},
        {"graphics\\sibling\\x.rim", game, graphics / "sibling" / "x.rim"},
        // A linked folder is trusted; the names in it are measured against where it leads.
        {"Graphics\\wall.rim", root / "gamelink", root / "gamelink" / "graphics" / "wall.rim"},
        {"graphics\\up\\ZOR.EXE", root / "gamelink", root / "gamelink" / "graphics" / "up" / "ZOR.EXE"},
        {"graphics\\wall.rim", root / "gamelink" / "", root / "gamelink" / "graphics" / "wall.rim"},
    };
    // An ASSERT inside the lambda returns from the lambda only, so a failure in the plain run
    // still leaves the batch run to report.
    aloneAndInABatch([&](const char* how) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name + " in " + c.folder.native() + how);
            // root/gamelink is turned into root/game before any name is checked, so up, which
            // leads to game, is the root itself and is accepted; a trailing empty element only
            // adds a separator.
            const platform::ConfinedPath result = platform::confinePath(c.folder, c.name);
            ASSERT_TRUE(result.ok()) << result.message();
            EXPECT_EQ(result.refusal(), PathRefusal::None);
            EXPECT_EQ(result.path(), c.expected);
            EXPECT_TRUE(result.message().empty());
        }
    });
}

TEST_F(GamePathsTest, RefusesNamesThatLeaveTheFolder) {
    struct Case {
        std::string name;
        fs::path folder;
        PathRefusal refusal;
    };
    // The checks before the walk run in this order: empty, zero byte, not relative, any ".." part,
    // no parts left. So "." is Empty only after the first three pass, and names refused by them
    // never read the disk.
    const Case cases[] = {
        {"", graphics, PathRefusal::Empty},
        {".", graphics, PathRefusal::Empty},
        {".\\", graphics, PathRefusal::Empty},
        {"././/.", graphics, PathRefusal::Empty},
        {std::string("wall\0.rim", 9), graphics, PathRefusal::NulByte},
        {std::string("wall.rim\0", 9), graphics, PathRefusal::NulByte},
        {"..\\..\\etc\\passwd", graphics, PathRefusal::ParentStep},
        {"a/../../b", graphics, PathRefusal::ParentStep},
        {"Sub\\..", graphics, PathRefusal::ParentStep},
        {"Sub\\..\\wall.rim", graphics, PathRefusal::ParentStep}, // would stay inside, still refused
        {"graphics\\..\\..\\x", game, PathRefusal::ParentStep},
        {"..", graphics, PathRefusal::ParentStep},
        {"/etc/passwd", graphics, PathRefusal::Absolute},
        {"\\x", graphics, PathRefusal::Absolute},
        {"\\", graphics, PathRefusal::Absolute},
        {"C:\\x", graphics, PathRefusal::Absolute},
        {"c:/x", graphics, PathRefusal::Absolute},
        {"C:evil", graphics, PathRefusal::Absolute},
        {"a:b.rim", graphics, PathRefusal::Absolute},
        {"\\\\server\\share", graphics, PathRefusal::Absolute},
        {"//server/share", graphics, PathRefusal::Absolute},
        {windowsStyle(graphics / "wall.rim"), graphics, PathRefusal::Absolute}, // even when it is inside
        {"out\\secret.txt", graphics, PathRefusal::OutsideFolder},
        {"OUT", graphics, PathRefusal::OutsideFolder},
        {"out\\new.rim", graphics, PathRefusal::OutsideFolder},
        {"out\\back\\floor.rim", graphics, PathRefusal::OutsideFolder}, // passes outside on the way
        {"secret.rim", graphics, PathRefusal::OutsideFolder},
        {"Secret.RIM", graphics, PathRefusal::OutsideFolder},
        {"dangle.rim", graphics, PathRefusal::OutsideFolder}, // creating it would write outside
        {"sibling\\x.rim", graphics, PathRefusal::OutsideFolder},
        {"up", graphics, PathRefusal::OutsideFolder},
        {"up\\zor.exe", graphics, PathRefusal::OutsideFolder},
        {"up\\graphics\\wall.rim", graphics, PathRefusal::OutsideFolder},
        {"graphics\\out\\secret.txt", game, PathRefusal::OutsideFolder},
        {"graphics\\up\\graphics\\out", game, PathRefusal::OutsideFolder},
        {"graphics\\out", root / "gamelink", PathRefusal::OutsideFolder},
        {"loop", graphics, PathRefusal::LinkLoop},
        {"LOOP\\x.rim", graphics, PathRefusal::LinkLoop},
    };
    aloneAndInABatch([&](const char* how) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name + " in " + c.folder.native() + how);
            // OUT and Secret.RIM match their links without regard to case before the link is
            // checked. sibling leads to graphics2, which begins with the text of graphics, but
            // isInside wants a '/' right after the root. dangle.rim is refused though its target
            // is missing, because the missing part is placed under outside. up is refused from
            // graphics, where it leads above, but accepted from game.
            const platform::ConfinedPath result = platform::confinePath(c.folder, c.name);
            EXPECT_FALSE(result.ok());
            EXPECT_FALSE(static_cast<bool>(result));
            EXPECT_EQ(result.refusal(), c.refusal);
            // A refused result carries no path, and its message holds the refusal's text.
            EXPECT_TRUE(result.path().empty());
            EXPECT_NE(result.message().find(platform::refusalText(c.refusal)), std::string::npos)
                << result.message();
        }
    });
}

TEST_F(GamePathsTest, RefusalMessagesShowTheNameSafely) {
    // Bytes under 0x20 and 0x7F are shown as \x and two lower-case hex digits: the zero byte gives
    // \x00 and the newline \x0a.
    const auto nul = platform::confinePath(graphics, std::string("wall\0\n.rim", 10));
    EXPECT_EQ(nul.message(),
              "The name \"wall\\x00\\x0a.rim\" holds a zero byte (folder \"" + graphics.native() + "\")");

    // The name is 5003 bytes; printable keeps the first 200, three of them "..\" and 197 'a', then
    // adds "...".
    const auto longName = platform::confinePath(graphics, "..\\" + std::string(5000, 'a'));
    EXPECT_EQ(longName.refusal(), PathRefusal::ParentStep);
    EXPECT_LT(longName.message().size(), 400u);
    EXPECT_NE(longName.message().find("aaa...\""), std::string::npos) << longName.message();
}

TEST_F(GamePathsTest, AMissingFolderHoldsOnlyNewNames) {
    // For a folder that does not exist, physicalPath places its absolute path as text, no entry is
    // found, and every part stays as written.
    const fs::path folder = root / "not-yet";
    const auto result = platform::confinePath(folder, "Levels\\one.lvl");
    ASSERT_TRUE(result.ok()) << result.message();
    EXPECT_EQ(result.path(), folder / "Levels" / "one.lvl");
    EXPECT_EQ(platform::confinePath(folder, "..\\x").refusal(), PathRefusal::ParentStep);
}

} // namespace

// A level names its files in Windows-1252 ("Cr\xfcte.rim"); a game folder copied from Windows
// names them in UTF-8 ("Cr\xc3\xbcte.rim"). Each case is a fresh folder holding `present`.
TEST(GamePathsGameTextTest, FindsALevelsNameUnderItsBytesElseItsUtf8Spelling) {
    struct Case {
        const char* label;
        std::vector<std::string> present; // files, "/" between parts
        std::string name;                 // as the level holds it
        std::string expected;             // below the folder, "/" between parts
    };
    const Case cases[] = {
        {"utf-8 on disk",
         {"graphics/Cr\xc3\xbcte.rim"},
         "graphics\\Cr\xfcte.rim",
         "graphics/Cr\xc3\xbcte.rim"},
        {"the bytes on disk", {"graphics/Cr\xfcte.rim"}, "graphics\\Cr\xfcte.rim", "graphics/Cr\xfcte.rim"},
        {"both: the bytes win",
         {"graphics/Cr\xc3\xbcte.rim", "graphics/Cr\xfcte.rim"},
         "graphics\\Cr\xfcte.rim",
         "graphics/Cr\xfcte.rim"},
        {"the bytes in another case win over utf-8",
         {"graphics/CR\xfcTE.RIM", "graphics/Cr\xc3\xbcte.rim"},
         "graphics\\cr\xfcte.rim",
         "graphics/CR\xfcTE.RIM"},
        {"utf-8 in another case",
         {"GRAPHICS/CR\xc3\xbcTE.RIM"},
         "graphics\\cr\xfcte.rim",
         "GRAPHICS/CR\xc3\xbcTE.RIM"},
        {"a folder spelled in utf-8",
         {"sound/Gr\xc3\xa4"
          "ber/wind.wav"},
         "sound\\Gr\xe4"
         "ber\\wind.wav",
         "sound/Gr\xc3\xa4"
         "ber/wind.wav"},
        {"undefined byte 0x81", {"x\xc2\x81.rim"}, "x\x81.rim", "x\xc2\x81.rim"},
        {"euro sign 0x80", {"\xe2\x82\xac.rim"}, "\x80.rim", "\xe2\x82\xac.rim"},
        // Bytes that happen to be UTF-8 already are found as they are.
        {"utf-8 bytes in the level", {"Cr\xc3\xbcte.rim"}, "Cr\xc3\xbcte.rim", "Cr\xc3\xbcte.rim"},
        // Missing: the name is kept as the level's bytes, so a file made there is the level's.
        {"missing", {"graphics/other.rim"}, "graphics\\Cr\xfcte.rim", "graphics/Cr\xfcte.rim"},
        // Latin-1 on disk is not the UTF-8 spelling of a level's UTF-8 bytes: no guessing back.
        {"no reverse guess", {"Cr\xfcte.rim"}, "Cr\xc3\xbcte.rim", "Cr\xc3\xbcte.rim"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The folder is made canonical, so the expected path compares as text with the result
        // built from it.
        std::string pattern = (fs::temp_directory_path() / "qm-gametext-XXXXXX").native();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        const fs::path folder = fs::canonical(pattern);
        for (const std::string& file : c.present) {
            fs::create_directories((folder / file).parent_path());
            std::ofstream(folder / file) << "x";
        }
        // confinePath splits on either separator and tries the UTF-8 spelling only when the
        // level's bytes find nothing, exactly or apart from A-Z case.
        const platform::ConfinedPath result = platform::confinePath(folder, c.name);
        ASSERT_TRUE(result.ok()) << result.message();
        EXPECT_EQ(result.path(), folder / c.expected);
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
}

// A UTF-8 spelling that leads out of the folder through a link is refused as the bytes would be.
TEST_F(GamePathsTest, TheUtf8SpellingOfANameIsConfinedToo) {
    // The literal is split because a \x escape runs over every hex digit after it, and 'b' and 'e'
    // are hex digits. The link's name is the UTF-8 spelling, which the level's byte 0xFC finds
    // only through the second spelling.
    fs::create_directory_symlink("../../outside", graphics / "\xc3\xbc"
                                                             "ber");
    const platform::ConfinedPath result = platform::confinePath(graphics, "\xfc"
                                                                          "ber\\secret.txt");
    // The link is removed before the check, so the shared tree is as SetUpTestSuite left it for
    // later tests.
    fs::remove(graphics / "\xc3\xbc"
                          "ber");
    EXPECT_EQ(result.refusal(), PathRefusal::OutsideFolder);
}

// Trusted paths (settings, the user's own) are file-system bytes: no second spelling.
TEST_F(GamePathsTest, ResolvePathTakesNoSecondSpelling) {
    touch(graphics / "Cr\xc3\xbcte.rim");
    // resolvePath looks up each part without the second spelling, so the UTF-8 file is not found
    // and the given bytes stay in the result.
    const fs::path resolved = platform::resolvePath(graphics, "Cr\xfcte.rim");
    fs::remove(graphics / "Cr\xc3\xbcte.rim");
    EXPECT_EQ(resolved, graphics / "Cr\xfcte.rim");
}
