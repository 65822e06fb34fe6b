/*
 * Tests a single-instance guard whose lock file lies in XDG_RUNTIME_DIR. The fixture points that
 * variable at a fresh folder named after the test process and restores it afterwards. A forked
 * child builds its own InstanceLock to tell whether another instance is seen. The first instance
 * holds the guard while it exists, and a second that goes on takes a share through Hold, so the
 * guard outlives the first's Release.
 */
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <shell/InstanceLock.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct InstanceLockTest : ::testing::Test {
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("qm-lock-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            saved = old;
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    }
    void TearDown() override {
        if (saved.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
        std::filesystem::remove_all(dir);
    }
    // Whether another process sees a running instance.
    static bool seenFromAnotherProcess() {
        // The child answers through its exit status, 1 meaning it saw a running instance; _exit
        // ends it without running the exit handlers of the forked test process.
        const pid_t child = fork();
        if (child == 0) {
            shell::InstanceLock other;
            _exit(other.OtherInstanceRunning() ? 1 : 0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 1;
    }
    std::filesystem::path dir;
    std::string saved;
};

TEST_F(InstanceLockTest, TheFirstInstanceHoldsTheGuardUntilItGoes) {
    EXPECT_FALSE(seenFromAnotherProcess());
    {
        shell::InstanceLock first;
        EXPECT_FALSE(first.OtherInstanceRunning());
        EXPECT_TRUE(first.Held());
        EXPECT_EQ(first.Path(), (dir / "Quillmere2000.lock").string());
        EXPECT_TRUE(seenFromAnotherProcess());
    }
    EXPECT_FALSE(seenFromAnotherProcess());
}

TEST_F(InstanceLockTest, ASecondInstanceThatGoesOnSharesTheGuard) {
    shell::InstanceLock first;
    ASSERT_FALSE(first.OtherInstanceRunning());
    shell::InstanceLock second; // a second open file behaves as a second process would
    EXPECT_TRUE(second.OtherInstanceRunning());
    EXPECT_TRUE(second.Hold());
    first.Release();
    // The guard still exists while the second instance runs.
    EXPECT_TRUE(seenFromAnotherProcess());
    second.Release();
    EXPECT_FALSE(seenFromAnotherProcess());
}

} // namespace
