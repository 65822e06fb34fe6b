#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <platform/StartFolder.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs `body` in a child process and gives its exit code: the start folder is taken once per
// process, so each case needs a process whose first call it makes.
template <typename F> int inChild(F body) {
    const pid_t pid = ::fork();
    if (pid == 0)
        std::_Exit(body());
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

class StartFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/qm-start-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        m_root = name;
    }
    void TearDown() override { fs::remove_all(m_root); }
    fs::path m_root;
};

} // namespace

// A relative path is joined to the folder as written: the file system resolves "./", "../" and a
// name that looks like an option as it resolves any path. Bytes that are not UTF-8 pass unchanged.
TEST(AnchorPathTest, RelativePathsAreJoinedToTheFolderAsWritten) {
    struct Case {
        std::string folder, path, expected;
    };
    const Case cases[] = {
        {"/start", "g", "/start/g"},
        {"/start", "./g", "/start/./g"},
        {"/start", "../g", "/start/../g"},
        {"/start", "-g", "/start/-g"},
        {"/start", "./-g", "/start/./-g"},
        {"/start/", "g", "/start/g"},
        {"/", "g", "/g"},
        {"/st\xe9rt", "g\xe9me", "/st\xe9rt/g\xe9me"},
        {"/start", "/elsewhere/g", "/elsewhere/g"},
        {"/start", "", ""},
        {"", "g", "g"}, // no start folder known: nothing to anchor to
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder + " + " + c.path);
        EXPECT_EQ(platform::anchorPath(c.folder, c.path), c.expected);
    }
}

// Taken on the first call and kept when the program enters another folder: a relative name then
// still means the file in the folder the program was started in.
TEST_F(StartFolderTest, TheFolderIsTakenOnceAndKeptAcrossAChangeOfFolder) {
    fs::create_directories(m_root / "start" / "g");
    fs::create_directories(m_root / "program" / "g");
    const std::string start = (m_root / "start").string();
    const int code = inChild([&] {
        if (::chdir(start.c_str()) != 0 || ::setenv("PWD", start.c_str(), 1) != 0)
            return 10;
        if (platform::startFolder() != start)
            return 11;
        if (::chdir((m_root / "program").c_str()) != 0)
            return 12;
        if (platform::startFolder() != start)
            return 13;
        return platform::fromStartFolder("g") == start + "/g" ? 0 : 14;
    });
    EXPECT_EQ(code, 0);
}

// Started in a folder reached through a link, the folder keeps the name the user's shell has for
// it ($PWD); a $PWD that names another folder, or that is no absolute name ("." names the folder,
// but every path taken from it would be relative again), is not believed.
TEST_F(StartFolderTest, ALinkedFolderKeepsTheShellsNameUnlessPwdIsWrong) {
    fs::create_directories(m_root / "real");
    fs::create_directories(m_root / "other");
    fs::create_directory_symlink(m_root / "real", m_root / "link");
    const std::string real = fs::canonical(m_root / "real").string();
    struct Case {
        const char* name;
        std::string pwd, expected;
    };
    const Case cases[] = {
        {"$PWD through the link", (m_root / "link").string(), (m_root / "link").string()},
        {"$PWD of another folder", (m_root / "other").string(), real},
        {"no $PWD", "", real},
        {"$PWD \".\"", ".", real},
        {"$PWD \"./\"", "./", real},
        {"$PWD \"../real\"", "../real", real},
        {"$PWD \"link\", relative", "link", real},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int code = inChild([&] {
            if (::chdir((m_root / "link").c_str()) != 0)
                return 10;
            if (c.pwd.empty() ? ::unsetenv("PWD") != 0 : ::setenv("PWD", c.pwd.c_str(), 1) != 0)
                return 11;
            return platform::startFolder() == c.expected ? 0 : 12;
        });
        EXPECT_EQ(code, 0);
    }
}

// A folder removed while the shell stood in it cannot be named: nothing, and the system's reason.
// A folder deeper than the system's path limit is named all the same (a relative path taken from
// it is then refused by whoever opens it, with the system's reason).
TEST_F(StartFolderTest, AGoneFolderIsNotNamedAndADeepOneIs) {
    fs::create_directories(m_root / "gone");
    const std::string gone = (m_root / "gone").string();
    EXPECT_EQ(inChild([&] {
                  if (::chdir(gone.c_str()) != 0 || ::rmdir(gone.c_str()) != 0 ||
                      ::setenv("PWD", gone.c_str(), 1) != 0)
                      return 10;
                  if (!platform::startFolder().empty())
                      return 11;
                  if (platform::fromStartFolder("g") != "g")
                      return 12;
                  return platform::startFolderError() == ENOENT ? 0 : 13;
              }),
              0);
    // Made a hundred bytes at a time, as no single path that long can be given to the system.
    const std::string part(100, 'd');
    EXPECT_EQ(inChild([&] {
                  if (::chdir(m_root.c_str()) != 0)
                      return 10;
                  for (int depth = 0; depth < PATH_MAX / 100 + 5; ++depth)
                      if (::mkdir(part.c_str(), 0700) != 0 || ::chdir(part.c_str()) != 0)
                          return 11;
                  ::unsetenv("PWD");
                  const std::string& folder = platform::startFolder();
                  if (folder.size() <= PATH_MAX || folder.rfind(m_root.string(), 0) != 0)
                      return 12;
                  return platform::startFolderError() == 0 ? 0 : 13;
              }),
              0);
    // fs::remove_all cannot take a path that long: the folders go from the inside out.
    const fs::path here = fs::current_path();
    ASSERT_EQ(::chdir(m_root.c_str()), 0);
    std::size_t made = 0;
    while (::chdir(part.c_str()) == 0)
        ++made;
    for (; made > 0; --made)
        if (::chdir("..") != 0 || ::rmdir(part.c_str()) != 0)
            break;
    fs::current_path(here);
}
