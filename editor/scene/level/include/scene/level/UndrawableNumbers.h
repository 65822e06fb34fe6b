#pragma once

// The numbers of a scene that cannot be drawn: NaN or infinite orientations, radii, normals,
// texture coordinates and acoustics, and objects whose orientation or position puts their world
// coordinates past the level's range (the bound of scene/LevelRange.h). A level file may hold
// them; opening it tells the designer once, naming each item as the scene bar shows it, and
// keeps every number as the file holds it. Edits ask here too, so that none of them makes a
// number of an object one that cannot be drawn.

#include <cstddef>
#include <scene/LevelRange.h>
#include <string>
#include <vector>

class CZorObject2;
class CZorScene2;

namespace scene {

struct UndrawableItem {
    // As the scene bar shows the item, with its kind: Module "hall", Object "crate",
    // Shape 12 (a shape no object uses), Scene settings.
    std::string item;
    std::vector<FieldFault> faults;
};

// The object's own numbers and those of its shape, with `position` and `orientation` in place
// of its own (so an edit can ask before it changes them). Empty when all can be drawn.
std::vector<FieldFault> ObjectNumberFaults(const CZorObject2& object, const float position[3],
                                           const float orientation[4]);
std::vector<FieldFault> ObjectNumberFaults(const CZorObject2& object);
// True when the object's world coordinates, with this position and orientation, are finite and
// within the level's range (its shape's own numbers are not asked).
bool ObjectPlacementFits(const CZorObject2& object, const float position[3], const float orientation[4]);

// Every item of the scene with numbers that cannot be drawn: modules, then placed objects (chain
// order), then shapes no object uses, then the scene settings (environment scale, reverb mix).
std::vector<UndrawableItem> FindUndrawableNumbers(const CZorScene2& scene);

// The one message that tells them: at most `shown` items, then a count of the rest. Empty for
// no items.
std::string DescribeUndrawableNumbers(const std::vector<UndrawableItem>& items, std::size_t shown = 12);

} // namespace scene
