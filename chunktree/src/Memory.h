#pragma once

#include <cstddef>

namespace treeloom {

// Every allocation of the library goes through here, so that tests can make memory run
// out at a chosen point and check that each failure path reports and cleans up.

// Small blocks: items created one by one and data given to them.
void* allocate(std::size_t size);
void release(void* block);

// Large blocks (parsed trees, compiled buffers): mapped pages of their own that grow by
// remapping instead of copying, with transparent huge pages asked for where the size
// allows, so building and compiling big levels stays linear.
// `reserve` (optional) is the size the block is expected to grow to.
void* allocateLarge(std::size_t size, std::size_t reserve = 0);
// Grows or shrinks a large block, keeping its contents; NULL (block untouched) on failure.
void* reallocateLarge(void* block, std::size_t size);
void releaseLarge(void* block);

namespace testing {
// The next `count` allocations succeed, every later one fails (in the whole process);
// a negative count turns failures off.
void failAllocationsAfter(long count);
} // namespace testing

} // namespace treeloom
