#pragma once

// Small shapes for the level tests.

#include <memory>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>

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

} // namespace leveltest
