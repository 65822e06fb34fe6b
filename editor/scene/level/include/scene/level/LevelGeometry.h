#pragma once

// World-space geometry of a module, computed the same way everywhere it is needed (drawing,
// lighting, visible-module detection), so that copies made for worker threads hold exactly the
// floats the straightforward algorithms compute on the scene objects.

#include <platform/D3DX.h>

class CZorObject2;

// The module's world matrix: its orientation about the shape's centre, then its position.
// Made from the object's own fields, so it does not depend on a vertex buffer having been built.
D3DXMATRIX ModuleWorldMatrix(const CZorObject2& module);
// A shape point as a world point (row vector times matrix, divided by w).
void WorldPoint(const D3DXMATRIX& world, const float in[3], float out[3]);
// A shape direction in world orientation (upper 3 x 3 only, not renormalised).
void WorldDirection(const D3DXMATRIX& world, const float in[3], float out[3]);
