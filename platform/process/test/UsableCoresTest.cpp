// The cores work is sized from follow the process's affinity.

#include <gtest/gtest.h>
#include <platform/UsableCores.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

cpu_set_t currentSet() {
    cpu_set_t set;
    CPU_ZERO(&set);
    EXPECT_EQ(::sched_getaffinity(0, sizeof set, &set), 0);
    return set;
}

// usableCores() in a child process held to the first `count` cores of this one's set.
int usableCoresHeldTo(int count) {
    const pid_t child = ::fork();
    if (child == 0) {
        const cpu_set_t all = currentSet();
        cpu_set_t some;
        CPU_ZERO(&some);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &some);
                ++taken;
            }
        if (::sched_setaffinity(0, sizeof some, &some) != 0)
            ::_exit(255);
        ::_exit(static_cast<int>(platform::usableCores()));
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(UsableCores, FollowTheProcesssAffinity) {
    const cpu_set_t set = currentSet();
    const int available = CPU_COUNT(&set);
    EXPECT_EQ(platform::usableCores(), static_cast<unsigned>(available));
    EXPECT_EQ(usableCoresHeldTo(1), 1);
    if (available >= 2) {
        EXPECT_EQ(usableCoresHeldTo(2), 2);
    }
}

} // namespace
