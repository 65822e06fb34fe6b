#pragma once

// Builds RIF chunk bytes in code for tests, fuzz seeds and benchmarks.

#include <Treeloom.h>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace riftest {

using Bytes = std::vector<std::uint8_t>;

// Eight identifier bytes: the text, zero-padded (or cut) to eight.
std::string id(std::string_view text);
// A chunk with an explicit header: any eight identifier bytes, any length field.
Bytes rawChunk(std::string_view identifier8, std::uint32_t length, const Bytes& payload);
// A well-formed leaf or folder.
Bytes leaf(std::string_view name, const Bytes& payload = {});
Bytes folder(std::string_view name, std::initializer_list<Bytes> children);
Bytes folder(std::string_view name, const std::vector<Bytes>& children);
Bytes bytesOf(std::string_view text);

// Folders nested `depth` levels deep around one leaf, written without recursion.
Bytes deepTree(std::size_t depth);

// A level-like tree of about `targetBytes`: nested objects, shapes and modules whose
// leaves are mostly small records with now and then a large block (16 to 4096 bytes).
Bytes levelLikeTree(std::size_t targetBytes, std::uint32_t seed = 1);

} // namespace riftest
