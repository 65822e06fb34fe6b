/*
 * Tests a ray against a triangle with the Möller–Trumbore method. The corners are the first three
 * floats of three records a fixed stride apart, and the three entry points differ only in that
 * stride: 36, 32 or 12 bytes.
 */
#include <cstddef>
#include <cstring>
#include <scene/RayTriangle.h>

namespace {

struct Vec {
    float x, y, z;
};

Vec sub(const Vec& a, const Vec& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec cross(const Vec& a, const Vec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(const Vec& a, const Vec& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec position(const void* records, std::size_t stride, int index) {
    Vec v;
    // The copy reads a corner at any byte offset, so records need no float alignment.
    std::memcpy(&v, static_cast<const unsigned char*>(records) + stride * index, sizeof v);
    return v;
}

bool intersect(const void* triangle, std::size_t stride, const float origin[3], const float direction[3],
               float* distance) {
    const Vec v0 = position(triangle, stride, 0);
    const Vec v1 = position(triangle, stride, 1);
    const Vec v2 = position(triangle, stride, 2);
    const Vec o{origin[0], origin[1], origin[2]};
    const Vec d{direction[0], direction[1], direction[2]};

    const Vec e1 = sub(v1, v0);
    const Vec e2 = sub(v2, v0);
    const Vec p = cross(d, e2);
    const float det = dot(e1, p);
    // A ray nearly parallel to the triangle's plane, or a degenerate triangle, gives a determinant
    // within 1e-5 of zero and counts as a miss.
    if (det > -1e-5f && det < 1e-5f)
        return false;
    const Vec t = sub(o, v0);
    const float u = dot(t, p) / det;
    // u and v are barycentric weights of v1 and v2; a hit exactly on an edge or corner counts.
    if (u < 0.0f || u > 1.0f)
        return false;
    const Vec q = cross(t, e1);
    const float v = dot(d, q) / det;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    if (distance)
        *distance = dot(e2, q) / det;
    return true;
}

} // namespace

bool IntersectRayTriangle(const void* triangle, const float origin[3], const float direction[3],
                          float* distance) {
    return intersect(triangle, 36, origin, direction, distance);
}

bool IntersectRayTriangleD3DVertex(const void* triangle, const float origin[3], const float direction[3],
                                   float* distance) {
    return intersect(triangle, 32, origin, direction, distance);
}

bool IntersectRayTrianglePacked(const float corners[9], const float origin[3], const float direction[3],
                                float* distance) {
    return intersect(corners, 12, origin, direction, distance);
}
