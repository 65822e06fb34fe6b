#pragma once

#include <Treeloom.h>
#include <cstddef>
#include <cstdint>

namespace treeloom {

// Turns a chunk buffer into a tree of items, never reading a byte outside
// [buffer, buffer + length) and never recursing, so any nesting depth parses.
//
// The buffer is walked twice: the first walk checks every length and counts the
// chunks, reporting a corrupt file before anything is allocated; the second builds the
// whole tree in one block that also holds a copy of the chunk bytes the leaves point
// into. A level of a million chunks then costs one allocation instead of a million.
class RifParser {
public:
    RifParser(const std::uint8_t* buffer, std::size_t length) : m_buffer(buffer), m_length(length) {}

    // The root item, or NULL after writing the reasons to the debugger output.
    RIFITEM* parse();

private:
    template <typename Builder> bool walk(Builder& builder);
    RIFITEM* build(std::size_t items, std::size_t extent);

    const std::uint8_t* m_buffer;
    std::size_t m_length;
};

} // namespace treeloom
