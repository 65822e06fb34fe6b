#pragma once

// The ray tests of picking, shared by the scene's picks and their benchmarks.

#include <cstdint>

class CBillboard;
class CZorObject2;
class CZorPolygon2;

// Whether the line origin + t * direction, t from `from` to `to`, can meet the box (a small
// margin errs on the side of a test too many).
bool LineMayHitBox(const float origin[3], const float direction[3], const float lower[3],
                   const float upper[3], float from, float to);
// The same for the ray with t from 0 to limit.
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
