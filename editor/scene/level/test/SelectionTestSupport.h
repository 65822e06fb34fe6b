#pragma once

// Small shapes for the level tests.

#include <cstdint>
#include <memory>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>

namespace leveltest {

// A shape of one quad (texture 1, flags 0x31) and one triangle (texture 2) around the origin.
inline std::unique_ptr<CZorShape> QuadAndTriangle() {
    auto shape = std::make_unique<CZorShape>(nullptr);
    shape->m_Vertices = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0, 0, 0, 5};
    shape->m_Normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0, 0};
    shape->m_nVertexCount = 5;
    auto* quad = new CZorPolygon2(nullptr, 0);
    quad->m_Indices = {0, 1, 2, 3};
    quad->m_nVertexCount = 4;
    quad->m_TexCoords = {0, 0, 1, 0, 1, 1, 0, 1};
    quad->m_nTextureId = 1;
    quad->m_dwFlags = 0x31;
    quad->m_vNormal[2] = 1;
    quad->m_pShape = shape.get();
    auto* tri = new CZorPolygon2(nullptr, 1);
    tri->m_Indices = {0, 1, 4};
    tri->m_nVertexCount = 3;
    tri->m_TexCoords = {0.5f, 0.5f, 0.25f, 0.25f, 0.75f, 0.75f};
    tri->m_nTextureId = 2;
    tri->m_pShape = shape.get();
    shape->AddPolygon(quad);
    shape->AddPolygon(tri);
    shape->m_nPolygonCount = 2;
    return shape;
}

// A type-7 quad-and-triangle shape numbered `id` added to the scene and, when `name` is given, a
// placed object (or module) of that name and number that places it, `spacing` units along x per
// number; with no name the shape is one no object places.
inline void AddQuadAndTriangleItem(CZorScene2& scene, std::uint32_t id, bool module, const char* name,
                                   float spacing) {
    CZorShape* shape = QuadAndTriangle().release();
    shape->m_dwShapeId = id;
    for (CZorPolygon2* p = shape->m_pPolygons; p; p = p->m_pNext)
        p->m_dwType = 7;
    shape->m_pNext = scene.m_pShapes;
    scene.m_pShapes = shape;
    if (!name)
        return;
    auto* object = new CZorObject2(nullptr);
    object->SetName(name);
    object->m_dwObjectId = id;
    object->m_dwShapeId = id;
    object->m_dwFlags = module ? OBJFLAG_MODULE : OBJFLAG_PLACED_OBJECT;
    object->m_pShape = shape;
    object->m_vPosition[0] = float(id) * spacing;
    CZorObject2*& chain = module ? scene.m_pModules : scene.m_pObjects;
    if (chain)
        AppendObject(chain, object);
    else
        chain = object;
    ++(module ? scene.m_nModules : scene.m_nObjects);
}

} // namespace leveltest
