// The launcher: what it hands the program beside it, and how the program puts the environment back.

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <shell/LaunchEnvironment.h>
#include <string>

namespace {

namespace fs = std::filesystem;

// A copy of the launcher as `probe` with a stand-in `probe.bin` that prints its arguments and the
// variables the launcher sets.
struct LauncherTest : ::testing::Test {
    QTemporaryDir dir;
    QString probe;

    // The launcher is copied as probe, so the program it starts is probe.bin in the same temporary
    // folder.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        probe = dir.filePath("probe");
        fs::copy_file(QM_LAUNCHER, probe.toStdString());
        writeStandIn(dir.filePath("probe.bin"));
    }
    // The script prints $0 and each argument on its own line, then the three variables;
    // ${VAR-(unset)} substitutes only when a variable is unset, so an empty value prints as
    // nothing after the equals sign. owner_all makes the script executable.
    static void writeStandIn(const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n"
                   "printf '%s\\n' \"$0\" \"$@\" \"tunables=${GLIBC_TUNABLES-(unset)}\" "
                   "\"before=${QUILLMERE_TUNABLES_BEFORE-(unset)}\" "
                   "\"unset=${QUILLMERE_TUNABLES_UNSET-(unset)}\"\n");
        file.close();
        fs::permissions(path.toStdString(), fs::perms::owner_all);
    }
    // Runs the probe with GLIBC_TUNABLES as given (nullopt: not set); its lines, its exit code.
    std::pair<QStringList, int> run(const std::optional<QString>& tunables, const QStringList& args,
                                    const QString& program = {}) {
        // The three variables are removed from the inherited environment so only the case's own
        // GLIBC_TUNABLES reaches the launcher.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("GLIBC_TUNABLES");
        env.remove(shell::kTunablesBeforeVariable);
        env.remove(shell::kTunablesUnsetVariable);
        if (tunables)
            env.insert("GLIBC_TUNABLES", *tunables);
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program.isEmpty() ? probe : program, args);
        EXPECT_TRUE(process.waitForFinished(10000));
        const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
        lastError = QString::fromLocal8Bit(process.readAllStandardError());
        // SkipEmptyParts drops the empty piece after the last newline; no printed line is empty,
        // since each variable line has a prefix.
        return {out.split('\n', Qt::SkipEmptyParts), process.exitCode()};
    }
    QString lastError;
};

TEST_F(LauncherTest, StartsTheProgramBesideItWithItsArgumentsAndTheHugePageSetting) {
    // Unset gives hugetlb=1 with an empty before and unset=1 to mark that nothing was there; an
    // empty value is noted as an empty before; an existing value gets :glibc.malloc.hugetlb=1
    // appended and is kept in before.
    struct Case {
        std::optional<QString> tunables;
        QString expected, before, unset;
    } cases[] = {
        {std::nullopt, "glibc.malloc.hugetlb=1", "", "1"},
        {QString(""), "glibc.malloc.hugetlb=1", "", "(unset)"},
        {QString("glibc.malloc.arena_max=2"), "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1",
         "glibc.malloc.arena_max=2", "(unset)"},
        // The user's own huge-page choice stands, and nothing is noted to put back.
        {QString("glibc.malloc.hugetlb=0"), "glibc.malloc.hugetlb=0", "(unset)", "(unset)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tunables.value_or("(unset)").toStdString());
        const auto [lines, code] = run(c.tunables, {"--demo-game", "a level.rif"});
        EXPECT_EQ(code, 0) << lastError.toStdString();
        const QStringList expected{probe + ".bin",           "--demo-game",        "a level.rif",
                                   "tunables=" + c.expected, "before=" + c.before, "unset=" + c.unset};
        EXPECT_EQ(lines, expected);
    }
}

// The first printed line is the started program's $0: probe.bin beside the copied launcher, not
// beside the link in the other folder.
TEST_F(LauncherTest, ItFollowsALinkToItsOwnFolder) {
    QTemporaryDir elsewhere;
    const QString link = elsewhere.filePath("quillmere");
    fs::create_symlink(probe.toStdString(), link.toStdString());
    const auto [lines, code] = run(std::nullopt, {"x"}, link);
    EXPECT_EQ(code, 0) << lastError.toStdString();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), probe + ".bin");
}

// With probe.bin gone the launcher writes a message naming it to standard error, prints nothing to
// standard output and exits with 127.
TEST_F(LauncherTest, AMissingProgramIsToldAndEndsWith127) {
    fs::remove(dir.filePath("probe.bin").toStdString());
    const auto [lines, code] = run(std::nullopt, {});
    EXPECT_EQ(code, 127);
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_TRUE(lastError.contains("cannot start " + probe + ".bin")) << lastError.toStdString();
}

// Each row is what the launcher leaves behind: unset=1 removes the variable, an empty before
// restores an empty value, a=2 restores a=2, and with neither note the value stays. Both notes are
// gone after every call.
TEST(LaunchEnvironment, TheProgramPutsTheVariableBackAsItWas) {
    struct Case {
        const char* tunables;
        const char* before;
        const char* unset;
        const char* expected; // nullptr: not set afterwards
    } cases[] = {
        {"glibc.malloc.hugetlb=1", "", "1", nullptr},
        {"glibc.malloc.hugetlb=1", "", nullptr, ""},
        {"a=2:glibc.malloc.hugetlb=1", "a=2", nullptr, "a=2"},
        // Not started by the launcher: nothing changes.
        {"glibc.malloc.hugetlb=1", nullptr, nullptr, "glibc.malloc.hugetlb=1"},
    };
    // The value is copied at once, since the pointer getenv returns need not stay valid after the
    // setenv calls below; it is put back at the end.
    const char* saved = std::getenv("GLIBC_TUNABLES");
    const std::optional<std::string> keep = saved ? std::optional<std::string>(saved) : std::nullopt;
    for (const Case& c : cases) {
        ::setenv("GLIBC_TUNABLES", c.tunables, 1);
        c.before ? ::setenv(shell::kTunablesBeforeVariable, c.before, 1)
                 : ::unsetenv(shell::kTunablesBeforeVariable);
        c.unset ? ::setenv(shell::kTunablesUnsetVariable, c.unset, 1)
                : ::unsetenv(shell::kTunablesUnsetVariable);
        shell::restoreLaunchEnvironment();
        const char* now = std::getenv("GLIBC_TUNABLES");
        if (c.expected)
            EXPECT_STREQ(now, c.expected);
        else
            EXPECT_EQ(now, nullptr) << now;
        EXPECT_EQ(std::getenv(shell::kTunablesBeforeVariable), nullptr);
        EXPECT_EQ(std::getenv(shell::kTunablesUnsetVariable), nullptr);
    }
    keep ? ::setenv("GLIBC_TUNABLES", keep->c_str(), 1) : ::unsetenv("GLIBC_TUNABLES");
}

} // namespace
