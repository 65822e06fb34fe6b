#pragma once

// Shared pieces of the placed-item tests: the real Treeloom bound into the module slots, a
// device of the graphics layer's recording backend, small payload builders, and trees. The
// device and the tree owner are the scene tests' own.

#include "SceneTestSupport.h"

#include <Treeloom.h>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace itemtest {

using Bytes = std::vector<std::uint8_t>;

// Loads libTreeloom.so from the executable's folder and fills the Treeloom slots.
bool BindTreeloom();

using scenetest::DeviceRig;
using scenetest::Tree;
using scenetest::TreeDeleter;

// The payload of an item, empty when it has none.
Bytes Payload(RIFITEM* item);
// The names of a folder's children in order.
std::vector<std::string> ChildNames(RIFITEM* folder);
// A folder holding the given leaves (name, payload) in order.
RIFITEM* Folder(const char* name, const std::vector<std::pair<std::string, Bytes>>& children);

// Little-endian payload building.
struct Writer {
    Bytes bytes;
    Writer& u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    Writer& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    Writer& u16(std::uint16_t v) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
        return *this;
    }
    Writer& u8(std::uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    Writer& f32(float v) {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        return u32(u);
    }
    Writer& text(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
        return *this;
    }
    Writer& zeros(std::size_t n) {
        bytes.insert(bytes.end(), n, 0);
        return *this;
    }
    Writer& align4() {
        while (bytes.size() % 4)
            bytes.push_back(0);
        return *this;
    }
};

std::uint32_t U32At(const Bytes& bytes, std::size_t offset);

// A strategy record: number, type and `dataSize` bytes counting up from 1.
Bytes StrategyRecord(std::uint32_t number, std::uint32_t type, std::size_t dataSize);

// A seed of the C library's generator whose next value is `value`.
std::uint32_t CrtSeedFor(std::uint32_t value);

} // namespace itemtest
