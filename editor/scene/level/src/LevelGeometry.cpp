/*
 * Builds a module's world matrix, which turns by its orientation quaternion about its shape's
 * centre and then moves to its position, and applies such a matrix to points and to directions
 * given as three floats.
 */
#include <scene/ZorShape.h>
#include <scene/level/LevelGeometry.h>
#include <scene/level/ZorObject2.h>

// Without a shape the turn is about the origin; with no scaling, D3DXMatrixTransformation moves
// the centre to the origin, rotates, moves it back, then adds the translation.
D3DXMATRIX ModuleWorldMatrix(const CZorObject2& module) {
    D3DXMATRIX world;
    D3DXVECTOR3 centre(0, 0, 0);
    if (module.m_pShape)
        centre = D3DXVECTOR3(module.m_pShape->m_vCentre[0], module.m_pShape->m_vCentre[1],
                             module.m_pShape->m_vCentre[2]);
    const D3DXQUATERNION rotation(module.m_qOrientation[0], module.m_qOrientation[1],
                                  module.m_qOrientation[2], module.m_qOrientation[3]);
    const D3DXVECTOR3 translation(module.m_vPosition[0], module.m_vPosition[1], module.m_vPosition[2]);
    D3DXMatrixTransformation(&world, nullptr, nullptr, nullptr, &centre, &rotation, &translation);
    return world;
}

// Transformed as a point: the translation applies and the result is divided by its w.
void WorldPoint(const D3DXMATRIX& world, const float in[3], float out[3]) {
    const D3DXVECTOR3 v(in[0], in[1], in[2]);
    D3DXVECTOR3 r;
    D3DXVec3TransformCoord(&r, &v, &world);
    out[0] = r.x;
    out[1] = r.y;
    out[2] = r.z;
}

// Transformed as a direction: the translation is left out, and the result is not brought back to
// unit length.
void WorldDirection(const D3DXMATRIX& world, const float in[3], float out[3]) {
    const D3DXVECTOR3 v(in[0], in[1], in[2]);
    D3DXVECTOR3 r;
    D3DXVec3TransformNormal(&r, &v, &world);
    out[0] = r.x;
    out[1] = r.y;
    out[2] = r.z;
}
