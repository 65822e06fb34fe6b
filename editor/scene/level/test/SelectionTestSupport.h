#pragma once

// Small shapes for the level tests.

#include <cstdint>
#include <iterator>
#include <memory>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/ZorTextureList.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <string>
#include <vector>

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

// A generated scene of many objects placing a few shared shapes, for comparing the shortcuts of
// the selected-polygon set with the plain walk. Each seed gives: up to 40 objects and modules,
// their names drawn from a small pool (so several objects share a name, "" and no name among
// them), each placing one of three quad-and-triangle shapes or none; objects selected whole, and
// polygons of the shared shapes selected (which selects them in every object placing them).
struct CopiesScene {
    std::vector<std::unique_ptr<CZorShape>> shapes;
    CZorScene2 scene{nullptr};
    std::uint32_t state;

    explicit CopiesScene(std::uint32_t seed) : state(seed * 2654435761u + 1u) {
        scene.m_pTextures = new CZorTextureList();
        scene.m_pTextures->Add("walls\\brick.rim", 1);
        scene.m_pTextures->Add("walls\\concrete.rim", 2);
        for (std::uint32_t s = 0; s < 3; ++s) {
            shapes.push_back(QuadAndTriangle());
            CZorPolygon2* tri = shapes.back()->m_pPolygons;
            tri->m_nTextureId = s == 0 ? 2 : s == 1 ? 1 : 900; // 900: none of the list's, nor a new one's
            tri->m_TexCoords[0] = 0.125f * float(s);
        }
        const char* const pool[] = {"Crate", "Door", "Crate 2", "", nullptr, "crate"};
        const std::uint32_t count = 1 + next(40);
        for (std::uint32_t i = 0; i < count; ++i) {
            auto* object = new CZorObject2(nullptr);
            const std::string own = "Object " + std::to_string(i);
            object->SetName(next(3) == 0 ? own.c_str() : pool[next(std::size(pool))]);
            if (next(8) != 0)
                object->m_pShape = shapes[next(std::uint32_t(shapes.size()))].get();
            object->m_bSelected = next(3) == 0;
            CZorObject2*& chain = next(4) == 0 ? scene.m_pModules : scene.m_pObjects;
            if (chain)
                AppendObject(chain, object);
            else
                chain = object;
        }
        for (const auto& shape : shapes)
            for (CZorPolygon2* p = shape->m_pPolygons; p; p = p->m_pNext)
                p->m_bSelected = next(3) == 0;
    }

    std::uint32_t next(std::uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    }
};

} // namespace leveltest
