#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <platform/LargeBlocks.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

constexpr std::size_t kKeepBytes = std::size_t(256) << 20;
constexpr std::size_t kKeepBlocks = 8;

struct Block {
    std::size_t length = 0; // bytes mapped (a multiple of the huge page); 0 for a heap block
};

struct State {
    std::mutex mutex;
    std::unordered_map<const void*, Block> live;
    std::vector<std::pair<void*, std::size_t>> kept; // oldest first
    LargeBlocks::Counts counts;
    bool hugePages = true;
    bool keeping = true;
};

State& state() {
    static State* s = new State; // blocks may come back during the process's exit
    return *s;
}

std::size_t roundedLength(std::size_t size) {
    const std::size_t page = LargeBlocks::kHugePage;
    if (size > SIZE_MAX - 2 * page)
        return 0;
    return std::max<std::size_t>(1, (size + page - 1) / page) * page;
}

// `length` bytes starting on a huge-page boundary, advised for huge pages when `huge`; NULL when
// the system has no room. `advised` tells whether the kernel took the advice.
void* mapAligned(std::size_t length, bool huge, bool& advised) {
    const std::size_t padded = length + LargeBlocks::kHugePage;
    void* raw =
        ::mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto base = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (base + LargeBlocks::kHugePage - 1) & ~(LargeBlocks::kHugePage - 1);
    if (aligned > base)
        ::munmap(raw, aligned - base);
    const std::uintptr_t end = aligned + length;
    if (base + padded > end)
        ::munmap(reinterpret_cast<void*>(end), base + padded - end);
    // Only a hint: a kernel without huge pages refuses it and the block works with small pages.
    advised = huge && ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE) == 0;
    return reinterpret_cast<void*>(aligned);
}

// Unmaps the oldest kept blocks until at most `bytes` and `blocks` remain (lock held).
void shrinkKept(State& s, std::size_t bytes, std::size_t blocks) {
    std::size_t drop = 0;
    while (drop < s.kept.size() && (s.counts.keptBytes > bytes || s.kept.size() - drop > blocks)) {
        ::munmap(s.kept[drop].first, s.kept[drop].second);
        s.counts.keptBytes -= s.kept[drop].second;
        ++drop;
    }
    s.kept.erase(s.kept.begin(), s.kept.begin() + static_cast<std::ptrdiff_t>(drop));
    s.counts.kept = s.kept.size();
}

// A kept block of `length` bytes or somewhat more (lock held); NULL when none fits. A much larger
// block is left for a request of its own size.
void* takeKept(State& s, std::size_t length, std::size_t& taken) {
    std::size_t best = s.kept.size();
    for (std::size_t i = 0; i < s.kept.size(); ++i) {
        const std::size_t have = s.kept[i].second;
        if (have >= length && have - length <= std::max(length / 2, LargeBlocks::kHugePage) &&
            (best == s.kept.size() || have < s.kept[best].second))
            best = i;
    }
    if (best == s.kept.size())
        return nullptr;
    void* block = s.kept[best].first;
    taken = s.kept[best].second;
    s.counts.keptBytes -= taken;
    s.kept.erase(s.kept.begin() + static_cast<std::ptrdiff_t>(best));
    s.counts.kept = s.kept.size();
    return block;
}

} // namespace

std::size_t LargeBlocks::keepLimit() noexcept {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return std::min<std::size_t>(kKeepBytes, static_cast<std::size_t>(limit.rlim_cur / 8));
    return kKeepBytes;
}

void* LargeBlocks::allocate(std::size_t size) noexcept {
    const std::size_t length = roundedLength(size);
    if (length == 0)
        return nullptr;
    State& s = state();
    std::unique_lock lock(s.mutex);
    std::size_t taken = 0;
    if (void* block = takeKept(s, length, taken)) {
        ++s.counts.reused;
        ++s.counts.live;
        try {
            s.live.emplace(block, Block{taken});
        } catch (...) {
            ::munmap(block, taken);
            return nullptr;
        }
        return block;
    }
    const bool huge = s.hugePages;
    lock.unlock();
    bool advised = false;
    void* block = mapAligned(length, huge, advised);
    lock.lock();
    if (!block && !s.kept.empty()) {
        // Address space is short (a limit): what is kept goes back first.
        shrinkKept(s, 0, 0);
        lock.unlock();
        block = mapAligned(length, huge, advised);
        lock.lock();
    }
    Block record{length};
    if (block) {
        ++s.counts.mapped;
        s.counts.advised += advised ? 1 : 0;
    } else {
        block = std::malloc(size ? size : 1);
        if (!block)
            return nullptr;
        record.length = 0;
        ++s.counts.heap;
    }
    try {
        s.live.emplace(block, record);
    } catch (...) {
        if (record.length)
            ::munmap(block, record.length);
        else
            std::free(block);
        return nullptr;
    }
    ++s.counts.live;
    return block;
}

bool LargeBlocks::release(void* block) noexcept {
    if (!block)
        return false;
    State& s = state();
    std::lock_guard lock(s.mutex);
    const auto found = s.live.find(block);
    if (found == s.live.end())
        return false;
    const std::size_t length = found->second.length;
    s.live.erase(found);
    --s.counts.live;
    if (length == 0) {
        std::free(block);
        return true;
    }
    const std::size_t limit = keepLimit();
    if (!s.keeping || length > limit) {
        ::munmap(block, length);
        return true;
    }
    try {
        s.kept.emplace_back(block, length);
    } catch (...) {
        ::munmap(block, length);
        return true;
    }
    // The kernel may take the pages back under memory pressure; until it does, the next block
    // of this size finds them in place and pays no fault.
    ::madvise(block, length, MADV_FREE);
    s.counts.keptBytes += length;
    shrinkKept(s, limit, kKeepBlocks);
    s.counts.kept = s.kept.size();
    return true;
}

bool LargeBlocks::owns(const void* block) noexcept {
    if (!block)
        return false;
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.live.count(block) != 0;
}

void LargeBlocks::trim() noexcept {
    State& s = state();
    std::lock_guard lock(s.mutex);
    shrinkKept(s, 0, 0);
}

LargeBlocks::Counts LargeBlocks::counts() noexcept {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.counts;
}

void LargeBlocks::setHugePages(bool on) noexcept {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.hugePages = on;
}

void LargeBlocks::setKeeping(bool on) noexcept {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.keeping = on;
    if (!on)
        shrinkKept(s, 0, 0);
}

} // namespace platform
