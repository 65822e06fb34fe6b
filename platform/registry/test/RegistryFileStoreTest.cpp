/*
 * Tests the file-backed registry store: each test points the store at a fresh temporary folder
 * through an environment variable, reloads it, and checks how hive files are written, read back,
 * shared and recovered. Values go through the same Reg* calls as the memory tests, via helpers
 * that open or create a key, act on one value and close it again. Several tests fork children,
 * either to act as other writers of the same files or to run risky steps under limits on file
 * size, memory, processor time or an alarm, so a crash or hang shows up as a failed exit code
 * instead of ending the test run. Calling RegistryStore::useFiles again serves as a fresh store
 * that rereads the files.
 */
#include "ScopedEnv.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <platform/DebugOutput.h>
#include <platform/Registry.h>
#include <platform/RegistryStore.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using qmtest::ScopedEnv;

// Reads the whole file in binary mode so byte-exact comparisons with earlier contents hold.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the file's whole contents with the given bytes.
void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Runs `body` in a child process and answers its exit code (or -1 when it did not exit).
template <class Body> int inChild(Body body) {
    const pid_t pid = ::fork();
    // The child leaves through _exit, skipping the parent's exit handlers and test teardown; its
    // exit code is the low byte of the body's result.
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal, such as SIGXFSZ or SIGALRM, yields -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class RegistryFileStoreTest : public testing::Test {
protected:
    // mkdtemp makes a unique private folder; the registry folder two levels below it is not
    // created, so tests can watch the store create it on the first write.
    void SetUp() override {
        char pattern[] = "/tmp/qm-registry-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_root = pattern;
        m_folder = m_root / "config" / "quillmere";
        // The variable must be set before useFiles so the store picks up this folder.
        m_env.emplace("QUILLMERE_REGISTRY_DIR", m_folder.c_str());
        platform::RegistryStore::useFiles();
    }
    // The environment is restored before useFiles runs again, so the store left behind refers to
    // the original folder; only then is the temporary tree removed.
    void TearDown() override {
        m_env.reset();
        platform::RegistryStore::useFiles();
        fs::remove_all(m_root);
    }

    // Asks the store for each root's file name rather than assuming it.
    fs::path hivePath(HKEY root = HKEY_CURRENT_USER) const {
        return m_folder / platform::RegistryStore::hiveFileName(root);
    }

    // Creates every missing level of path, then sets the value; the first failing status is
    // returned, and the key is closed either way.
    static LONG setValue(HKEY root, const char* path, const char* name, DWORD type,
                         const std::vector<BYTE>& data) {
        HKEY key = nullptr;
        LONG status = RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        if (status != ERROR_SUCCESS)
            return status;
        status = RegSetValueExA(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
        RegCloseKey(key);
        return status;
    }
    static LONG setDword(const char* path, const char* name, DWORD value) {
        std::vector<BYTE> data(4);
        std::memcpy(data.data(), &value, 4);
        return setValue(HKEY_CURRENT_USER, path, name, REG_DWORD, data);
    }
    // Two-step read: a size-only query, then a buffer of exactly that size; on any failure data is
    // left as it was.
    static LONG getValue(HKEY root, const char* path, const char* name, DWORD& type,
                         std::vector<BYTE>& data) {
        HKEY key = nullptr;
        LONG status = RegOpenKeyExA(root, path, 0, KEY_READ, &key);
        if (status != ERROR_SUCCESS)
            return status;
        DWORD size = 0;
        status = RegQueryValueExA(key, name, nullptr, &type, nullptr, &size);
        if (status == ERROR_SUCCESS) {
            data.assign(size, 0);
            status = RegQueryValueExA(key, name, nullptr, &type, data.data(), &size);
        }
        RegCloseKey(key);
        return status;
    }
    // Any failure, a type other than REG_DWORD or a size other than 4 gives nullopt, so a stored
    // 2-byte DWORD would read as absent.
    static std::optional<DWORD> getDword(const char* path, const char* name) {
        DWORD type = 0;
        std::vector<BYTE> data;
        if (getValue(HKEY_CURRENT_USER, path, name, type, data) != ERROR_SUCCESS || type != REG_DWORD ||
            data.size() != 4)
            return std::nullopt;
        DWORD value;
        std::memcpy(&value, data.data(), 4);
        return value;
    }

    fs::path m_root;
    fs::path m_folder;
    // Optional so TearDown can restore the variable before resetting the store.
    std::optional<ScopedEnv> m_env;
};

TEST_F(RegistryFileStoreTest, EveryKindOfValueSurvivesAReloadExactly) {
    std::vector<BYTE> allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes.push_back(static_cast<BYTE>(i));
    auto text = [](std::string_view s, bool terminate = true) {
        std::vector<BYTE> data(s.begin(), s.end());
        if (terminate)
            data.push_back(0);
        return data;
    };
    struct Case {
        const char* key;
        const char* name;
        DWORD type;
        std::vector<BYTE> data;
    };
    // Cases cover escapes and high bytes in data, names and key paths, strings without or with an
    // inner terminator, empty data, a 2-byte DWORD, all 256 byte values and a type near the top of
    // the DWORD range.
    const std::vector<Case> cases = {
        {"Software\\Maker\\Prog\\UI", "GridFontName", REG_SZ, text("Arial")},
        {"Software\\Maker\\Prog\\UI", "", REG_SZ, text("the default value")},
        {"Software\\Maker\\Prog\\UI", "Tricky", REG_SZ,
         text("line\nbreak \"quoted\" back\\slash\ttab\r\x01 \xc3\xa4\xff;[x]=")},
        {"Software\\Maker\\Prog\\UI", "Empty", REG_SZ, text("")},
        {"Software\\Maker\\Prog\\UI", "NoTerminator", REG_SZ, text("abc", false)},
        {"Software\\Maker\\Prog\\UI", "InnerZero", REG_SZ, text(std::string_view("a\0b", 3))},
        {"Software\\Maker\\Prog\\UI", "ZeroLength", REG_SZ, {}},
        {"Software\\Maker\\Prog\\UI", "Expand", REG_EXPAND_SZ, text("%HOME%\\x")},
        {"Software\\Maker\\Prog\\UI", "Multi", REG_MULTI_SZ, text(std::string_view("one\0two\0", 8))},
        {"Software\\Maker\\Prog\\UI", "Number", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
        {"Software\\Maker\\Prog\\UI", "ShortDword", REG_DWORD, {1, 2}},
        {"Software\\Maker\\Prog\\UI", "Bytes", REG_BINARY, allBytes},
        {"Software\\Maker\\Prog\\UI", "NoBytes", REG_BINARY, {}},
        {"Software\\Maker\\Prog\\UI", "None", REG_NONE, {9}},
        {"Software\\Maker\\Prog\\UI", "Qword", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"Software\\Maker\\Prog\\UI", "BigType", 0xfffffffe, {7}},
        {"Software\\Maker\\Prog\\UI", "name \"with\" \\ odd\n\xe9 bytes", REG_SZ, text("v")},
        {"Software\\Od d\\[br]ack%ets\xe9;", "v", REG_DWORD, {1, 0, 0, 0}},
    };
    for (const Case& c : cases)
        ASSERT_EQ(setValue(HKEY_CURRENT_USER, c.key, c.name, c.type, c.data), ERROR_SUCCESS) << c.name;
    ASSERT_EQ(setValue(HKEY_LOCAL_MACHINE, "Software\\Game", "Path", REG_SZ, text("C:\\Games\\Zor")),
              ERROR_SUCCESS);
    HKEY empty = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Empty\\Key", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &empty, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(empty);

    const std::string file = readFile(hivePath());
    // Strings are written quoted, and DWORDs as eight hex digits from their little-endian bytes,
    // so 78 56 34 12 becomes dword:12345678.
    EXPECT_NE(file.find("\"GridFontName\"=\"Arial\"\n"), std::string::npos) << file;
    EXPECT_NE(file.find("\"Number\"=dword:12345678\n"), std::string::npos) << file;
    // Every byte must be printable ASCII or a newline, so the tricky bytes above can only survive
    // through escapes.
    for (char c : file)
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << "the file stays plain ASCII";
    EXPECT_TRUE(fs::exists(hivePath(HKEY_LOCAL_MACHINE)));

    platform::RegistryStore::useFiles(); // a fresh store reads the files again
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DWORD type = 0;
        std::vector<BYTE> data;
        ASSERT_EQ(getValue(HKEY_CURRENT_USER, c.key, c.name, type, data), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(data, c.data);
    }
    DWORD type = 0;
    std::vector<BYTE> data;
    EXPECT_EQ(getValue(HKEY_LOCAL_MACHINE, "Software\\Game", "Path", type, data), ERROR_SUCCESS);
    EXPECT_EQ(data, text("C:\\Games\\Zor"));
    // A key holding no values also survives the reload and is found in lower case.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\empty\\key", 0, KEY_READ, &empty), ERROR_SUCCESS);
    RegCloseKey(empty);
}

TEST_F(RegistryFileStoreTest, FolderAndFilesAreCreatedPrivateOnTheFirstWrite) {
    EXPECT_FALSE(fs::exists(m_folder));
    // A read that finds no file must not create the folder.
    EXPECT_EQ(getDword("Software\\X", "v"), std::nullopt); // reading creates nothing
    EXPECT_FALSE(fs::exists(m_folder));
    ASSERT_EQ(setDword("Software\\X", "v", 5), ERROR_SUCCESS);
    ASSERT_TRUE(fs::is_directory(m_folder));
    // The folder is readable and writable by its owner only (0700), and the hive file by its owner
    // only (0600).
    EXPECT_EQ(fs::status(m_folder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(hivePath()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // No temporary file from the write is left in the folder.
    for (const auto& entry : fs::directory_iterator(m_folder))
        EXPECT_EQ(entry.path().string().find(".tmp."), std::string::npos) << "left over: " << entry.path();
}

// The folder comes from the registry variable when it is set and non-empty, otherwise from an
// absolute XDG_CONFIG_HOME, otherwise from HOME plus .config, each with the same subfolder
// appended.
TEST_F(RegistryFileStoreTest, FolderComesFromTheEnvironment) {
    struct Case {
        const char* registryDir;
        const char* xdgConfig;
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {"/r/dir", "/x", "/h", "/r/dir"},
        {nullptr, "/x", "/h", "/x/quillmere"},
        {"", "/x", "/h", "/x/quillmere"},
        {nullptr, nullptr, "/h", "/h/.config/quillmere"},
        {nullptr, "relative", "/h", "/h/.config/quillmere"}, // XDG paths must be absolute
    };
    for (const Case& c : cases) {
        ScopedEnv dir("QUILLMERE_REGISTRY_DIR", c.registryDir);
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdgConfig);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(platform::RegistryStore::folder(), c.expected);
    }
}

TEST_F(RegistryFileStoreTest, AFailedWriteLeavesTheOldFileAndTheOldValue) {
    ASSERT_EQ(setDword("Software\\W", "kept", 1), ERROR_SUCCESS);
    const std::string before = readFile(hivePath());
    // 64 bytes over the current file size, so a 4096-byte value cannot fit in the rewritten file.
    const auto limit = static_cast<rlim_t>(before.size() + 64);
    // In a child whose files may not grow past `limit`, a large value cannot be written.
    // SIGXFSZ keeps its default action (ending the process): the store itself must keep it from
    // killing the program, so that the write fails with its reason instead.
    const int code = inChild([&] {
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit small{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0)
            return 10;
        // Collects the debug output so the failure message can be checked below.
        platform::DebugCapture capture;
        if (setValue(HKEY_CURRENT_USER, "Software\\W", "big", REG_BINARY, std::vector<BYTE>(4096, 0x55)) !=
            ERROR_REGISTRY_IO_FAILED)
            return 11;
        DWORD type = 0;
        std::vector<BYTE> data;
        if (getValue(HKEY_CURRENT_USER, "Software\\W", "big", type, data) != ERROR_FILE_NOT_FOUND)
            return 12; // the failed change must not linger in memory
        if (getDword("Software\\W", "kept") != 1u)
            return 13;
        // The message must say "cannot" and carry the system text for EFBIG, the file-too-large
        // error.
        if (capture.text().find("cannot") == std::string::npos ||
            capture.text().find(std::strerror(EFBIG)) == std::string::npos)
            return 14;
        return 0;
    });
    EXPECT_EQ(code, 0) << "-1: the child was killed by a signal";
    // The parent's file is unchanged byte for byte after the child's failed write.
    EXPECT_EQ(readFile(hivePath()), before);
    for (const auto& entry : fs::directory_iterator(m_folder))
        EXPECT_EQ(entry.path().string().find(".tmp."), std::string::npos) << "left over: " << entry.path();
}

TEST_F(RegistryFileStoreTest, AFolderThatCannotBeMadeGivesAnIoFailure) {
    // A regular file where a folder would have to go makes the registry folder impossible to
    // create.
    writeFile(m_root / "plainfile", "x");
    ScopedEnv dir("QUILLMERE_REGISTRY_DIR", (m_root / "plainfile" / "registry").c_str());
    platform::DebugCapture capture;
    EXPECT_EQ(setDword("Software\\W", "v", 1), ERROR_REGISTRY_IO_FAILED);
    // The second failure still returns ERROR_REGISTRY_IO_FAILED while the check below requires
    // that only one message was written.
    EXPECT_EQ(setDword("Software\\W", "v", 1), ERROR_REGISTRY_IO_FAILED);
    EXPECT_EQ(getDword("Software\\W", "v"), std::nullopt);
    const std::string text = capture.text();
    EXPECT_NE(text.find("plainfile"), std::string::npos) << text;
    EXPECT_EQ(text.find("cannot store"), text.rfind("cannot store")) << "reported once: " << text;
}

TEST_F(RegistryFileStoreTest, ConcurrentWritersInSeveralProcessesKeepEachOthersValues) {
    ASSERT_EQ(setDword("Software\\C", "start", 1), ERROR_SUCCESS);
    constexpr int kProcesses = 4;
    // Four processes each set 40 values named p<p>_<i> holding p*1000+i, so p2_7 holds 2007; any
    // failure ends that child with code 1.
    constexpr int kValues = 40;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            for (int i = 0; i < kValues; ++i) {
                const std::string name = "p" + std::to_string(p) + "_" + std::to_string(i);
                if (setDword("Software\\C", name.c_str(), static_cast<DWORD>(p * 1000 + i)) != ERROR_SUCCESS)
                    ::_exit(1);
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // This process's cached copy is out of date; it must notice without a fresh store.
    for (int p = 0; p < kProcesses; ++p)
        for (int i = 0; i < kValues; ++i) {
            const std::string name = "p" + std::to_string(p) + "_" + std::to_string(i);
            // All 160 values are read through this process's store without a reload.
            EXPECT_EQ(getDword("Software\\C", name.c_str()), static_cast<DWORD>(p * 1000 + i)) << name;
        }
    // The value set before the children started is not lost among their writes.
    EXPECT_EQ(getDword("Software\\C", "start"), 1u);
}

TEST_F(RegistryFileStoreTest, AReaderSeesAnotherProcesssLaterWrite) {
    ASSERT_EQ(setDword("Software\\R", "v", 1), ERROR_SUCCESS);
    HKEY open = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\R", 0, KEY_READ, &open), ERROR_SUCCESS);
    ASSERT_EQ(getDword("Software\\R", "v"), 1u);
    // The child writes 2 into the same file this process has already read 1 from.
    EXPECT_EQ(inChild([] { return setDword("Software\\R", "v", 2) == ERROR_SUCCESS ? 0 : 1; }), 0);
    EXPECT_EQ(getDword("Software\\R", "v"), 2u);
    // A handle opened before sees it too, and sees the key vanish when another process deletes it.
    DWORD value = 0, size = 4;
    // A handle opened before the other process's write reads the new value.
    EXPECT_EQ(RegQueryValueExA(open, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 2u);
    EXPECT_EQ(
        inChild([] { return RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\R") == ERROR_SUCCESS ? 0 : 1; }), 0);
    // After another process deletes the key, the old handle reports ERROR_KEY_DELETED.
    EXPECT_EQ(RegQueryValueExA(open, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_KEY_DELETED);
    RegCloseKey(open);
}

TEST_F(RegistryFileStoreTest, AnUnreadableFileIsReportedOnceAndKeptAsideBeforeTheNextWrite) {
    ASSERT_EQ(setDword("Software\\K", "v", 1), ERROR_SUCCESS);
    const std::string whole = readFile(hivePath());
    struct Case {
        const char* what;
        std::string contents;
    };
    // Broken forms made from a valid hive: foreign bytes, no END line, a cut in mid-line, an empty
    // file, and an unknown value form before END.
    const Case cases[] = {
        {"garbage", "\x7f"
                    "ELF\x01\x02 not a hive at all"},
        {"truncated", whole.substr(0, whole.rfind("END"))},
        {"cut inside a line", whole.substr(0, whole.find("dword:") + 3)},
        {"empty", ""},
        {"bad line", whole.substr(0, whole.rfind("END")) + "\"x\"=nonsense\nEND\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a folder holding only the broken file and a store that has not
        // read it yet.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        writeFile(hivePath(), c.contents);
        platform::RegistryStore::useFiles();
        platform::DebugCapture capture;
        HKEY key = nullptr;
        // Reading reports ERROR_REGISTRY_CORRUPT, and the message names the hive's path exactly
        // once.
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\K", 0, KEY_READ, &key), ERROR_REGISTRY_CORRUPT);
        EXPECT_EQ(getDword("Software\\K", "v"), std::nullopt);
        const std::string report = capture.text();
        EXPECT_NE(report.find(hivePath().string()), std::string::npos) << report;
        EXPECT_EQ(report.find("cannot be read"), report.rfind("cannot be read"))
            << "reported once: " << report;

        // The next write keeps the unreadable file and starts the hive anew.
        ASSERT_EQ(setDword("Software\\K", "new", 2), ERROR_SUCCESS);
        // The broken file is set aside under a .corrupt suffix with exactly its original bytes.
        const fs::path aside = hivePath().string() + ".corrupt";
        ASSERT_TRUE(fs::exists(aside));
        EXPECT_EQ(readFile(aside), c.contents);
        platform::RegistryStore::useFiles();
        EXPECT_EQ(getDword("Software\\K", "new"), 2u);
        // The hive was started anew, so the value from the broken file is gone.
        EXPECT_EQ(getDword("Software\\K", "v"), std::nullopt);
    }
}

TEST_F(RegistryFileStoreTest, ASecondUnreadableFileDoesNotReplaceTheFirstCopy) {
    platform::DebugCapture quiet;
    fs::create_directories(m_folder);
    writeFile(hivePath(), "first broken");
    // Each write over a broken file sets it aside; the second copy gets the .corrupt.1 suffix so
    // the first copy is kept.
    ASSERT_EQ(setDword("Software\\K", "v", 1), ERROR_SUCCESS);
    writeFile(hivePath(), "second broken");
    ASSERT_EQ(setDword("Software\\K", "v", 1), ERROR_SUCCESS);
    EXPECT_EQ(readFile(hivePath().string() + ".corrupt"), "first broken");
    EXPECT_EQ(readFile(hivePath().string() + ".corrupt.1"), "second broken");
}

TEST_F(RegistryFileStoreTest, WritingTheSameValueAgainDoesNotRewriteTheFile) {
    ASSERT_EQ(setDword("Software\\S", "v", 1), ERROR_SUCCESS);
    struct stat before {};
    ASSERT_EQ(::stat(hivePath().c_str(), &before), 0);
    ASSERT_EQ(setDword("Software\\S", "v", 1), ERROR_SUCCESS);
    struct stat after {};
    ASSERT_EQ(::stat(hivePath().c_str(), &after), 0);
    // Equal inode numbers show the file was not replaced when the value did not change.
    EXPECT_EQ(before.st_ino, after.st_ino);
    ASSERT_EQ(setDword("Software\\S", "v", 2), ERROR_SUCCESS);
    ASSERT_EQ(::stat(hivePath().c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino); // replaced through a new file
}

// A hive file that is a FIFO, a link to /dev/zero, a folder or larger than the limit is refused at
// once (a child process guards against a hang or a bomb), kept aside by the next write, and the
// user is told, not only the debug output.
TEST_F(RegistryFileStoreTest, AHiveFileThatIsNoRegularFileIsRefusedKeptAsideAndTold) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"too large",
         [](const fs::path& p) {
             // A valid first line, then the file is extended past kMaxHiveFileBytes.
             writeFile(p, "Quillmere Registry Hive 1\n");
             fs::resize_file(p, platform::kMaxHiveFileBytes + 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        c.make(hivePath());
        // Any notices left from earlier cases are drained so the count below sees only this
        // case's.
        platform::RegistryStore::useFiles();
        (void)platform::RegistryStore::takeNotices();
        // The child gives status 0 only when the open reports ERROR_REGISTRY_CORRUPT; the alarm
        // ends it if reading blocks, and the address-space limit of 2 GiB ends it if reading tries
        // to allocate without bound.
        const int status = inChild([] {
            ::alarm(30); // a guard against waiting on the FIFO forever, not a measure of time
#if !defined(__SANITIZE_ADDRESS__)
            const rlimit memory{rlim_t(2) << 30, rlim_t(2) << 30};
            ::setrlimit(RLIMIT_AS, &memory);
#endif
            platform::DebugCapture quiet;
            HKEY key = nullptr;
            return RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\K", 0, KEY_READ, &key) ==
                           ERROR_REGISTRY_CORRUPT
                       ? 0
                       : 1;
        });
        EXPECT_EQ(status, 0);

        platform::DebugCapture quiet;
        // The write in the parent sets the bad file aside and starts a new regular hive.
        ASSERT_EQ(setDword("Software\\K", "new", 2), ERROR_SUCCESS);
        const fs::path aside = hivePath().string() + ".corrupt";
        // symlink_status looks at the entry itself, so a moved link or FIFO counts as present.
        EXPECT_TRUE(fs::exists(fs::symlink_status(aside)));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(hivePath())));
        const std::vector<std::string> notices = platform::RegistryStore::takeNotices();
        // Exactly two notices: the first names the hive file and the second the aside copy; taking
        // them again gives none.
        ASSERT_EQ(notices.size(), 2u);
        EXPECT_NE(notices[0].find(hivePath().string()), std::string::npos) << notices[0];
        EXPECT_NE(notices[1].find(aside.string()), std::string::npos) << notices[1];
        EXPECT_TRUE(platform::RegistryStore::takeNotices().empty());
        platform::RegistryStore::useFiles();
        EXPECT_EQ(getDword("Software\\K", "new"), 2u);
    }
    // Setting aside the link moved only the link, never the device it named.
    EXPECT_TRUE(fs::exists("/dev/zero"));
}

// Dotfiles keep the settings in a repository and link to them: a save replaces the file the link
// names (atomically, beside it), and the link stays a link.
TEST_F(RegistryFileStoreTest, ALinkedHiveFileIsWrittenThroughItsLink) {
    ASSERT_EQ(setDword("Software\\K", "v", 1), ERROR_SUCCESS);
    const fs::path dotfiles = m_root / "dotfiles" / "quillmere";
    fs::create_directories(dotfiles);
    const fs::path target = dotfiles / "user.reg";
    fs::rename(hivePath(), target);
    // A relative link, so the store must resolve it from the folder holding the link.
    fs::create_symlink(fs::relative(target, m_folder), hivePath()); // relative, as stow makes them
    platform::RegistryStore::useFiles();
    EXPECT_EQ(getDword("Software\\K", "v"), 1u);

    ASSERT_EQ(setDword("Software\\K", "w", 2), ERROR_SUCCESS);
    // After the write the hive entry is still a link and the new value sits in the file it names.
    EXPECT_TRUE(fs::is_symlink(hivePath()));
    EXPECT_NE(readFile(target).find("\"w\"=dword:00000002"), std::string::npos) << readFile(target);
    platform::RegistryStore::useFiles();
    EXPECT_EQ(getDword("Software\\K", "v"), 1u);
    EXPECT_EQ(getDword("Software\\K", "w"), 2u);
    // No temporary file is left beside the target or the link.
    for (const fs::path& folder : {dotfiles, m_folder})
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << entry.path();

    // A link whose file is not there yet makes it.
    fs::remove(target);
    // With the link dangling, the write creates a regular file at the link's target and keeps the
    // link.
    ASSERT_EQ(setDword("Software\\K", "x", 3), ERROR_SUCCESS);
    EXPECT_TRUE(fs::is_symlink(hivePath()));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
}

// 200,000 values in one key and 200,000 keys listed in reverse order: a scan of the key's values
// for every value set, or a move of every subkey for every key added, took minutes at start-up.
// A child process with a bound on processor time and memory guards against that coming back.
TEST_F(RegistryFileStoreTest, AHiveOfManyValuesAndKeysLoadsInLinearTime) {
    // 200,000 values in one key, then 200,000 keys written from k200000 down to k1.
    std::string text = "Quillmere Registry Hive 1\n[Software\\Many]\n";
    for (int i = 0; i < 200000; ++i)
        text += "\"value" + std::to_string(i) + "\"=dword:" + std::to_string(i % 10) + "\n";
    for (int i = 200000; i > 0; --i)
        text += "[Software\\Keys\\k" + std::to_string(i) + "]\n";
    text += "END\n";
    fs::create_directories(m_folder);
    writeFile(hivePath(), text);
    platform::RegistryStore::useFiles();
    const int status = inChild([] {
        // The processor-time limit of 60 seconds ends the child with a signal, so a slow load
        // fails as -1.
        const rlimit cpu{60, 60};
        ::setrlimit(RLIMIT_CPU, &cpu);
        // Lookups are case-insensitive, and 199999 % 10 gives 9.
        if (getDword("Software\\Many", "VALUE199999") != 9u || getDword("Software\\Many", "value0") != 0u)
            return 1;
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Keys", 0, KEY_READ, &key) != ERROR_SUCCESS)
            return 2;
        // Subkeys enumerate sorted by their upper-case names.
        char first[64] = {}, second[64] = {};
        DWORD size = sizeof first;
        const bool listed = RegEnumKeyExA(key, 0, first, &size, nullptr, nullptr, nullptr, nullptr) == 0 &&
                            (size = sizeof second,
                             RegEnumKeyExA(key, 1, second, &size, nullptr, nullptr, nullptr, nullptr) == 0);
        RegCloseKey(key);
        // Sorted by upper-cased names, "K1" is a prefix of "K10" and so comes first, and "K10"
        // before "K100" and "K2".
        if (!listed || std::string(first) != "k1" || std::string(second) != "k10")
            return 3;
        // Changing one value among the 200,000 must leave its neighbour value6 intact.
        return setDword("Software\\Many", "value5", 42) == ERROR_SUCCESS &&
                       getDword("Software\\Many", "value5") == 42u &&
                       getDword("Software\\Many", "value6") == 6u
                   ? 0
                   : 4;
    });
    EXPECT_EQ(status, 0);
}

} // namespace
