/*
 * Appends polygon records to a selected-polygon set, one group per object name. The constructor
 * indexes the set's existing groups by name and takes their counts as their arrays' capacities.
 * Add finds or appends the group through GroupOf, secures room in that group's record array and
 * only then builds the record, so the counts change only once the record exists. MakeRoom grows
 * arrays by half and zeroes the new slots.
 */
#include "PolySetBuilder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <scene/level/PolySet.h>
#include <scene/level/ZorObject2.h>

namespace {

// Makes room for `needed` elements, growing by half again; the new room is zeroed. False (the
// array unchanged) when memory ran out.
template <typename T>
bool MakeRoom(T*& array, std::uint32_t& capacity, std::uint32_t used, std::size_t needed) {
    if (needed <= capacity)
        return true;
    // Capacity 8 needing 9 grows to max(9, 12, 4) = 12; an empty array starts at 4.
    const std::size_t grown = std::max<std::size_t>({needed, std::size_t(capacity) + capacity / 2, 4});
    // Capacities are 32-bit, so growth stops at UINT32_MAX and fails if that is still short.
    const std::size_t bounded = std::min<std::size_t>(grown, UINT32_MAX);
    if (bounded < needed)
        return false;
    auto* moved = static_cast<T*>(std::realloc(array, bounded * sizeof(T)));
    if (!moved)
        return false;
    std::memset(static_cast<void*>(&moved[used]), 0, (bounded - used) * sizeof(T));
    array = moved;
    capacity = std::uint32_t(bounded);
    return true;
}

} // namespace

PolySetBuilder::PolySetBuilder(POLYSET* set) : m_set(set), m_groupCapacity(set ? set->dwGroupCount : 0) {
    if (!set)
        return;
    m_recordCapacity.reserve(set->dwGroupCount);
    for (std::uint32_t g = 0; g < set->dwGroupCount; ++g) {
        const POLYGROUP& group = set->pGroups[g];
        // try_emplace keeps the first group of a repeated name; a null name is keyed as the empty
        // string.
        m_groupOfName.try_emplace(group.pszObjectName ? group.pszObjectName : "", g);
        m_recordCapacity.push_back(group.dwPolygonCount);
    }
}

std::int64_t PolySetBuilder::GroupOf(const char* objectName) {
    std::string name = objectName;
    if (const auto found = m_groupOfName.find(name); found != m_groupOfName.end())
        return found->second;
    const std::uint32_t count = m_set->dwGroupCount;
    // Pushed before any failure point and popped on failure, so there is exactly one capacity
    // entry per group.
    m_recordCapacity.push_back(0);
    char* copy = CopyPolySetText(objectName);
    if (!copy || !MakeRoom(m_set->pGroups, m_groupCapacity, count, std::size_t(count) + 1)) {
        std::free(copy);
        m_recordCapacity.pop_back();
        return -1;
    }
    m_set->pGroups[count] = POLYGROUP{0, nullptr, copy};
    m_set->dwGroupCount = count + 1;
    m_groupOfName.emplace(std::move(name), count);
    return count;
}

bool PolySetBuilder::Add(CZorObject2* object, CZorPolygon2* polygon, CZorTextureList* textures) {
    if (!m_set || !object || !polygon)
        return false;
    // An unnamed object lands in the group named by the empty string.
    const std::int64_t g = GroupOf(object->GetName() ? object->GetName() : "");
    if (g < 0)
        return false;
    // Room first, so that a record once made always finds its place. Adding the record's image
    // moves only the image array, never the groups.
    POLYGROUP& group = m_set->pGroups[g];
    const std::uint32_t used = group.dwPolygonCount;
    if (!MakeRoom(group.pPolygons, m_recordCapacity[std::size_t(g)], used, std::size_t(used) + 1))
        return false;
    POLYREC record{};
    if (!MakePolySetRecord(m_set, object, polygon, textures, record))
        return false;
    // If the record fails, any grown array stays allocated, but the count and the set's contents
    // are unchanged.
    group.pPolygons[used] = record;
    group.dwPolygonCount = used + 1;
    return true;
}
