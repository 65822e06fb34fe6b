#include <algorithm>
#include <cstdint>
#include <mutex>
#include <platform/MediumBlocks.h>
#include <platform/MemoryChecker.h>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

struct MediumChunk {
    std::uint8_t* base = nullptr;
    std::size_t used = 0; // bytes cut from the front so far
    std::size_t live = 0; // blocks of it handed out
};

struct MediumBlock {
    MediumChunk* chunk = nullptr;
    std::size_t size = 0; // rounded
    bool waiting = false; // back, and on the list of its size
};

struct MediumPool {
    std::mutex mutex;
    std::unordered_map<const void*, MediumBlock> blocks;         // every block cut from a chunk held
    std::unordered_map<std::size_t, std::vector<void*>> waiting; // by rounded size
    MediumChunk* current = nullptr;                              // new blocks are cut from it
    MediumBlocks::Counts counts;
};

MediumPool& mediumPool() {
    static MediumPool* s = new MediumPool; // blocks may come back during the process's exit
    return *s;
}

bool inChunk(const void* p, const MediumChunk* chunk) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    return b >= chunk->base && b < chunk->base + MediumBlocks::kChunk;
}

// Forgets every block of `chunk`, which has none handed out (lock held).
void emptyChunk(MediumPool& s, MediumChunk* chunk) {
    for (auto it = s.blocks.begin(); it != s.blocks.end();)
        it = it->second.chunk == chunk ? s.blocks.erase(it) : std::next(it);
    for (auto& [size, list] : s.waiting) {
        const auto gone =
            std::remove_if(list.begin(), list.end(), [&](void* p) { return inChunk(p, chunk); });
        s.counts.waiting -= static_cast<std::size_t>(list.end() - gone);
        list.erase(gone, list.end());
    }
    chunk->used = 0;
}

void dropChunk(MediumPool& s, MediumChunk* chunk) {
    emptyChunk(s, chunk);
    LargeBlocks::release(chunk->base);
    delete chunk;
    --s.counts.chunks;
}

} // namespace

void* MediumBlocks::allocate(std::size_t size) noexcept {
    // Under the memory checker every buffer stays a heap block of its own, checked at its bounds.
    if (kUnderMemoryChecker || size < kMinimum || size >= kMaximum)
        return nullptr;
    const std::size_t rounded = (size + kGranule - 1) / kGranule * kGranule;
    MediumPool& s = mediumPool();
    std::lock_guard lock(s.mutex);
    try {
        if (auto found = s.waiting.find(rounded); found != s.waiting.end() && !found->second.empty()) {
            void* p = found->second.back();
            found->second.pop_back();
            MediumBlock& block = s.blocks.at(p);
            block.waiting = false;
            ++block.chunk->live;
            --s.counts.waiting;
            ++s.counts.reused;
            ++s.counts.live;
            return p;
        }
        if (!s.current || s.current->used + rounded > kChunk) {
            auto* base = static_cast<std::uint8_t*>(LargeBlocks::allocate(kChunk));
            if (!base)
                return nullptr;
            MediumChunk* previous = s.current;
            s.current = new (std::nothrow) MediumChunk{base, 0, 0};
            if (!s.current) {
                LargeBlocks::release(base);
                s.current = previous;
                return nullptr;
            }
            ++s.counts.chunks;
            // The chunk left behind goes once its last block comes back (now, if none is out).
            if (previous && previous->live == 0)
                dropChunk(s, previous);
        }
        void* p = s.current->base + s.current->used;
        s.blocks.emplace(p, MediumBlock{s.current, rounded, false});
        s.current->used += rounded;
        ++s.current->live;
        ++s.counts.live;
        return p;
    } catch (...) {
        return nullptr;
    }
}

bool MediumBlocks::release(void* p) noexcept {
    if (!p)
        return false;
    MediumPool& s = mediumPool();
    std::lock_guard lock(s.mutex);
    const auto found = s.blocks.find(p);
    if (found == s.blocks.end() || found->second.waiting)
        return false;
    MediumBlock& block = found->second;
    MediumChunk* chunk = block.chunk;
    --chunk->live;
    --s.counts.live;
    if (chunk->live == 0) {
        // Nothing of the chunk is out: the current one starts over, any other goes back.
        if (chunk == s.current)
            emptyChunk(s, chunk);
        else
            dropChunk(s, chunk);
        return true;
    }
    try {
        s.waiting[block.size].push_back(p);
        block.waiting = true;
        ++s.counts.waiting;
    } catch (...) {
        // Without room on the list the block is only not reused; it still counts as back.
        s.blocks.erase(found);
    }
    return true;
}

bool MediumBlocks::owns(const void* p) noexcept {
    if (!p)
        return false;
    MediumPool& s = mediumPool();
    std::lock_guard lock(s.mutex);
    const auto found = s.blocks.find(p);
    return found != s.blocks.end() && !found->second.waiting;
}

MediumBlocks::Counts MediumBlocks::counts() noexcept {
    MediumPool& s = mediumPool();
    std::lock_guard lock(s.mutex);
    return s.counts;
}

} // namespace platform
