#pragma once

// The numbers of a scene that cannot be drawn: NaN or infinite orientations, radii, normals,
// texture coordinates and acoustics, and objects whose orientation or position puts their world
// coordinates past the level's range (the bound of scene/LevelRange.h). A level file may hold
// them; opening it tells the designer once, naming each item as the scene bar shows it, and
// keeps every number as the file holds it.
//
// This is the one rule of what fits. An open names what it finds; a merge and an import leave
// out an object it finds anything in; an edit that moves or turns an object (a move in the view,
// a position or orientation typed in its Properties) is refused when it would give the object's
// placement a fault it did not have (ObjectEditFaults). What checks many objects at once (an
// open, a merge) goes through PlacementChecks, which looks at each shape once.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <scene/LevelRange.h>
#include <scene/MessageLines.h>
#include <string>
#include <utility>
#include <vector>

class CZorObject2;
class CZorScene2;

namespace scene {

struct UndrawableItem {
    UndrawableItem() = default;
    UndrawableItem(std::string item, std::vector<FieldFault> faults)
        : item(std::move(item)), faults(std::move(faults)) {}

    // As the scene bar shows the item, with its kind: Module "hall", Object "crate",
    // Shape 12 (a shape no object uses), Scene settings. A name is shown fit for a message:
    // decoded, control characters escaped, a long one cut.
    std::string item;
    // The item's own fields.
    std::vector<FieldFault> faults;
    // The shape the object places, when that holds numbers that cannot be drawn: its fields
    // ("radius", "sub-shape 3 radius") are held once for every object that places it.
    std::uint32_t shapeId = 0;
    std::shared_ptr<const std::vector<FieldFault>> shapeFaults;
};

// Whether the object's placement with this position and orientation can be drawn: the
// orientation and the position themselves, and the world coordinates they give its shape's
// vertices. Vertices that are themselves no numbers a level can hold are left to the shape's own
// faults, so that a shape with a spoiled vertex does not make every placement of it a fault.
bool ObjectPlacementFits(const CZorObject2& object, const float position[3], const float orientation[4]);
// The object's own numbers: its placement and its acoustics.
std::vector<FieldFault> ObjectOwnFaults(const CZorObject2& object, const float position[3],
                                        const float orientation[4]);
// The object's own numbers where it stands and those of its shape, named "shape N radius" and so
// on. Empty when all can be drawn: what an import asks of each object it brings in.
std::vector<FieldFault> ObjectNumberFaults(const CZorObject2& object);
// What an edit giving the object this position and orientation would add to the faults of its
// placement; empty when the edit may be made. An object that can be drawn must stay so; one
// that cannot may still be moved and turned as long as nothing more goes wrong with it.
std::vector<FieldFault> ObjectEditFaults(const CZorObject2& object, const float position[3],
                                         const float orientation[4]);

// Every item of the scene with numbers that cannot be drawn: modules, then placed objects (chain
// order), then shapes no object uses, then the scene settings (environment scale, reverb mix).
std::vector<UndrawableItem> FindUndrawableNumbers(const CZorScene2& scene);

// The one message that tells them: at most `shown` items, then a count of the rest. A line names
// a few fields and counts the rest, and a shape placed by several objects has its fields named
// on the first line only. Empty for no items; never more than a few kilobytes.
std::string DescribeUndrawableNumbers(const std::vector<UndrawableItem>& items, std::size_t shown = 12);

// The bounds of that message: fields named per line, and bytes in all.
constexpr std::size_t kFieldsShownPerLine = 4;
constexpr std::size_t kLongestUndrawableMessage = kLongestListMessage;

} // namespace scene
