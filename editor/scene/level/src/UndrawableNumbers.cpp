#include <algorithm>
#include <cmath>
#include <platform/D3DX.h>
#include <scene/ZorShape.h>
#include <scene/items/ZorSoundManager.h>
#include <scene/level/UndrawableNumbers.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <unordered_map>

namespace scene {

namespace {

// The box over a shape's vertices as they are (the header's box may not hold them all).
struct VertexBox {
    double low[3] = {0, 0, 0};
    double high[3] = {0, 0, 0};
    bool empty = true;
};

VertexBox BoxOf(const CZorShape& shape) {
    VertexBox box;
    for (std::size_t v = 0; v + 2 < shape.m_Vertices.size(); v += 3)
        for (int i = 0; i < 3; ++i) {
            const double c = shape.m_Vertices[v + i];
            if (box.empty || c < box.low[i])
                box.low[i] = c;
            if (box.empty || c > box.high[i])
                box.high[i] = c;
            if (i == 2)
                box.empty = false;
        }
    return box;
}

// The world coordinates the vertex buffer would hold: the matrix is made as drawing makes it;
// each coordinate is affine in the vertex, so its extremes over the shape lie at the corners of
// the vertex box.
bool PlacementFits(const CZorShape* shape, const VertexBox& box, const float position[3],
                   const float orientation[4]) {
    if (!shape || box.empty)
        return true;
    const D3DXVECTOR3 centre(shape->m_vCentre[0], shape->m_vCentre[1], shape->m_vCentre[2]);
    const D3DXQUATERNION rotation(orientation[0], orientation[1], orientation[2], orientation[3]);
    const D3DXVECTOR3 translation(position[0], position[1], position[2]);
    D3DXMATRIX m;
    D3DXMatrixTransformation(&m, nullptr, nullptr, nullptr, &centre, &rotation, &translation);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(m.m[r][c]))
                return false;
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

std::vector<FieldFault> ObjectFaults(const CZorObject2& object, const float position[3],
                                     const float orientation[4], const VertexBox& box,
                                     const std::vector<FieldFault>* shapeFaults) {
    std::vector<FieldFault> faults;
    const NumberFault turned = FiniteFault(orientation, 4);
    const NumberFault placed = PositionFault(position, 3);
    if (turned != NumberFault::None)
        faults.push_back({"orientation", turned});
    if (placed != NumberFault::None)
        faults.push_back({"position", placed});
    if (turned == NumberFault::None && placed == NumberFault::None &&
        !PlacementFits(object.m_pShape, box, position, orientation)) {
        // A quaternion far from unit length scales the shape: that is what overflows then.
        const double length =
            double(orientation[0]) * orientation[0] + double(orientation[1]) * orientation[1] +
            double(orientation[2]) * orientation[2] + double(orientation[3]) * orientation[3];
        faults.push_back({length > 4.0 ? "orientation (world coordinates)" : "position (world coordinates)",
                          NumberFault::TooLarge});
    }
    if (const NumberFault acoustics = FiniteFault(object.m_fAcousticB); acoustics != NumberFault::None)
        faults.push_back({"acoustics", acoustics});
    if (object.m_pShape && shapeFaults)
        for (const FieldFault& f : *shapeFaults)
            faults.push_back(
                {"shape " + std::to_string(object.m_pShape->m_dwShapeId) + " " + f.field, f.fault});
    return faults;
}

std::string ItemName(const char* kind, const char* name) {
    return std::string(kind) + " \"" + (name && *name ? name : "(no name)") + "\"";
}

} // namespace

bool ObjectPlacementFits(const CZorObject2& object, const float position[3], const float orientation[4]) {
    if (FiniteFault(orientation, 4) != NumberFault::None || PositionFault(position, 3) != NumberFault::None)
        return false;
    return !object.m_pShape || PlacementFits(object.m_pShape, BoxOf(*object.m_pShape), position, orientation);
}

std::vector<FieldFault> ObjectNumberFaults(const CZorObject2& object, const float position[3],
                                           const float orientation[4]) {
    const VertexBox box = object.m_pShape ? BoxOf(*object.m_pShape) : VertexBox{};
    const std::vector<FieldFault> shapeFaults =
        object.m_pShape ? ShapeNumberFaults(*object.m_pShape) : std::vector<FieldFault>{};
    return ObjectFaults(object, position, orientation, box, &shapeFaults);
}

std::vector<FieldFault> ObjectNumberFaults(const CZorObject2& object) {
    return ObjectNumberFaults(object, object.m_vPosition, object.m_qOrientation);
}

std::vector<UndrawableItem> FindUndrawableNumbers(const CZorScene2& scene) {
    // Each shape is looked at once, however many objects place it.
    struct ShapeFacts {
        VertexBox box;
        std::vector<FieldFault> faults;
        bool used = false;
    };
    std::unordered_map<const CZorShape*, ShapeFacts> shapes;
    for (const CZorShape* s = scene.m_pShapes; s; s = s->m_pNext)
        shapes.try_emplace(s, ShapeFacts{BoxOf(*s), ShapeNumberFaults(*s)});
    auto factsOf = [&](const CZorShape* s) -> ShapeFacts& {
        auto [at, added] = shapes.try_emplace(s);
        if (added) // a shape outside the chain (never so after a load)
            at->second = ShapeFacts{BoxOf(*s), ShapeNumberFaults(*s)};
        return at->second;
    };

    std::vector<UndrawableItem> items;
    for (const CZorObject2* chain : {scene.m_pModules, scene.m_pObjects})
        for (const CZorObject2* o = chain; o; o = o->m_pNext) {
            static const VertexBox none;
            ShapeFacts* facts = o->m_pShape ? &factsOf(o->m_pShape) : nullptr;
            if (facts)
                facts->used = true;
            std::vector<FieldFault> faults =
                ObjectFaults(*o, o->m_vPosition, o->m_qOrientation, facts ? facts->box : none,
                             facts ? &facts->faults : nullptr);
            if (!faults.empty())
                items.push_back({ItemName(chain == scene.m_pModules ? "Module" : "Object", o->GetName()),
                                 std::move(faults)});
        }
    for (const CZorShape* s = scene.m_pShapes; s; s = s->m_pNext) {
        const ShapeFacts& facts = shapes[s];
        if (!facts.used && !facts.faults.empty())
            items.push_back({"Shape " + std::to_string(s->m_dwShapeId), facts.faults});
    }

    UndrawableItem settings{"Scene settings", {}};
    if (const NumberFault scale = FiniteFault(scene.m_dEnvScale); scale != NumberFault::None)
        settings.faults.push_back({"environment scale", scale});
    if (scene.m_pSoundManager)
        if (const NumberFault mix = FiniteFault(scene.m_pSoundManager->m_fReverbMix);
            mix != NumberFault::None)
            settings.faults.push_back({"reverb mix", mix});
    if (!settings.faults.empty())
        items.push_back(std::move(settings));
    return items;
}

std::string DescribeUndrawableNumbers(const std::vector<UndrawableItem>& items, std::size_t shown) {
    if (items.empty())
        return {};
    std::string text = items.size() == 1 ? "1 item of this level holds"
                                         : std::to_string(items.size()) + " items of this level hold";
    text += " numbers that cannot be drawn (NaN, infinite or too large); they are kept as the file holds "
            "them until you give them finite values:";
    for (std::size_t i = 0; i < items.size() && i < shown; ++i) {
        text += "\r\n" + items[i].item + ": ";
        for (std::size_t f = 0; f < items[i].faults.size(); ++f)
            text +=
                (f ? ", " : "") + items[i].faults[f].field + " " + NumberFaultText(items[i].faults[f].fault);
    }
    if (items.size() > shown)
        text += "\r\n... and " + std::to_string(items.size() - shown) + " more";
    return text;
}

} // namespace scene
