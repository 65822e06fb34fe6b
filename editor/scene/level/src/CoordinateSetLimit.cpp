/*
 * Finds shapes, and sub-shapes at any depth, that hold more texture coordinate sets than
 * CUvSetChain::kMaxSets, and words the messages about them. ShapesPastCoordinateSets walks the
 * scene's shape chain through EachPart and records the top-level shape, the sub-shape path and the
 * count for each shape past the limit. ListPast turns those records into lines, labelled by
 * ShapeLabel and worded by CoordinateSetsPastText. The load warning and the save refusal differ
 * only in their heading, and both return an empty string when no shape is past the limit.
 */
#include <platform/GameText.h>
#include <scene/MessageLines.h>
#include <scene/UvSetChain.h>
#include <scene/ZorShape.h>
#include <scene/level/CoordinateSetLimit.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>

namespace scene {

namespace {

// Counted only where the count could pass the limit.
std::uint32_t SetsPastLimit(const CZorShape& shape) {
    // A shape with no more polygons than kMaxSets returns 0 without its sets being counted.
    if (shape.CountPolygons() <= CUvSetChain::kMaxSets)
        return 0;
    const std::uint32_t sets = shape.CountCoordinateSets();
    // Returns 0 when the shape fits, so callers can test the result as a bool, and otherwise the
    // set count itself.
    return sets > CUvSetChain::kMaxSets ? sets : 0;
}

// The shape and its sub-shapes (a read bounds their depth), `part` naming where each lies.
template <class Visit> void EachPart(const CZorShape& shape, const std::string& part, Visit& visit) {
    // Visits depth-first, parent before children, and skips null sub-shapes. The top shape's part
    // is empty; its second sub-shape's first sub-shape is named "sub-shape 2, sub-shape 1".
    visit(shape, part);
    for (std::size_t i = 0; i < shape.m_SubShapes.size(); ++i)
        if (shape.m_SubShapes[i])
            EachPart(*shape.m_SubShapes[i],
                     (part.empty() ? "" : part + ", ") + "sub-shape " + std::to_string(i + 1), visit);
}

} // namespace

bool CoordinateSetsFit(const CZorShape& shape) {
    bool fits = true;
    // Once a part fails, fits stays false, though the remaining parts are still visited.
    auto visit = [&](const CZorShape& part, const std::string&) { fits = fits && !SetsPastLimit(part); };
    EachPart(shape, "", visit);
    return fits;
}

std::vector<ShapePastSets> ShapesPastCoordinateSets(const CZorScene2& scene) {
    std::vector<ShapePastSets> past;
    for (const CZorShape* shape = scene.m_pShapes; shape; shape = shape->m_pNext) {
        auto visit = [&](const CZorShape& part, const std::string& name) {
            // The record keeps the chain's top-level shape, with the sub-shape named in part, so
            // the label always names a shape from the chain.
            if (const std::uint32_t sets = SetsPastLimit(part))
                past.push_back({shape, name, sets});
        };
        EachPart(*shape, "", visit);
    }
    return past;
}

std::string ShapeLabel(const CZorScene2& scene, const CZorShape& shape) {
    // The first object using the shape, with modules searched before placed objects, adds its kind
    // and name. A shape no object uses keeps only its id.
    std::string label = "shape " + std::to_string(shape.m_dwShapeId);
    for (const CZorObject2* chain : {scene.m_pModules, scene.m_pObjects})
        for (const CZorObject2* o = chain; o; o = o->m_pNext)
            if (o->m_pShape == &shape) {
                const char* name = o->GetName();
                return label + " (" + (chain == scene.m_pModules ? "Module" : "Object") + " \"" +
                       (name && *name ? platform::gameTextForMessage(name) : "(no name)") + "\")";
            }
    return label;
}

std::string CoordinateSetsPastText(const std::string& shape, std::uint32_t sets, const char* verb) {
    return shape + " " + verb + " " + std::to_string(sets) +
           " texture coordinate sets; a level file numbers at most " + std::to_string(CUvSetChain::kMaxSets) +
           " in one shape.";
}

namespace {

std::string ListPast(const CZorScene2& scene, const std::vector<ShapePastSets>& past, std::string head) {
    MessageLines message(std::move(head));
    std::size_t listed = 0;
    for (; listed < past.size(); ++listed) {
        const ShapePastSets& p = past[listed];
        const std::string shape = ShapeLabel(scene, *p.shape) + (p.part.empty() ? "" : ", " + p.part);
        // Listing stops once MessageLines refuses a line. With 5 records and the fourth refused,
        // listed is 3 and Text receives 2 as the number left out.
        if (!message.Add(CoordinateSetsPastText(shape, p.sets, "holds")))
            break;
    }
    return message.Text(past.size() - listed);
}

} // namespace

std::string DescribeShapesPastCoordinateSets(const CZorScene2& scene) {
    const std::vector<ShapePastSets> past = ShapesPastCoordinateSets(scene);
    // An empty string means the level can be shown without the warning.
    if (past.empty())
        return {};
    return ListPast(
        scene, past,
        "This level was written by another tool: it holds more texture coordinate sets in a shape "
        "than a level file can number. It is shown as read and the file is kept as it is; the "
        "level cannot be saved until these shapes hold fewer:");
}

std::string CoordinateSetSaveRefusal(const CZorScene2& scene) {
    const std::vector<ShapePastSets> past = ShapesPastCoordinateSets(scene);
    // An empty string means the save may go ahead.
    if (past.empty())
        return {};
    return ListPast(scene, past,
                    "the level was not written, and the file is kept as it was: its polygons would reopen on "
                    "the coordinates of others.");
}

} // namespace scene
