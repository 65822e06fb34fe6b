#pragma once

// The checks of what fits, for many objects at once: what a check of a placement needs of the
// shape placed (the box over its vertices, its own faults) is worked out the first time an
// object placing that shape is checked and shared by every later one, so that 20,000 objects
// placing one large shape cost its vertices once, not once each. One lives for one pass over a
// level (an open's report, a merge); a shape changed in the meantime is not looked at again.

#include <cstdint>
#include <memory>
#include <optional>
#include <scene/LevelRange.h>
#include <unordered_map>
#include <vector>

class CZorObject2;
class CZorShape;

namespace scene {

class PlacementChecks {
public:
    // The faults of the object's placement with this position and orientation: the orientation
    // and the position themselves, and the world coordinates they give its shape's vertices.
    // Vertices that are themselves no numbers a level can hold are left to the shape's own
    // faults, so that a shape with a spoiled vertex does not make every placement of it a fault.
    std::vector<FieldFault> PlacementFaults(const CZorObject2& object, const float position[3],
                                            const float orientation[4]);
    // The object's own numbers: its placement and its acoustics.
    std::vector<FieldFault> OwnFaults(const CZorObject2& object, const float position[3],
                                      const float orientation[4]);
    // The shape's own numbers that cannot be drawn (ShapeNumberFaults), held once for every
    // object that places it; null when all can be drawn.
    std::shared_ptr<const std::vector<FieldFault>> ShapeFaults(const CZorShape& shape);

private:
    // The box over the vertices of a shape that a level can hold (finite, within the position
    // range) as they are: the header's box may not hold them all.
    struct VertexBox {
        double low[3] = {0, 0, 0};
        double high[3] = {0, 0, 0};
        bool empty = true;
    };
    struct ShapeFacts {
        std::optional<VertexBox> box;
        std::optional<std::shared_ptr<const std::vector<FieldFault>>> faults;
    };

    static VertexBox BoxOf(const CZorShape& shape);
    static bool PlacementFits(const CZorShape* shape, const VertexBox& box, const float position[3],
                              const float orientation[4]);
    const VertexBox& BoxFor(const CZorShape* shape);

    std::unordered_map<const CZorShape*, ShapeFacts> m_shapes;
};

} // namespace scene
