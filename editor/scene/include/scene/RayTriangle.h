#pragma once

// The ray-triangle test shared by picking, ray-traced lighting and the bounding tests: the
// line origin + t * direction against the triangle of three consecutive vertex records whose
// first three floats are the position. Both faces are hit; t is not tested (a triangle behind
// the origin is a hit with a negative t). `distance` may be NULL.

// Three 36-byte records (the object vertex buffers).
bool IntersectRayTriangle(const void* triangle, const float origin[3], const float direction[3],
                          float* distance);
// Three 32-byte records (position, normal, one texture coordinate pair).
bool IntersectRayTriangleD3DVertex(const void* triangle, const float origin[3], const float direction[3],
                                   float* distance);
// Three corners packed as nine floats (the world-space triangles of lighting and detection).
bool IntersectRayTrianglePacked(const float corners[9], const float origin[3], const float direction[3],
                                float* distance);
