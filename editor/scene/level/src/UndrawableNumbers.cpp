#include <algorithm>
#include <cmath>
#include <platform/D3DX.h>
#include <platform/GameText.h>
#include <scene/MessageLines.h>
#include <scene/ZorShape.h>
#include <scene/items/ZorSoundManager.h>
#include <scene/level/UndrawableNumbers.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <unordered_map>
#include <unordered_set>

namespace scene {

namespace {

// The box over the vertices of a shape that a level can hold (finite, within the position
// range) as they are: the header's box may not hold them all, and a vertex that is no such
// number is the shape's own fault, not one of each placement of it.
struct VertexBox {
    double low[3] = {0, 0, 0};
    double high[3] = {0, 0, 0};
    bool empty = true;
};

VertexBox BoxOf(const CZorShape& shape) {
    VertexBox box;
    for (std::size_t v = 0; v + 2 < shape.m_Vertices.size(); v += 3) {
        const float* p = &shape.m_Vertices[v];
        if (!FitsLevelPositions(p, 3))
            continue;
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
bool PlacementFits(const CZorShape* shape, const VertexBox& box, const float position[3],
                   const float orientation[4]) {
    if (!shape || box.empty || !AllFinite(shape->m_vCentre, 3))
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

std::vector<FieldFault> PlacementFaults(const CZorShape* shape, const VertexBox& box, const float position[3],
                                        const float orientation[4]) {
    std::vector<FieldFault> faults;
    const NumberFault turned = FiniteFault(orientation, 4);
    const NumberFault placed = PositionFault(position, 3);
    if (turned != NumberFault::None)
        faults.push_back({"orientation", turned});
    if (placed != NumberFault::None)
        faults.push_back({"position", placed});
    if (turned == NumberFault::None && placed == NumberFault::None &&
        !PlacementFits(shape, box, position, orientation)) {
        // A quaternion far from unit length scales the shape: that is what overflows then.
        const double length =
            double(orientation[0]) * orientation[0] + double(orientation[1]) * orientation[1] +
            double(orientation[2]) * orientation[2] + double(orientation[3]) * orientation[3];
        faults.push_back({length > 4.0 ? "orientation (world coordinates)" : "position (world coordinates)",
                          NumberFault::TooLarge});
    }
    return faults;
}

// The object's own fields: its placement and its acoustics.
std::vector<FieldFault> OwnFaults(const CZorObject2& object, const float position[3],
                                  const float orientation[4], const VertexBox& box) {
    std::vector<FieldFault> faults = PlacementFaults(object.m_pShape, box, position, orientation);
    if (const NumberFault acoustics = FiniteFault(object.m_fAcousticB); acoustics != NumberFault::None)
        faults.push_back({"acoustics", acoustics});
    return faults;
}

std::string ItemName(const char* kind, const char* name) {
    return std::string(kind) + " \"" + (name && *name ? platform::gameTextForMessage(name) : "(no name)") +
           "\"";
}

// A field's name for one line of the message: a field deep in nested sub-shapes is cut in the
// middle, keeping where it starts and what it is.
std::string FieldText(const std::string& prefix, const FieldFault& fault) {
    constexpr std::size_t kLongest = 80;
    std::string field = prefix + fault.field;
    if (field.size() > kLongest)
        field = field.substr(0, kLongest / 2 - 2) + " ... " + field.substr(field.size() - (kLongest / 2 - 3));
    return field + " " + NumberFaultText(fault.fault);
}

} // namespace

bool ObjectPlacementFits(const CZorObject2& object, const float position[3], const float orientation[4]) {
    const VertexBox box = object.m_pShape ? BoxOf(*object.m_pShape) : VertexBox{};
    return PlacementFaults(object.m_pShape, box, position, orientation).empty();
}

std::vector<FieldFault> ObjectOwnFaults(const CZorObject2& object, const float position[3],
                                        const float orientation[4]) {
    return OwnFaults(object, position, orientation, object.m_pShape ? BoxOf(*object.m_pShape) : VertexBox{});
}

std::vector<FieldFault> ObjectNumberFaults(const CZorObject2& object) {
    std::vector<FieldFault> faults = ObjectOwnFaults(object, object.m_vPosition, object.m_qOrientation);
    if (object.m_pShape)
        for (const FieldFault& f : ShapeNumberFaults(*object.m_pShape))
            faults.push_back(
                {"shape " + std::to_string(object.m_pShape->m_dwShapeId) + " " + f.field, f.fault});
    return faults;
}

std::vector<FieldFault> ObjectEditFaults(const CZorObject2& object, const float position[3],
                                         const float orientation[4]) {
    const VertexBox box = object.m_pShape ? BoxOf(*object.m_pShape) : VertexBox{};
    std::vector<FieldFault> after = PlacementFaults(object.m_pShape, box, position, orientation);
    if (after.empty())
        return after;
    const std::vector<FieldFault> before =
        PlacementFaults(object.m_pShape, box, object.m_vPosition, object.m_qOrientation);
    std::erase_if(after, [&](const FieldFault& f) {
        return std::any_of(before.begin(), before.end(),
                           [&](const FieldFault& b) { return b.field == f.field && b.fault == f.fault; });
    });
    return after;
}

std::vector<UndrawableItem> FindUndrawableNumbers(const CZorScene2& scene) {
    // Each shape is looked at once, however many objects place it, and its faults are held
    // once: every object placing it shares them.
    struct ShapeFacts {
        VertexBox box;
        std::shared_ptr<const std::vector<FieldFault>> faults;
        bool used = false;
    };
    auto factsFor = [](const CZorShape& s) {
        std::vector<FieldFault> faults = ShapeNumberFaults(s);
        return ShapeFacts{BoxOf(s), faults.empty()
                                        ? nullptr
                                        : std::make_shared<const std::vector<FieldFault>>(std::move(faults))};
    };
    std::unordered_map<const CZorShape*, ShapeFacts> shapes;
    for (const CZorShape* s = scene.m_pShapes; s; s = s->m_pNext)
        shapes.try_emplace(s, factsFor(*s));
    auto factsOf = [&](const CZorShape* s) -> ShapeFacts& {
        auto [at, added] = shapes.try_emplace(s);
        if (added) // a shape outside the chain (never so after a load)
            at->second = factsFor(*s);
        return at->second;
    };

    std::vector<UndrawableItem> items;
    for (const CZorObject2* chain : {scene.m_pModules, scene.m_pObjects})
        for (const CZorObject2* o = chain; o; o = o->m_pNext) {
            static const VertexBox none;
            ShapeFacts* facts = o->m_pShape ? &factsOf(o->m_pShape) : nullptr;
            if (facts)
                facts->used = true;
            UndrawableItem item;
            item.faults = OwnFaults(*o, o->m_vPosition, o->m_qOrientation, facts ? facts->box : none);
            if (facts && facts->faults) {
                item.shapeId = o->m_pShape->m_dwShapeId;
                item.shapeFaults = facts->faults;
            }
            if (!item.faults.empty() || item.shapeFaults) {
                item.item = ItemName(chain == scene.m_pModules ? "Module" : "Object", o->GetName());
                items.push_back(std::move(item));
            }
        }
    for (const CZorShape* s = scene.m_pShapes; s; s = s->m_pNext) {
        const ShapeFacts& facts = shapes[s];
        if (!facts.used && facts.faults)
            items.push_back({"Shape " + std::to_string(s->m_dwShapeId), *facts.faults});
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
    MessageLines message(std::move(text), kLongestUndrawableMessage);
    std::unordered_set<const std::vector<FieldFault>*> shapesNamed;
    std::size_t told = 0;
    for (; told < items.size() && told < shown; ++told) {
        const UndrawableItem& item = items[told];
        std::string line = item.item + ": ";
        std::size_t fields = 0, more = 0;
        auto add = [&](const std::string& field) {
            if (fields == kFieldsShownPerLine) {
                ++more;
                return;
            }
            line += (fields++ ? ", " : "") + field;
        };
        for (const FieldFault& f : item.faults)
            add(FieldText("", f));
        if (item.shapeFaults) {
            const std::string shape = "shape " + std::to_string(item.shapeId);
            if (shapesNamed.insert(item.shapeFaults.get()).second) {
                // Counted, not walked, past the fields shown: a shape may hold thousands.
                std::size_t f = 0;
                for (; f < item.shapeFaults->size() && fields < kFieldsShownPerLine; ++f)
                    add(FieldText(shape + " ", (*item.shapeFaults)[f]));
                more += item.shapeFaults->size() - f;
            } else {
                add(shape + " as named above");
            }
        }
        if (more)
            line += " and " + std::to_string(more) + " more";
        if (!message.Add(line))
            break;
    }
    return message.Text(items.size() - told);
}

} // namespace scene
