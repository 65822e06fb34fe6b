/*
 * Finds numbers in a scene that cannot be drawn and turns them into a message. Per-object
 * placement checks, shape checks and two scene settings feed a list of UndrawableItem entries, one
 * for each faulty object, unplaced shape or the settings. DescribeUndrawableNumbers then formats
 * that list, with a cap on fields per line and on items shown. The scene-wide search reuses one
 * PlacementChecks for the whole pass.
 */
#include <algorithm>
#include <cmath>
#include <platform/GameText.h>
#include <scene/MessageLines.h>
#include <scene/ZorShape.h>
#include <scene/items/ZorSoundManager.h>
#include <scene/level/PlacementChecks.h>
#include <scene/level/UndrawableNumbers.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <unordered_set>

namespace scene {

namespace {

std::string ItemName(const char* kind, const char* name) {
    // A null or empty name shows as (no name), and any other name goes through gameTextForMessage
    // first, giving for example Module "(no name)".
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
    // The placement fits only when it produces no faults at all.
    return PlacementChecks().PlacementFaults(object, position, orientation).empty();
}

std::vector<FieldFault> ObjectOwnFaults(const CZorObject2& object, const float position[3],
                                        const float orientation[4]) {
    return PlacementChecks().OwnFaults(object, position, orientation);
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
    PlacementChecks checks; // the shape's box found once for both placements
    std::vector<FieldFault> after = checks.PlacementFaults(object, position, orientation);
    if (after.empty())
        return after;
    const std::vector<FieldFault> before =
        checks.PlacementFaults(object, object.m_vPosition, object.m_qOrientation);
    // Only faults absent from the current placement remain, matched on both field and kind, so an
    // edit is blamed for the faults it adds and not for those already there.
    std::erase_if(after, [&](const FieldFault& f) {
        return std::any_of(before.begin(), before.end(),
                           [&](const FieldFault& b) { return b.field == f.field && b.fault == f.fault; });
    });
    return after;
}

std::vector<UndrawableItem> FindUndrawableNumbers(const CZorScene2& scene) {
    // Each shape is looked at once, however many objects place it, and its faults are held
    // once: every object placing it shares them.
    PlacementChecks checks;
    std::unordered_set<const CZorShape*> placed;
    std::vector<UndrawableItem> items;
    // Modules are listed before objects, and the chain an object came from picks its label.
    for (const CZorObject2* chain : {scene.m_pModules, scene.m_pObjects})
        for (const CZorObject2* o = chain; o; o = o->m_pNext) {
            UndrawableItem item;
            item.faults = checks.OwnFaults(*o, o->m_vPosition, o->m_qOrientation);
            if (o->m_pShape) {
                placed.insert(o->m_pShape);
                // shapeId is filled in only when the shape has faults.
                if ((item.shapeFaults = checks.ShapeFaults(*o->m_pShape)))
                    item.shapeId = o->m_pShape->m_dwShapeId;
            }
            if (!item.faults.empty() || item.shapeFaults) {
                item.item = ItemName(chain == scene.m_pModules ? "Module" : "Object", o->GetName());
                items.push_back(std::move(item));
            }
        }
    // Shapes that no object places are still checked, and they are listed by id after all objects.
    for (const CZorShape* s = scene.m_pShapes; s; s = s->m_pNext)
        if (!placed.count(s))
            if (const auto faults = checks.ShapeFaults(*s))
                items.push_back({"Shape " + std::to_string(s->m_dwShapeId), *faults});

    // The settings item comes last and appears only when one of its numbers fails; the reverb mix
    // is checked only when a sound manager is present.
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
    // This set is keyed by the address of the shared fault list, so the second object placing the
    // same faulty shape refers back to it instead of repeating its fields.
    std::unordered_set<const std::vector<FieldFault>*> shapesNamed;
    std::size_t told = 0;
    for (; told < items.size() && told < shown; ++told) {
        const UndrawableItem& item = items[told];
        std::string line = item.item + ": ";
        std::size_t fields = 0, more = 0;
        auto add = [&](const std::string& field) {
            // Past the cap, fields are only counted, for the trailing "and N more".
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
                // If kFieldsShownPerLine were 5 and an object had 2 faults of its own and a shape
                // with 10, the loop would show 3 of the shape's faults, stop at f = 3 and add 7 to
                // more.
                more += item.shapeFaults->size() - f;
            } else {
                add(shape + " as named above");
            }
        }
        if (more)
            line += " and " + std::to_string(more) + " more";
        // A refused line leaves told unchanged, so that item counts among those not shown.
        if (!message.Add(line))
            break;
    }
    // Text receives how many items were left out, whether by the shown limit or by a refused line.
    return message.Text(items.size() - told);
}

} // namespace scene
