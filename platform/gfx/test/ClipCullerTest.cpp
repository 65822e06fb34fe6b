// Leaving out the primitives outside the view volume: which are dropped, that the rest keep
// their order when a large batch is shared over the worker threads, and that the planes the
// device hands in decide exactly as the culler's own classification.

#include "ClipCuller.h"

#include "LimitedChild.h"
#include "WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

using platform::gfx::ClipCuller;
using platform::gfx::GpuVertex;
using platform::gfx::WorkerPool;

namespace {

GpuVertex at(float x, float y, float z, float w = 1.0f) {
    return GpuVertex{x, y, z, w, 0, 0, 0, 0, 0, 0};
}

// What the culler must give: the primitives not wholly outside one plane, one after another.
std::vector<std::uint32_t> straightforward(const std::vector<GpuVertex>& v,
                                           const std::vector<std::uint32_t>& idx, std::size_t corners) {
    std::vector<std::uint32_t> kept;
    for (std::size_t i = 0; i + corners <= idx.size(); i += corners) {
        unsigned common = 0x3F;
        for (std::size_t c = 0; c < corners; ++c)
            common &= ClipCuller::outside(v[idx[i + c]]);
        if (!common)
            kept.insert(kept.end(), idx.begin() + long(i), idx.begin() + long(i + corners));
    }
    return kept;
}

std::vector<std::uint8_t> planesOf(const std::vector<GpuVertex>& v) {
    std::vector<std::uint8_t> planes;
    for (const GpuVertex& p : v)
        planes.push_back(std::uint8_t(ClipCuller::outside(p)));
    return planes;
}

// Culls with the culler's own classification and with planes handed in; both must agree.
std::vector<std::uint32_t> cullBothWays(ClipCuller& culler, const std::vector<GpuVertex>& v,
                                        const std::vector<std::uint32_t>& idx, std::size_t corners) {
    // The destination has room to spare, marked, so that a write past the kept ones shows.
    constexpr std::uint32_t kUnwritten = 0xDEADBEEF;
    auto keptBy = [&](const std::uint8_t* planes) {
        const std::size_t n = culler.cull(v.data(), v.size(), planes, idx.data(), idx.size(), corners);
        std::vector<std::uint32_t> out(n + 64, kUnwritten);
        culler.write(out.data());
        EXPECT_EQ(std::count(out.begin() + long(n), out.end(), kUnwritten), 64);
        out.resize(n);
        return out;
    };
    const std::vector<std::uint32_t> result = keptBy(nullptr);
    const std::vector<std::uint8_t> planes = planesOf(v);
    EXPECT_EQ(keptBy(planes.data()), result);
    return result;
}

TEST(ClipCuller, DropsOnlyWhatLiesWhollyOutsideOnePlane) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<GpuVertex> vertices;
        std::size_t corners;
        std::vector<std::uint32_t> indices, kept;
    };
    const std::vector<Case> cases = {
        {"inside", {at(0, 0, 0.5f), at(0.5f, 0, 0.5f), at(0, 0.5f, 0.5f)}, 3, {0, 1, 2}, {0, 1, 2}},
        {"left of the volume", {at(-2, 0, 0.5f), at(-3, 1, 0.5f), at(-2, -1, 0.5f)}, 3, {0, 1, 2}, {}},
        {"reaching in over the right edge",
         {at(0.5f, 0, 0.5f), at(3, 0, 0.5f), at(3, 1, 0.5f)},
         3,
         {0, 1, 2},
         {0, 1, 2}},
        {"every corner outside another plane",
         {at(-5, -5, 0.5f), at(5, 0, 0.5f), at(-5, 5, 0.5f)},
         3,
         {0, 1, 2},
         {0, 1, 2}},
        {"before the near plane", {at(0, 0, -0.1f), at(0.5f, 0, -1), at(0, 0.5f, -0.2f)}, 3, {0, 1, 2}, {}},
        {"beyond the far plane (z > w)",
         {at(0, 0, 2, 1.5f), at(0.5f, 0, 3, 2), at(0, 0, 1.1f)},
         3,
         {0, 1, 2},
         {}},
        {"on the planes themselves", {at(1, 1, 1), at(-1, -1, 0), at(1, -1, 1)}, 3, {0, 1, 2}, {0, 1, 2}},
        {"a corner that is not a number",
         {at(-2, 0, 0.5f), at(-3, 0, 0.5f), at(nan, 0, 0.5f)},
         3,
         {0, 1, 2},
         {0, 1, 2}},
        {"lines above and crossing",
         {at(0, 2, 0.5f), at(1, 3, 0.5f), at(-2, 0, 0.5f), at(2, 0, 0.5f)},
         2,
         {0, 1, 2, 3},
         {2, 3}},
        {"shared corners, order kept",
         {at(0, 0, 0.5f), at(-2, 0, 0.5f), at(-3, 0, 0.5f), at(0.5f, 0, 0.5f)},
         2,
         {3, 0, 1, 2, 0, 1, 2, 3},
         {3, 0, 0, 1, 2, 3}},
        {"an unfinished primitive at the end is ignored",
         {at(0, 0, 0.5f), at(0.5f, 0, 0.5f), at(0, 0.5f, 0.5f)},
         3,
         {0, 1, 2, 0},
         {0, 1, 2}},
        {"points are all kept", {at(-2, 0, 0.5f), at(0, 0, 0.5f)}, 0, {1, 0, 0}, {1, 0, 0}},
    };
    ClipCuller culler;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cullBothWays(culler, c.vertices, c.indices, c.corners), c.kept);
    }
}

// Large batches are shared out in ranges: whatever the pattern of dropped primitives, across
// range boundaries and over whole ranges, the kept ones come out exactly as one pass gives
// them. A small batch after a large one shows nothing of it.
TEST(ClipCuller, LargeBatchesKeepTheOrderOfOnePass) {
    ASSERT_GT(WorkerPool::instance().size(), 0u);
    const std::size_t vertexCount = 6 * ClipCuller::kMinPart;
    std::vector<GpuVertex> v(vertexCount);
    for (std::size_t i = 0; i < vertexCount; ++i)
        v[i] = i % 2 ? at(5, 0, 0.5f) : at(0, 0, 0.5f); // odd ones right of the volume
    std::mt19937 random(7);
    struct Pattern {
        const char* what;
        std::size_t corners;
        std::size_t primitives;
        // Whether primitive p is to be outside (all its corners odd) or not.
        bool (*outside)(std::size_t p, std::size_t n, std::mt19937& r);
    };
    const std::vector<Pattern> patterns = {
        {"all kept", 3, 9 * ClipCuller::kMinPart,
         [](std::size_t, std::size_t, std::mt19937&) { return false; }},
        {"none kept", 3, 9 * ClipCuller::kMinPart,
         [](std::size_t, std::size_t, std::mt19937&) { return true; }},
        {"every other", 2, 9 * ClipCuller::kMinPart + 5,
         [](std::size_t p, std::size_t, std::mt19937&) { return p % 2 == 1; }},
        {"first half dropped", 3, 8 * ClipCuller::kMinPart + 1,
         [](std::size_t p, std::size_t n, std::mt19937&) { return p < n / 2; }},
        {"only the last kept", 2, 8 * ClipCuller::kMinPart,
         [](std::size_t p, std::size_t n, std::mt19937&) { return p + 1 < n; }},
        {"at random", 3, 10 * ClipCuller::kMinPart + 3,
         [](std::size_t, std::size_t, std::mt19937& r) { return r() % 3 == 0; }},
    };
    ClipCuller culler;
    for (const Pattern& pattern : patterns) {
        SCOPED_TRACE(pattern.what);
        std::vector<std::uint32_t> idx;
        for (std::size_t p = 0; p < pattern.primitives; ++p) {
            const bool out = pattern.outside(p, pattern.primitives, random);
            for (std::size_t c = 0; c < pattern.corners; ++c)
                idx.push_back(std::uint32_t((random() % (vertexCount / 2)) * 2 + (out ? 1 : 0)));
        }
        const std::vector<std::uint32_t> expected = straightforward(v, idx, pattern.corners);
        EXPECT_EQ(cullBothWays(culler, v, idx, pattern.corners), expected);
    }
    const std::vector<GpuVertex> small = {at(0, 0, 0.5f), at(4, 0, 0.5f), at(4, 1, 0.5f), at(0, 1, 0.5f)};
    EXPECT_EQ(cullBothWays(culler, small, {1, 2, 1, 0, 3, 0}, 2), (std::vector<std::uint32_t>{1, 0, 3, 0}));
}

} // namespace

namespace {

// Threads that cannot be started (tight memory or thread limits throw std::system_error) leave the
// pool with fewer helpers, down to none: every part still runs, on the calling thread if need be.
TEST(WorkerPool, ThreadsThatCannotStartLeaveFewerHelpers) {
    for (unsigned startable : {0u, 1u, 3u}) {
        SCOPED_TRACE(startable);
        unsigned tried = 0;
        WorkerPool pool(8, [&](std::function<void()> body) {
            if (tried++ >= startable)
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            return std::thread(std::move(body));
        });
        EXPECT_EQ(pool.size(), startable + 1);
        std::vector<std::atomic<int>> runs(257);
        pool.run(unsigned(runs.size()), [&](unsigned part) { ++runs[part]; });
        for (const auto& r : runs)
            EXPECT_EQ(r.load(), 1);
    }
}

// A pool that starts on its first run starts nothing for jobs of one part, then its helpers.
TEST(WorkerPool, APoolStartedOnItsFirstRunStartsNothingForSinglePartJobs) {
    unsigned tried = 0;
    WorkerPool pool(
        8,
        [&](std::function<void()> body) {
            ++tried;
            return std::thread(std::move(body));
        },
        true);
    EXPECT_EQ(pool.size(), 8u);
    int single = 0;
    pool.run(1, [&](unsigned) { ++single; });
    EXPECT_EQ(single, 1);
    EXPECT_EQ(tried, 0u);
    std::vector<std::atomic<int>> runs(40);
    pool.run(unsigned(runs.size()), [&](unsigned part) { ++runs[part]; });
    EXPECT_EQ(tried, 7u);
    EXPECT_EQ(pool.size(), 8u);
    for (const auto& r : runs)
        EXPECT_EQ(r.load(), 1);
}

#if !defined(__SANITIZE_ADDRESS__)
// The same with the real limit: an address space too small for another thread's stack. (Threads
// may still start on stacks glibc kept from threads before the fork; what counts is that the
// pool neither throws nor loses a part.)
TEST(WorkerPool, AnAddressSpaceTooSmallForThreadsStillRunsEveryPart) {
    EXPECT_TRUE(RunsInLimitedChild(std::size_t(4) << 20, 0, [] {
        std::vector<int> runs(64);
        WorkerPool pool(8);
        pool.run(unsigned(runs.size()), [&](unsigned part) { ++runs[part]; });
        return std::all_of(runs.begin(), runs.end(), [](int r) { return r == 1; });
    }));
}
#endif

} // namespace
