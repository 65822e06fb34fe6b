#pragma once

// Fixed-size slots carved from large blocks, for the level's many small records (objects,
// polygons). Records made one after another lie next to one another, so the walks over a
// level's chains (picking, drawing, the rubber band) run through memory in order instead of
// touching a new page at every step. Freed slots are reused; the blocks are kept for the
// life of the process. Under a memory checker every slot is an allocation of its own, so
// that the checker still sees each record's life.

#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

class SlabPool {
public:
    explicit SlabPool(std::size_t slotSize);
    SlabPool(const SlabPool&) = delete;
    SlabPool& operator=(const SlabPool&) = delete;

    // A slot of at least SlotSize() bytes, aligned for any type; throws std::bad_alloc.
    void* Allocate();
    // Gives back a slot Allocate() handed out (NULL is ignored).
    void Release(void* slot) noexcept;
    std::size_t SlotSize() const { return m_slotSize; }
    // Whether slots come from shared blocks (false under a memory checker).
    static bool Pooled();

    // The process's pool for records of type T, and the allocation functions a class's own
    // operator new and delete hand on to: a record of another size (a larger derived class)
    // would not fit a slot and goes to the global heap.
    template <typename T> static SlabPool& For() {
        static SlabPool* pool = new SlabPool(sizeof(T)); // kept to the end of the process
        return *pool;
    }
    template <typename T> static void* AllocateFor(std::size_t size) {
        return size == sizeof(T) ? For<T>().Allocate() : ::operator new(size);
    }
    template <typename T> static void ReleaseFor(void* record, std::size_t size) noexcept {
        if (size == sizeof(T))
            For<T>().Release(record);
        else
            ::operator delete(record);
    }

private:
    struct FreeSlot {
        FreeSlot* next;
    };
    void AddBlock();

    std::mutex m_mutex;
    std::size_t m_slotSize;
    FreeSlot* m_free = nullptr;
    std::byte* m_next = nullptr; // the unused rest of the newest block
    std::byte* m_end = nullptr;
    std::vector<void*> m_blocks;
};
