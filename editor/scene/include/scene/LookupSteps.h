#pragma once

// The work of the name and identifier lookups that loading a level relies on, counted per
// thread: one step for every lookup and one for every entry of the hash bucket it searched. Tests
// load two sizes of input and check that the steps grow in proportion to the input; a search of
// a whole list per name, or a hash that sends every key to one bucket, grows with its square.

#include <cstdint>

namespace scene {

inline thread_local std::uint64_t t_lookupSteps = 0;

inline std::uint64_t LookupSteps() {
    return t_lookupSteps;
}

// Counts a lookup of `key` in the hash map (before it is made).
template <class Map, class Key> void CountLookup(const Map& map, const Key& key) {
    t_lookupSteps += 1 + (map.bucket_count() ? map.bucket_size(map.bucket(key)) : 0);
}

} // namespace scene
