#pragma once

// Adds many polygons to a selected-polygon set at a cost that follows their number: a group is
// found by its object's name through a table instead of a walk over the groups, and the group and
// record arrays grow by half again instead of by one (the set's counts say what is used; the
// arrays are freed whole). The set it gives is the one AddPolygonToPolySet gives, polygon after
// polygon, record for record.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct POLYSET;
class CZorObject2;
class CZorPolygon2;
class CZorTextureList;

class PolySetBuilder {
public:
    // Continues `set` (which it does not own): the groups it already holds are found by name too.
    explicit PolySetBuilder(POLYSET* set);

    // AddPolygonToPolySet on the builder's set: false (the set as it was) when the polygon
    // cannot be added.
    bool Add(CZorObject2* object, CZorPolygon2* polygon, CZorTextureList* textures);

private:
    // The index of the group of that name, a new one at the end when there is none; -1 when
    // memory ran out.
    std::int64_t GroupOf(const char* objectName);

    POLYSET* m_set;
    std::unordered_map<std::string, std::uint32_t> m_groupOfName; // the first group of each name
    std::uint32_t m_groupCapacity;
    std::vector<std::uint32_t> m_recordCapacity; // per group
};
