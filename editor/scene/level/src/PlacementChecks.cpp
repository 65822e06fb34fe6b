/*
 * Checks a placed object's numbers before drawing uses them: orientation and position must be
 * finite, position must lie in the level's range, and the shape, turned about its centre and
 * moved, must keep every world coordinate in that range. Facts about a shape, its vertex box and
 * its own number faults, are worked out once per shape address in m_shapes and reused by later
 * calls. PlacementFaults and OwnFaults return faults as a field name with the kind of fault, and
 * an empty list means the object passes.
 */
#include <cmath>
#include <platform/D3DX.h>
#include <scene/ZorShape.h>
#include <scene/level/PlacementChecks.h>
#include <scene/level/ZorObject2.h>

namespace scene {

// Vertices are read as consecutive triples of m_Vertices, and a trailing partial triple is
// ignored. The box stays empty when no vertex counts, as for a shape with no vertices.
PlacementChecks::VertexBox PlacementChecks::BoxOf(const CZorShape& shape) {
    VertexBox box;
    for (std::size_t v = 0; v + 2 < shape.m_Vertices.size(); v += 3) {
        const float* p = &shape.m_Vertices[v];
        if (!FitsLevelPositions(p, 3))
            continue;
        // The first vertex counted sets both corners on all three axes, because empty is still
        // true for it.
        for (int i = 0; i < 3; ++i) {
            if (box.empty || p[i] < box.low[i])
                box.low[i] = p[i];
            if (box.empty || p[i] > box.high[i])
                box.high[i] = p[i];
        }
        box.empty = false;
    }
    return box;
}

// The world coordinates the vertex buffer would hold: the matrix is made as drawing makes it;
// each coordinate is affine in the vertex, so its extremes over the shape lie at the corners of
// the vertex box. A centre that is no number is the shape's fault: the shape is then left out.
bool PlacementChecks::PlacementFits(const CZorShape* shape, const VertexBox& box, const float position[3],
                                    const float orientation[4]) {
    // A null shape, a box with no counted vertex or a non-finite centre leaves nothing to test, so
    // the placement passes.
    if (!shape || box.empty || !AllFinite(shape->m_vCentre, 3))
        return true;
    const D3DXVECTOR3 centre(shape->m_vCentre[0], shape->m_vCentre[1], shape->m_vCentre[2]);
    const D3DXQUATERNION rotation(orientation[0], orientation[1], orientation[2], orientation[3]);
    const D3DXVECTOR3 translation(position[0], position[1], position[2]);
    D3DXMATRIX m;
    D3DXMatrixTransformation(&m, nullptr, nullptr, nullptr, &centre, &rotation, &translation);
    // An entry that overflowed to infinity or became NaN fails the placement at once.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(m.m[r][c]))
                return false;
    // Each bit of corner picks low or high on one axis; corner 5, with bits 1 and 4 set, is high
    // x, low y, high z. The row-vector product is summed in double, so the sum cannot overflow
    // before it is tested.
    for (int corner = 0; corner < 8; ++corner) {
        const double p[3] = {corner & 1 ? box.high[0] : box.low[0], corner & 2 ? box.high[1] : box.low[1],
                             corner & 4 ? box.high[2] : box.low[2]};
        for (int c = 0; c < 3; ++c) {
            const double world = p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + m.m[3][c];
            if (!FitsLevelPosition(world))
                return false;
        }
    }
    return true;
}

// The box is computed on the first request for a shape and kept in its facts, and the reference
// returned points into that entry.
const PlacementChecks::VertexBox& PlacementChecks::BoxFor(const CZorShape* shape) {
    static const VertexBox none;
    if (!shape)
        return none;
    ShapeFacts& facts = m_shapes[shape];
    if (!facts.box)
        facts.box = BoxOf(*shape);
    return *facts.box;
}

std::vector<FieldFault> PlacementChecks::PlacementFaults(const CZorObject2& object, const float position[3],
                                                         const float orientation[4]) {
    std::vector<FieldFault> faults;
    // Orientation is only tested for being finite, while position is also tested against the
    // level's range.
    const NumberFault turned = FiniteFault(orientation, 4);
    const NumberFault placed = PositionFault(position, 3);
    if (turned != NumberFault::None)
        faults.push_back({"orientation", turned});
    if (placed != NumberFault::None)
        faults.push_back({"position", placed});
    // The world-coordinate test runs only when both fields passed, so one call reports either
    // field faults or the single overflow fault.
    if (turned == NumberFault::None && placed == NumberFault::None &&
        !PlacementFits(object.m_pShape, BoxFor(object.m_pShape), position, orientation)) {
        // A quaternion far from unit length scales the shape: that is what overflows then.
        const double length =
            double(orientation[0]) * orientation[0] + double(orientation[1]) * orientation[1] +
            double(orientation[2]) * orientation[2] + double(orientation[3]) * orientation[3];
        // The sum is the squared length: above 4.0, which is a length above 2, the overflow is put
        // on the orientation, otherwise on the position.
        faults.push_back({length > 4.0 ? "orientation (world coordinates)" : "position (world coordinates)",
                          NumberFault::TooLarge});
    }
    return faults;
}

std::vector<FieldFault> PlacementChecks::OwnFaults(const CZorObject2& object, const float position[3],
                                                   const float orientation[4]) {
    std::vector<FieldFault> faults = PlacementFaults(object, position, orientation);
    // Acoustics counts as one of the object's own fields, on top of its placement.
    if (const NumberFault acoustics = FiniteFault(object.m_fAcousticB); acoustics != NumberFault::None)
        faults.push_back({"acoustics", acoustics});
    return faults;
}

// Faults are computed once per shape address. An empty result is kept as a null pointer, so a
// shape without faults gives null, and later calls return the same shared list.
std::shared_ptr<const std::vector<FieldFault>> PlacementChecks::ShapeFaults(const CZorShape& shape) {
    ShapeFacts& facts = m_shapes[&shape];
    if (!facts.faults) {
        std::vector<FieldFault> faults = ShapeNumberFaults(shape);
        facts.faults =
            faults.empty() ? nullptr : std::make_shared<const std::vector<FieldFault>>(std::move(faults));
    }
    return *facts.faults;
}

} // namespace scene
