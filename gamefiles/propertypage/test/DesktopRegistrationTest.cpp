/*
 * Tests DesktopRegistration against real temporary folders by registering into a prefix or the
 * user's data folder and then unregistering. Most checks compare snapshot maps of a folder, taken
 * before and after. A snapshot records each relative path with its mode and content, so a stray
 * file, a leftover folder or a changed mode fails the test. The desktop's view of the new types is
 * checked by running xdg-mime with XDG_DATA_HOME pointed at the registration's share folder.
 * Failures are forced by putting a folder where a file must go, or by pointing PATH at an empty
 * folder. The desktopfiles entry builders are checked on their own for Exec quoting and validity.
 */
#include "PageTestSupport.h"

#include <array>
#include <cstdio>
#include <map>
#include <propertypage/DesktopFiles.h>
#include <propertypage/DesktopRegistration.h>
#include <sys/stat.h>

using namespace pagetest;
using propertypage::DesktopRegistration;

namespace {

// Every file and folder below `root` with its content and mode bits.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    // An ordered map makes two snapshots equal only when they hold the same paths with the same
    // values, whatever order the directory iterator visits them in.
    std::map<std::string, std::string> tree;
    // A root that no longer exists gives the same empty map as an empty root.
    if (!fs::exists(root))
        return tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(entry.path(), root).string();
        struct stat st;
        ::lstat(entry.path().c_str(), &st);
        // The mode is stored in decimal, so a regular file with mode 0100644 and content "editor"
        // becomes "33188:editor". Folders and links are compared by mode alone.
        std::string value = std::to_string(st.st_mode);
        if (entry.is_regular_file()) {
            std::ifstream f(entry.path(), std::ios::binary);
            value += ":" + std::string(std::istreambuf_iterator<char>(f), {});
        }
        tree[rel] = value;
    }
    return tree;
}

// The program folder: a copy of the files registration installs from.
struct Programs {
    // TempFolder removes the whole program folder when Programs goes out of scope.
    TempFolder dir;
    Programs() {
        // Desktop entries refer to these programs where they lie, as the Exec= check below shows.
        // The extension file is the one expected to appear inside the prefix.
        writeBytes(dir.path / "Quillmere", "editor");
        writeBytes(dir.path / "fflprops", "viewer");
        writeBytes(dir.path / DesktopRegistration::kExtensionFile, "\x7f"
                                                                   "ELF extension");
    }
};

// Reads the file as raw bytes. A missing file gives an empty string.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs `command` through the shell and returns only its standard output; stderr is captured only
// if the command redirects it. If popen fails, the result is empty.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        std::array<char, 256> buffer;
        while (fgets(buffer.data(), buffer.size(), p))
            out += buffer.data();
        ::pclose(p);
    }
    // Trailing newlines are stripped so the output compares directly with a bare MIME type or an
    // exit status such as "0".
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// The MIME type the desktop gives a file when only the data under `share` is known besides
// the system's, asked as GNOME asks it.
std::string queryFiletype(const fs::path& share, const fs::path& file) {
    // Single quotes keep temporary paths intact as one argument. XDG_DATA_DIRS limits the lookup
    // to the system's data plus `share`. Errors go to /dev/null, so a failed query yields "" and
    // fails the comparison.
    return run("XDG_DATA_HOME='" + share.string() +
               "' XDG_DATA_DIRS=/usr/share XDG_CURRENT_DESKTOP=GNOME "
               "xdg-mime query filetype '" +
               file.string() + "' 2>/dev/null");
}

// Starting states of the prefix: empty, and one that already holds data of others.
void fillWithOthers(const fs::path& root) {
    // The other entry, the empty icon folder and the empty extra folder must all survive
    // registering and unregistering. So unregistering may only remove folders that registration
    // itself created.
    fs::create_directories(root / "share/applications");
    writeBytes(root / "share/applications/other.desktop", "[Desktop Entry]\nType=Application\nName=Other\n");
    fs::create_directories(root / "share/icons/hicolor");
    fs::create_directories(root / "share/emptyfolder");
}

// For an empty prefix and a populated one, registers twice and checks the installed files and MIME
// detection. It then unregisters twice, and each time the prefix must match its starting snapshot
// exactly.
TEST(DesktopRegistrationTest, RegisteringIntoAPrefixTwiceThenUnregisteringLeavesItAsItWas) {
    // Builds without a file manager extension skip the whole test, because its installed path is
    // part of what is checked.
    if (DesktopRegistration::extensionSubfolder().empty())
        GTEST_SKIP() << "this build has no file manager extension";
    Programs programs;
    for (const bool others : {false, true}) {
        SCOPED_TRACE(others ? "prefix with other data" : "empty prefix");
        // Each starting state gets its own fresh prefix, so the two passes cannot see each other's
        // files.
        TempFolder prefix;
        if (others)
            fillWithOthers(prefix.path);
        const auto before = snapshot(prefix.path);

        // The trailing true is what produces mime.cache here. The packaging test passes false and
        // expects no cache.
        DesktopRegistration registration({prefix.path.string(), programs.dir.path.string(), {}, true});
        ASSERT_TRUE(registration.registerAll()) << registration.error();
        const auto once = snapshot(prefix.path);
        // A second registration over the first must leave every byte and mode unchanged.
        ASSERT_TRUE(registration.registerAll()) << registration.error();
        EXPECT_EQ(snapshot(prefix.path), once) << "a second registration changed the prefix";

        const fs::path share = prefix.path / "share";
        const std::string ext =
            (prefix.path / DesktopRegistration::extensionSubfolder() / DesktopRegistration::kExtensionFile)
                .string();
        // Snapshot keys are relative, so the absolute extension path is turned back into its key.
        EXPECT_EQ(once.count(fs::relative(ext, prefix.path).string()), 1u);
        EXPECT_EQ(fs::status(ext).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
        for (const char* file :
             {"share/mime/packages/quillmere.xml", "share/mime/mime.cache",
              "share/applications/quillmere.desktop", "share/applications/quillmere-fflprops.desktop",
              "share/icons/hicolor/scalable/apps/quillmere.svg",
              "share/icons/hicolor/scalable/mimetypes/application-x-zor-ffl.svg"})
            EXPECT_EQ(once.count(file), 1u) << file;
        // at() throws if the entry is missing, which gtest reports as a failure of this test.
        const std::string& editor = once.at("share/applications/quillmere.desktop");
        EXPECT_NE(editor.find("Exec=" + programs.dir.path.string() + "/Quillmere\n"), std::string::npos);
        // The editor does not open a file named on its command line: it is not the levels' opener.
        EXPECT_EQ(editor.find("MimeType="), std::string::npos);
        EXPECT_EQ(editor.find("%f"), std::string::npos);

        // The desktop now knows both types, by name and (archives) by content.
        writeBytes(prefix.path / "level.rif", "REBCRIF1");
        writeBytes(prefix.path / "textures.ffl", std::string("RFFL\0\0\0\0", 8));
        writeBytes(prefix.path / "renamed.bin", std::string("RFFL\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 20));
        EXPECT_EQ(queryFiletype(share, prefix.path / "textures.ffl"), "application/x-zor-ffl");
        EXPECT_EQ(queryFiletype(share, prefix.path / "renamed.bin"), "application/x-zor-ffl");
        EXPECT_EQ(queryFiletype(share, prefix.path / "level.rif"), "application/x-zor-rif");
        // The probe files are removed so the next snapshot can equal the starting one.
        for (const char* f : {"level.rif", "textures.ffl", "renamed.bin"})
            fs::remove(prefix.path / f);

        // Unregistering must also remove mime.cache and any folder that registration created.
        ASSERT_TRUE(registration.unregisterAll()) << registration.error();
        EXPECT_EQ(snapshot(prefix.path), before);
        EXPECT_NE(queryFiletype(share, prefix.path), "application/x-zor-ffl");
        // Unregistering what is not registered is fine and changes nothing.
        ASSERT_TRUE(registration.unregisterAll()) << registration.error();
        // A second unregister finds nothing to remove and must still report success.
        EXPECT_EQ(snapshot(prefix.path), before);
    }
}

// With an empty prefix, the data folder comes from XDG_DATA_HOME when it is set, and from
// $HOME/.local/share otherwise. No extension folder is used, and the user gets a note instead.
TEST(DesktopRegistrationTest, RegisteringForTheUserGoesToTheUsersDataFolderAndAsksNothing) {
    Programs programs;
    TempFolder home;
    // These folders exist before registering, so the final snapshot check also proves that
    // unregistering does not remove folders it did not create.
    fs::create_directories(home.path / ".local/share/mime/packages");
    ScopedEnv homeVar("HOME", home.path.c_str());
    // An empty string passes nullptr to ScopedEnv, so XDG_DATA_HOME is absent. "data" points it at
    // home/data.
    for (const char* xdg : {"", "data"}) {
        SCOPED_TRACE(*xdg ? "XDG_DATA_HOME set" : "XDG_DATA_HOME unset");
        const fs::path expected = *xdg ? home.path / xdg : home.path / ".local/share";
        ScopedEnv xdgVar("XDG_DATA_HOME", *xdg ? expected.c_str() : nullptr);
        const auto before = snapshot(home.path);
        // The empty first field selects registration for the user.
        DesktopRegistration registration({{}, programs.dir.path.string(), {}, true});
        EXPECT_EQ(registration.dataFolder(), expected.string());
        EXPECT_EQ(registration.extensionFolder(), "");
        ASSERT_TRUE(registration.registerAll()) << registration.error();
        ASSERT_TRUE(registration.registerAll()) << registration.error();
        EXPECT_TRUE(fs::exists(expected / "applications/quillmere.desktop"));
        writeBytes(home.path / "a.ffl", "RFFL");
        EXPECT_EQ(queryFiletype(expected, home.path / "a.ffl"), "application/x-zor-ffl");
        fs::remove(home.path / "a.ffl");
        if (!DesktopRegistration::extensionSubfolder().empty()) {
            // The single note tells the user where the extension has to be installed by hand.
            EXPECT_EQ(registration.notes().size(), 1u) << "the user is not told where the extension must go";
        }
        ASSERT_TRUE(registration.unregisterAll()) << registration.error();
        // Each pass compares against its own starting snapshot, so leftovers from the first pass
        // would fail the second.
        EXPECT_EQ(snapshot(home.path), before);
    }
}

TEST(DesktopRegistrationTest, AFailureHalfWayLeavesNothingBehind) {
    Programs programs;
    TempFolder prefix;
    fillWithOthers(prefix.path);
    // An earlier registration's files (of a program elsewhere), which a failed one must leave as
    // they were.
    {
        // This registration points at another program folder. Its files count as
        // registration-made, so they must be replaced or restored, never treated as the user's.
        DesktopRegistration earlier(
            {prefix.path.string(), "/opt/old-quillmere", programs.dir.path.string(), false});
        ASSERT_TRUE(earlier.registerAll()) << earlier.error();
        // It had no icon for levels yet: that one is where a folder gets in the way below.
        fs::remove(prefix.path / "share/icons/hicolor/scalable/mimetypes/application-x-zor-rif.svg");
    }
    const auto before = snapshot(prefix.path);

    {
        SCOPED_TRACE("a target that is a folder");
        // A folder at the icon's path makes one write fail after other files may already be in
        // place.
        fs::create_directories(prefix.path /
                               "share/icons/hicolor/scalable/mimetypes/application-x-zor-rif.svg");
        const auto blocked = snapshot(prefix.path);
        DesktopRegistration registration({prefix.path.string(), programs.dir.path.string(), {}, true});
        EXPECT_FALSE(registration.registerAll());
        EXPECT_NE(registration.error().find("application-x-zor-rif.svg"), std::string::npos)
            << registration.error();
        // Everything written before the failure is rolled back, and the earlier registration's
        // files are restored exactly.
        EXPECT_EQ(snapshot(prefix.path), blocked);
        fs::remove_all(prefix.path / "share/icons/hicolor/scalable/mimetypes/application-x-zor-rif.svg");
        EXPECT_EQ(snapshot(prefix.path), before);
    }
    {
        SCOPED_TRACE("the MIME database cannot be rebuilt");
        TempFolder noTools;
        // With PATH pointing at an empty folder, update-mime-database cannot be found.
        // Registration therefore fails only after its files are written, and must still roll them
        // back.
        ScopedEnv path("PATH", noTools.path.c_str());
        DesktopRegistration registration({prefix.path.string(), programs.dir.path.string(), {}, true});
        EXPECT_FALSE(registration.registerAll());
        EXPECT_NE(registration.error().find("update-mime-database"), std::string::npos)
            << registration.error();
        EXPECT_EQ(snapshot(prefix.path), before);
    }
}

// A user's own files of the same names: registering never overwrites them (refused, nothing
// changed) and unregistering never removes them (left, with a note); files registration made are
// still replaced by a later registration and removed by unregistering, even when they differ from
// what this build would write.
TEST(DesktopRegistrationTest, TheUsersOwnFilesAreNeverOverwrittenNorRemoved) {
    Programs programs;
    TempFolder home;
    ScopedEnv homeVar("HOME", home.path.c_str());
    // Sets the user's data folder to home/data for the whole test.
    ScopedEnv xdgVar("XDG_DATA_HOME", (home.path / "data").c_str());
    const fs::path data = home.path / "data";
    for (const char* own : {"applications/quillmere.desktop", "mime/packages/quillmere.xml"}) {
        SCOPED_TRACE(own);
        // Each pass starts from a data folder that holds only the user's one file.
        fs::remove_all(data);
        fs::create_directories((data / own).parent_path());
        writeBytes(data / own, "the user's own file\n");
        const auto before = snapshot(home.path);
        // Passing false builds no cache, so only the conflict with the user's file can make this
        // registration fail.
        DesktopRegistration registration({{}, programs.dir.path.string(), {}, false});
        EXPECT_FALSE(registration.registerAll());
        EXPECT_NE(registration.error().find((data / own).string()), std::string::npos)
            << registration.error();
        EXPECT_EQ(snapshot(home.path), before);
        // Unregistering without a registration leaves it too.
        EXPECT_TRUE(registration.unregisterAll()) << registration.error();
        EXPECT_EQ(readBytes(data / own), "the user's own file\n");
        ASSERT_EQ(registration.notes().size(), 1u);
        EXPECT_NE(registration.notes()[0].find((data / own).string()), std::string::npos);
    }

    fs::remove_all(data);
    const auto empty = snapshot(home.path);
    DesktopRegistration old({{}, "/opt/old-quillmere", programs.dir.path.string(), false});
    ASSERT_TRUE(old.registerAll()) << old.error();
    DesktopRegistration current({{}, programs.dir.path.string(), {}, false});
    // Files written by an earlier registration, here with Exec naming /opt/old-quillmere, are
    // still recognised as registration-made and replaced.
    ASSERT_TRUE(current.registerAll()) << current.error() << ": an older registration's files are its own";
    EXPECT_NE(readBytes(data / "applications/quillmere.desktop").find(programs.dir.path.string()),
              std::string::npos);
    // The user changes one entry after registering: it is theirs now.
    writeBytes(data / "applications/quillmere-fflprops.desktop", "[Desktop Entry]\nName=Edited\n");
    ASSERT_TRUE(current.unregisterAll()) << current.error();
    EXPECT_EQ(readBytes(data / "applications/quillmere-fflprops.desktop"), "[Desktop Entry]\nName=Edited\n");
    EXPECT_FALSE(fs::exists(data / "applications/quillmere.desktop"));
    EXPECT_FALSE(fs::exists(data / "mime/packages/quillmere.xml"));
    ASSERT_EQ(current.notes().size(), 1u);
    // Removes the kept file and the folders left for it, so the home folder returns to the state
    // before `old` registered.
    fs::remove(data / "applications/quillmere-fflprops.desktop");
    fs::remove(data / "applications");
    fs::remove(data);
    EXPECT_EQ(snapshot(home.path), empty);
}

TEST(DesktopRegistrationTest, UnregisteringFromASharedDatabaseThatCannotBeRebuiltKeepsEverything) {
    Programs programs;
    TempFolder prefix;
    fs::create_directories(prefix.path / "share/mime/packages");
    // Another package's MIME data in the same prefix, which gets its own cache rebuilt below.
    writeBytes(
        prefix.path / "share/mime/packages/other.xml",
        "<?xml version=\"1.0\"?>\n<mime-info "
        "xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "<mime-type type=\"application/x-other\"><glob pattern=\"*.other\"/></mime-type>\n</mime-info>\n");
    // `echo $?` turns the tool's exit status into the output, so a missing or failing tool stops
    // the test here.
    ASSERT_EQ(
        run("update-mime-database '" + (prefix.path / "share/mime").string() + "' >/dev/null 2>&1; echo $?"),
        "0");
    const auto before = snapshot(prefix.path);
    DesktopRegistration registration({prefix.path.string(), programs.dir.path.string(), {}, true});
    ASSERT_TRUE(registration.registerAll()) << registration.error();
    const auto registered = snapshot(prefix.path);
    {
        TempFolder noTools;
        ScopedEnv path("PATH", noTools.path.c_str());
        // Without the tool the database cannot be rebuilt. Unregistering then fails and keeps
        // every file, so the cache still matches the packages present.
        EXPECT_FALSE(registration.unregisterAll());
        EXPECT_NE(registration.error().find("update-mime-database"), std::string::npos)
            << registration.error();
    }
    EXPECT_EQ(snapshot(prefix.path), registered);
    // The PATH override has ended with its scope. The rebuilt database must now match the earlier
    // one byte for byte.
    ASSERT_TRUE(registration.unregisterAll()) << registration.error();
    // The other package's database is rebuilt without our types, as it was.
    EXPECT_EQ(snapshot(prefix.path), before);
}

// With false there is no mime.cache to build. fs::is_empty then proves that unregistering also
// removed every folder it created.
TEST(DesktopRegistrationTest, PackagingWithoutCachesWritesOnlyTheSourceFiles) {
    Programs programs;
    TempFolder prefix;
    DesktopRegistration registration({prefix.path.string(), programs.dir.path.string(), {}, false});
    ASSERT_TRUE(registration.registerAll()) << registration.error();
    EXPECT_TRUE(fs::exists(prefix.path / "share/mime/packages/quillmere.xml"));
    EXPECT_FALSE(fs::exists(prefix.path / "share/mime/mime.cache"));
    ASSERT_TRUE(registration.unregisterAll()) << registration.error();
    EXPECT_TRUE(fs::is_empty(prefix.path));
}

// Rows pair a program path with its Exec argument. A path with a space is quoted. Inside quotes, a
// backslash is escaped once for the quoting and once more for the entry's string value, so `a\b`
// becomes four backslashes. A % is doubled even without quotes.
TEST(DesktopRegistrationTest, DesktopEntriesAreValidAndQuoteTheProgramPath) {
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/usr/lib/quillmere/Quillmere", "/usr/lib/quillmere/Quillmere"},
        {"/opt/Zor Tools/Quillmere", "\"/opt/Zor Tools/Quillmere\""},
        {"/opt/$HOME/a\"b", "\"/opt/\\\\$HOME/a\\\\\"b\""},
        {"/opt/100%/x", "/opt/100%%/x"},
        {"/opt/a\\b", "\"/opt/a\\\\\\\\b\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(propertypage::desktopfiles::execArgument(c.path), c.exec);
    }
    // A newline cannot be represented in an Exec line, so execArgument returns an empty string.
    EXPECT_EQ(propertypage::desktopfiles::execArgument("/opt/a\nb"), "");

    // The execArgument checks above run even when the validator is missing.
    if (run("command -v desktop-file-validate").empty())
        GTEST_SKIP() << "desktop-file-validate is not installed";
    TempFolder dir;
    const std::string entries[] = {propertypage::desktopfiles::editorEntry("/opt/Zor Tools/Quillmere"),
                                   propertypage::desktopfiles::viewerEntry("/usr/lib/quillmere/fflprops")};
    for (const auto& entry : entries) {
        writeBytes(dir.path / "entry.desktop", entry);
        // desktop-file-validate prints nothing for a valid entry. Its stderr is merged in, so any
        // warning fails the test.
        EXPECT_EQ(run("desktop-file-validate '" + (dir.path / "entry.desktop").string() + "' 2>&1"), "")
            << entry;
    }
}

} // namespace
