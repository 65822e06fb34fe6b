#pragma once

// Reference counting shared by the sound objects. When the last reference goes, the object
// drops everything it holds at once, but its small shell stays allocated until the process
// ends: a caller that releases once too often, or calls an object it has released, then gets
// an error back (DSERR_UNINITIALIZED) instead of touching freed memory.

#include <atomic>
#include <platform/DirectSound.h>

namespace platform::sound {

// Keeps released shells; frees them when the process exits.
void buryShell(void* shell, void (*destroy)(void*));

template <typename Interface> class ComObject : public Interface {
public:
    ULONG AddRef() override {
        if (m_dead)
            return 0;
        return ++m_refs;
    }
    ULONG Release() override {
        if (m_dead || m_refs == 0)
            return 0;
        const ULONG left = --m_refs;
        if (left == 0) {
            m_dead = true;
            dropState();
            buryShell(this, [](void* p) { delete static_cast<ComObject*>(p); });
        }
        return left;
    }

protected:
    ComObject() = default;
    ~ComObject() override = default;
    bool dead() const { return m_dead; }
    // Releases whatever the object holds; called once, when the last reference goes.
    virtual void dropState() = 0;

private:
    std::atomic<ULONG> m_refs{1};
    std::atomic<bool> m_dead{false};
};

} // namespace platform::sound
