#pragma once

#include <cstddef>
#include <memory>

// An uninitialised block of memory for the large arrays of an import (the file copy, the
// face records). Blocks of several megabytes are aligned to and backed by huge pages
// where the system allows it: filling them then costs a fraction of the page faults,
// which is most of the time an import of a large file takes.
class BulkBuffer {
public:
    BulkBuffer() = default;
    explicit BulkBuffer(std::size_t bytes);

    void* data() const { return m_data.get(); }
    template <typename T> T* as() const { return static_cast<T*>(m_data.get()); }
    explicit operator bool() const { return m_data != nullptr; }

private:
    struct Free {
        void operator()(void* p) const;
    };
    std::unique_ptr<void, Free> m_data;
};
