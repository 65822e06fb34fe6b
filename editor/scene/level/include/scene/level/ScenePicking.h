#pragma once

// The ray tests of picking, shared by the scene's picks and their benchmarks.

#include <cstdint>

class CBillboard;
class CZorObject2;
class CZorPolygon2;

// Whether the ray origin + t * direction (t from 0 to limit) can meet the box.
bool RayHitsBox(const float origin[3], const float direction[3], const float lower[3], const float upper[3],
                float limit);
// The nearest polygon of the object the ray meets with 0 < t < nearest (each polygon tested as
// the fan it is drawn with); lowers `nearest` and sets `polygon` when there is one.
bool NearestPolygonHit(CZorObject2& object, const float origin[3], const float direction[3], float& nearest,
                       CZorPolygon2** polygon);
// The billboard's quad, turned towards the ray's origin as the perspective pane draws it,
// against the ray with 0 < t < nearest (the fan it is drawn with).
bool BillboardRayDistance(const CBillboard& billboard, const float origin[3], const float direction[3],
                          float& nearest);
