#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <malloc.h>
#include <platform/MemoryChecker.h>
#include <platform/ProcessMemory.h>
#include <pthread.h>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <vector>

using platform::ProcessMemory;

namespace {

// The arenas malloc has made so far, as its own report lists them.
int ArenaCount() {
    char* text = nullptr;
    std::size_t length = 0;
    FILE* out = ::open_memstream(&text, &length);
    if (!out)
        return -1;
    ::malloc_info(0, out);
    std::fclose(out);
    const std::string report(text, length);
    std::free(text);
    int heaps = 0;
    for (std::size_t at = report.find("<heap nr="); at != std::string::npos;
         at = report.find("<heap nr=", at + 1))
        ++heaps;
    return heaps;
}

TEST(ProcessMemoryTest, ManyAllocatingThreadsShareABoundedNumberOfArenas) {
    if (platform::kUnderMemoryChecker)
        GTEST_SKIP() << "the memory checker has its own allocator";
    if (ProcessMemory::arenaLimit() == 0)
        GTEST_SKIP() << "MALLOC_ARENA_MAX governs here";
    EXPECT_TRUE(ProcessMemory::apply());
    // Sixteen threads alive at once, each allocating: without the bound each gets an arena.
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t)
        threads.emplace_back([&] {
            ++ready;
            while (!go.load())
                std::this_thread::yield();
            std::vector<void*> blocks;
            for (int i = 0; i < 200; ++i)
                blocks.push_back(std::malloc(std::size_t(64 + i * 16)));
            for (void* p : blocks)
                std::free(p);
        });
    while (ready.load() < 16)
        std::this_thread::yield();
    go = true;
    for (std::thread& t : threads)
        t.join();
    const int arenas = ArenaCount();
    EXPECT_GE(arenas, 1);
    EXPECT_LE(arenas, ProcessMemory::kArenas);
}

TEST(ProcessMemoryTest, ThreadsStartedWithoutAStackSizeGetTheBoundedStack) {
    if (platform::kUnderMemoryChecker)
        GTEST_SKIP() << "the memory checker's builds keep the usual stacks";
    std::size_t stack = 0;
    std::thread([&] {
        pthread_attr_t attr;
        if (::pthread_getattr_np(::pthread_self(), &attr) == 0) {
            ::pthread_attr_getstacksize(&attr, &stack);
            ::pthread_attr_destroy(&attr);
        }
    }).join();
    EXPECT_GT(stack, 0u);
    EXPECT_LE(stack, ProcessMemory::kThreadStackBytes);
    // A thread that asks for more still gets it.
    pthread_attr_t big;
    ::pthread_attr_init(&big);
    ::pthread_attr_setstacksize(&big, std::size_t(16) << 20);
    pthread_t thread;
    std::size_t asked = 0;
    auto body = [](void* out) -> void* {
        pthread_attr_t attr;
        if (::pthread_getattr_np(::pthread_self(), &attr) == 0) {
            ::pthread_attr_getstacksize(&attr, static_cast<std::size_t*>(out));
            ::pthread_attr_destroy(&attr);
        }
        return nullptr;
    };
    ASSERT_EQ(::pthread_create(&thread, &big, body, &asked), 0);
    ::pthread_join(thread, nullptr);
    ::pthread_attr_destroy(&big);
    EXPECT_GE(asked, std::size_t(16) << 20);
}

} // namespace

// The peak follows a block touched and given back, and a reset brings it down to what is held,
// so that the next stretch of work is measured alone.
TEST(ProcessMemoryTest, PeakResidentFollowsABlockAndComesDownWhenReset) {
    const long before = ProcessMemory::residentKilobytes();
    ASSERT_GT(before, 0);
    ASSERT_GE(ProcessMemory::peakResidentKilobytes(), before);
    // Mapped and unmapped here, whatever the allocator keeps of what is freed.
    constexpr std::size_t kBytes = std::size_t(96) << 20;
    void* block = ::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    std::memset(block, 1, kBytes);
    ::munmap(block, kBytes);
    const long peak = ProcessMemory::peakResidentKilobytes();
    EXPECT_GE(peak, before + 64 * 1024);
    if (!ProcessMemory::resetPeakResident())
        GTEST_SKIP() << "this system keeps the peak";
    EXPECT_LT(ProcessMemory::peakResidentKilobytes(), peak - 32 * 1024);
}
