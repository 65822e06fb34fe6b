/*
 * Keeps an edit from pushing any shape past the texture coordinate set limit. The constructor must
 * run before the edit: it takes each shape the selection reaches that has more polygons than
 * CUvSetChain::kMaxSets, recording the shape's set count, every polygon's texturing and the
 * scene's texture count. Keep runs after the edit. When a taken shape has grown past the limit,
 * Keep calls GiveBack, which restores the polygons, drops the textures the edit added and rebuilds
 * the placing of the affected objects, then reports the shape.
 */
#include <scene/SceneMessage.h>
#include <scene/UvSetChain.h>
#include <scene/ZorShape.h>
#include <scene/ZorTextureList.h>
#include <scene/level/CoordinateSetGuard.h>
#include <scene/level/CoordinateSetLimit.h>
#include <scene/level/SceneTexturing.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <unordered_set>

namespace {

// True when the shape has at least one polygon marked selected.
bool AnyPolygonSelected(const CZorShape& shape) {
    for (const CZorPolygon2* p = shape.m_pPolygons; p; p = p->m_pNext)
        if (p->m_bSelected)
            return true;
    return false;
}

} // namespace

CoordinateSetGuard::CoordinateSetGuard(CZorScene2& scene)
    : m_scene(scene), m_textureCount(scene.m_pTextures ? scene.m_pTextures->Count() : 0) {
    // The selection's shapes: those of its polygon and object nodes, and (as the texture
    // studio's walk finds them) those of objects marked selected and those with a polygon marked
    // selected.
    std::unordered_set<const CZorShape*> named;
    for (const CZorObject2* chain : {scene.m_pModules, scene.m_pObjects})
        for (const CZorObject2* o = chain; o; o = o->m_pNext)
            if (o->m_bSelected)
                named.insert(o->m_pShape);
    for (const CSelectionItem* node = scene.m_pSelection; node; node = node->m_pNext) {
        if (!node->m_pItem)
            continue;
        if (node->GetType() == SELITEM_POLYGON)
            named.insert(static_cast<const CZorPolygon2*>(node->m_pItem)->m_pShape);
        else if (node->GetType() == SELITEM_OBJECT)
            named.insert(static_cast<const CZorObject2*>(node->m_pItem)->m_pShape);
    }
    for (CZorShape* shape = scene.m_pShapes; shape; shape = shape->m_pNext) {
        const std::uint32_t polygons = shape->CountPolygons();
        // A shape with no more polygons than kMaxSets is not taken, because the limit check also
        // skips such shapes. A shape that nothing in the selection touches is not taken either.
        if (polygons <= CUvSetChain::kMaxSets || (!named.count(shape) && !AnyPolygonSelected(*shape)))
            continue;
        TakenShape taken;
        taken.shape = shape;
        taken.setsBefore = shape->CountCoordinateSets();
        taken.polygons.reserve(polygons);
        for (CZorPolygon2* p = shape->m_pPolygons; p; p = p->m_pNext)
            taken.polygons.emplace_back(p, p->SaveTexturing());
        m_shapes.push_back(std::move(taken));
    }
}

bool CoordinateSetGuard::Keep(const char* caption) {
    for (const TakenShape& taken : m_shapes) {
        const std::uint32_t sets = taken.shape->CountCoordinateSets();
        // Only growth past the limit is refused. A shape already past the limit keeps the edit as
        // long as its count did not rise above setsBefore.
        if (sets <= CUvSetChain::kMaxSets || sets <= taken.setsBefore)
            continue;
        // The first offending shape undoes the edit on every taken shape, not just its own, and
        // only that shape is named in the message.
        GiveBack();
        const std::string text =
            "The edit was not made: " +
            scene::CoordinateSetsPastText(scene::ShapeLabel(m_scene, *taken.shape), sets, "would hold");
        SceneMessageBox(text.c_str(), caption);
        return false;
    }
    return true;
}

void CoordinateSetGuard::GiveBack() {
    std::unordered_set<const CZorShape*> shapes;
    for (const TakenShape& taken : m_shapes) {
        for (const auto& [polygon, state] : taken.polygons)
            polygon->RestoreTexturing(state);
        shapes.insert(taken.shape);
    }
    // Textures the edit appended are cut back to the count seen before the edit. The list is never
    // extended here.
    if (m_scene.m_pTextures && m_scene.m_pTextures->Count() > m_textureCount)
        m_scene.m_pTextures->KeepFirst(m_textureCount);
    // Objects using the restored shapes are rebuilt from their restored coordinates.
    RebuildObjectsPlacing(m_scene, shapes);
}
