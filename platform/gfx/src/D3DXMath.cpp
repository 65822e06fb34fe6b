// D3DX's maths on glm. A D3DX matrix is row-vector (v' = v * M); its sixteen floats, read
// as glm's column-major matrix, are exactly the column-vector matrix of the same
// transform, so conversions are plain copies and "first A, then B" is glm's B * A.

#include <cmath>
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <platform/D3DX.h>

namespace {

// Copies the sixteen floats verbatim with no transpose, so the glm matrix is the column-vector
// form of the same transform.
glm::mat4 toGlm(const D3DMATRIX& m) {
    glm::mat4 g;
    std::memcpy(&g[0][0], &m.m[0][0], sizeof(float) * 16);
    return g;
}

D3DXMATRIX fromGlm(const glm::mat4& g) {
    D3DXMATRIX m;
    std::memcpy(&m.m[0][0], &g[0][0], sizeof(float) * 16);
    return m;
}

glm::vec3 toGlm(const D3DVECTOR& v) {
    return {v.x, v.y, v.z};
}

// glm::quat's constructor takes w first, while D3DXQUATERNION stores x, y, z, w, so components are
// reordered here and put back in fromGlm.
glm::quat toGlm(const D3DXQUATERNION& q) {
    return glm::quat(q.w, q.x, q.y, q.z);
}

D3DXQUATERNION fromGlm(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}

// A null pointer stands for no rotation, the identity quaternion; D3DXMatrixTransformation relies
// on this for its optional rotations.
glm::quat rotationQuat(const D3DXQUATERNION* q) {
    return q ? toGlm(*q) : glm::quat(1, 0, 0, 0);
}

} // namespace

// All sixteen elements are zeroed, so a default matrix is all zeros, not the identity.
D3DXMATRIX::D3DXMATRIX() : D3DMATRIX{} {}

D3DXMATRIX::D3DXMATRIX(const D3DMATRIX& other) : D3DMATRIX(other) {}

D3DXMATRIX::D3DXMATRIX(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
                       float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44)
    : D3DMATRIX{} {
    // The arguments are in D3D row-major order (m12 is row 1, column 2), which matches the memory
    // layout of m, so one copy fills it.
    const float v[16] = {m11, m12, m13, m14, m21, m22, m23, m24, m31, m32, m33, m34, m41, m42, m43, m44};
    std::memcpy(&m[0][0], v, sizeof v);
}

// Row-vector product: the result applies this matrix first and o second.
D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& o) const {
    D3DXMATRIX r;
    D3DXMatrixMultiply(&r, this, &o);
    return r;
}

D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& o) {
    *this = *this * o;
    return *this;
}

// The comparison is bitwise, so 0.0f and -0.0f differ and a matrix holding NaN can equal its own
// copy.
bool D3DXMATRIX::operator==(const D3DXMATRIX& o) const {
    return std::memcmp(&m[0][0], &o.m[0][0], sizeof(float) * 16) == 0;
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
    *out = fromGlm(glm::mat4(1.0f));
    return out;
}

// Exact float comparison: any rounding error in the matrix makes the result false.
bool D3DXMatrixIsIdentity(const D3DXMATRIX* m) {
    return toGlm(*m) == glm::mat4(1.0f);
}

float D3DXMatrixfDeterminant(const D3DXMATRIX* m) {
    return glm::determinant(toGlm(*m));
}

// out may be the same object as a or b, because both are copied into glm matrices before out is
// written.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
    *out = fromGlm(toGlm(*b) * toGlm(*a));
    return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
    *out = fromGlm(glm::transpose(toGlm(*m)));
    return out;
}

// Returns null and leaves out untouched when the determinant is zero, infinite or NaN, though the
// determinant is still reported if asked for; for example, a scaling by (2, 0, 1) has determinant
// 0 and gives nullptr.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m) {
    const glm::mat4 g = toGlm(*m);
    const float det = glm::determinant(g);
    if (determinant)
        *determinant = det;
    if (det == 0.0f || !std::isfinite(det))
        return nullptr;
    *out = fromGlm(glm::inverse(g));
    return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz) {
    *out = fromGlm(glm::scale(glm::mat4(1.0f), glm::vec3(sx, sy, sz)));
    return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
    *out = fromGlm(glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z)));
    return out;
}

D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle) {
    *out = fromGlm(glm::rotate(glm::mat4(1.0f), angle, glm::vec3(1, 0, 0)));
    return out;
}

D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle) {
    *out = fromGlm(glm::rotate(glm::mat4(1.0f), angle, glm::vec3(0, 1, 0)));
    return out;
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
    *out = fromGlm(glm::rotate(glm::mat4(1.0f), angle, glm::vec3(0, 0, 1)));
    return out;
}

// A zero-length axis gives the identity instead of normalising a zero vector; any other axis need
// not be unit length.
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle) {
    glm::vec3 a = toGlm(*axis);
    if (glm::length(a) == 0.0f)
        return D3DXMatrixIdentity(out);
    *out = fromGlm(glm::rotate(glm::mat4(1.0f), angle, glm::normalize(a)));
    return out;
}

D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q) {
    *out = fromGlm(glm::mat4_cast(toGlm(*q)));
    return out;
}

D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll) {
    // Roll about z first, then pitch about x, then yaw about y.
    D3DXMATRIX rz, rx, ry;
    D3DXMatrixRotationZ(&rz, roll);
    D3DXMatrixRotationX(&rx, pitch);
    D3DXMatrixRotationY(&ry, yaw);
    *out = rz * rx * ry;
    return out;
}

D3DXMATRIX* D3DXMatrixTransformation(D3DXMATRIX* out, const D3DXVECTOR3* scalingCentre,
                                     const D3DXQUATERNION* scalingRotation, const D3DXVECTOR3* scaling,
                                     const D3DXVECTOR3* rotationCentre, const D3DXQUATERNION* rotation,
                                     const D3DXVECTOR3* translation) {
    // Column-vector form: T * Rc * R * Rc^-1 * Sc * Sr * S * Sr^-1 * Sc^-1.
    const glm::vec3 sc = scalingCentre ? toGlm(*scalingCentre) : glm::vec3(0);
    // A null centre means the origin, a null scaling means unit scale, and a null translation
    // means none.
    const glm::vec3 rc = rotationCentre ? toGlm(*rotationCentre) : glm::vec3(0);
    const glm::vec3 s = scaling ? toGlm(*scaling) : glm::vec3(1);
    const glm::vec3 t = translation ? toGlm(*translation) : glm::vec3(0);
    const glm::mat4 sr = glm::mat4_cast(rotationQuat(scalingRotation));
    const glm::mat4 r = glm::mat4_cast(rotationQuat(rotation));
    const glm::mat4 id(1.0f);
    // The scale acts along axes turned by scalingRotation about scalingCentre; transpose(sr)
    // serves as the inverse of sr because a rotation matrix is orthogonal.
    const glm::mat4 scalePart =
        glm::translate(id, sc) * sr * glm::scale(id, s) * glm::transpose(sr) * glm::translate(id, -sc);
    const glm::mat4 rotatePart = glm::translate(id, rc) * r * glm::translate(id, -rc);
    *out = fromGlm(glm::translate(id, t) * rotatePart * scalePart);
    return out;
}

// Left-handed view: z points from eye toward at, x is up cross z, and y is z cross x; eye and at
// must differ and up must not be parallel to the view direction, or normalize receives a zero
// vector.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
    const glm::vec3 e = toGlm(*eye);
    const glm::vec3 z = glm::normalize(toGlm(*at) - e);
    const glm::vec3 x = glm::normalize(glm::cross(toGlm(*up), z));
    const glm::vec3 y = glm::cross(z, x);
    *out = D3DXMATRIX(x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -glm::dot(x, e), -glm::dot(y, e),
                      -glm::dot(z, e), 1);
    return out;
}

D3DXMATRIX* D3DXMatrixLookAt(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                             const D3DXVECTOR3* up) {
    return D3DXMatrixLookAtLH(out, eye, at, up);
}

// yScale is the cotangent of half the field of view, and the 1 in row 3, column 4 makes w equal
// view-space z. Example: zNear 1, zFar 101 gives q 1.01, so z 1 maps to (1.01 - 1.01) / 1 = 0 and
// z 101 maps to (102.01 - 1.01) / 101 = 1.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear, float zFar) {
    const float yScale = 1.0f / std::tan(fovY / 2.0f);
    const float xScale = yScale / aspect;
    const float q = zFar / (zFar - zNear);
    *out = D3DXMATRIX(xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, q, 1, 0, 0, -q * zNear, 0);
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFov(D3DXMATRIX* out, float fovY, float aspectHeightByWidth, float zNear,
                                     float zFar) {
    // The aspect comes in as height over width and is inverted for the LH form; for example, 0.75
    // becomes 1.333.
    return D3DXMatrixPerspectiveFovLH(out, fovY, 1.0f / aspectHeightByWidth, zNear, zFar);
}

// Maps x in [-w/2, w/2] and y in [-h/2, h/2] to [-1, 1], and z to (z - zNear) / (zFar - zNear);
// with zNear 1 and zFar 11, z 1 gives 0 and z 11 gives 1.
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float w, float h, float zNear, float zFar) {
    *out = D3DXMATRIX(2.0f / w, 0, 0, 0, 0, 2.0f / h, 0, 0, 0, 0, 1.0f / (zFar - zNear), 0, 0, 0,
                      zNear / (zNear - zFar), 1);
    return out;
}

D3DXMATRIX* D3DXMatrixOrtho(D3DXMATRIX* out, float w, float h, float zNear, float zFar) {
    return D3DXMatrixOrthoLH(out, w, h, zNear, zFar);
}

// A zero vector yields a zero vector rather than NaN components.
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
    const glm::vec3 g = toGlm(*v);
    const float len = glm::length(g);
    if (len == 0.0f) {
        *out = D3DXVECTOR3(0, 0, 0);
        return out;
    }
    const glm::vec3 n = g / len;
    *out = D3DXVECTOR3(n.x, n.y, n.z);
    return out;
}

D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
    const glm::vec3 c = glm::cross(toGlm(*a), toGlm(*b));
    *out = D3DXVECTOR3(c.x, c.y, c.z);
    return out;
}

float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
    return glm::dot(toGlm(*a), toGlm(*b));
}

float D3DXVec3Length(const D3DXVECTOR3* v) {
    return glm::length(toGlm(*v));
}

// M times (x, y, z, 1) here is v * M in D3DX terms. The result is divided by w, and a w of exactly
// 0 is treated as 1 to avoid dividing by zero.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    const glm::vec4 r = toGlm(*m) * glm::vec4(v->x, v->y, v->z, 1.0f);
    const float w = r.w != 0.0f ? r.w : 1.0f;
    *out = D3DXVECTOR3(r.x / w, r.y / w, r.z / w);
    return out;
}

// With w set to 0 the translation row drops out, so only the upper 3x3 part (rotation and scale)
// applies.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    const glm::vec4 r = toGlm(*m) * glm::vec4(v->x, v->y, v->z, 0.0f);
    *out = D3DXVECTOR3(r.x, r.y, r.z);
    return out;
}

// Unlike TransformCoord, w is returned as computed, with no division.
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    const glm::vec4 r = toGlm(*m) * glm::vec4(v->x, v->y, v->z, 1.0f);
    *out = D3DXVECTOR4(r.x, r.y, r.z, r.w);
    return out;
}

// The input is treated as (x, y, 0, 1), and the result is divided by w in the same way as
// D3DXVec3TransformCoord.
D3DXVECTOR2* D3DXVec2TransformCoord(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m) {
    const glm::vec4 r = toGlm(*m) * glm::vec4(v->x, v->y, 0.0f, 1.0f);
    const float w = r.w != 0.0f ? r.w : 1.0f;
    *out = D3DXVECTOR2(r.x / w, r.y / w);
    return out;
}

D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m) {
    const glm::vec4 r = toGlm(*m) * glm::vec4(v->x, v->y, v->z, v->w);
    *out = D3DXVECTOR4(r.x, r.y, r.z, r.w);
    return out;
}

// In D3DX order the last component is w, so (0, 0, 0, 1) is no rotation.
D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out) {
    *out = D3DXQUATERNION(0, 0, 0, 1);
    return out;
}

// A zero-length axis gives the identity quaternion; other axes are normalised first.
D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis, float angle) {
    glm::vec3 a = toGlm(*axis);
    if (glm::length(a) == 0.0f)
        return D3DXQuaternionIdentity(out);
    *out = fromGlm(glm::angleAxis(angle, glm::normalize(a)));
    return out;
}

D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* out, float yaw, float pitch, float roll) {
    // The same order as the matrix: roll, then pitch, then yaw.
    const glm::quat q = glm::angleAxis(yaw, glm::vec3(0, 1, 0)) * glm::angleAxis(pitch, glm::vec3(1, 0, 0)) *
                        glm::angleAxis(roll, glm::vec3(0, 0, 1));
    *out = fromGlm(q);
    return out;
}

// Only the upper 3x3 block is used, so translation is ignored; any scale in that block goes to
// quat_cast unchanged.
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m) {
    *out = fromGlm(glm::quat_cast(glm::mat3(toGlm(*m))));
    return out;
}

// glm's b * a rotates by a first and then by b, matching the order of D3DXMatrixMultiply.
D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* a,
                                       const D3DXQUATERNION* b) {
    *out = fromGlm(toGlm(*b) * toGlm(*a));
    return out;
}

// A zero-length quaternion gives the identity instead of dividing by zero.
D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
    const glm::quat g = toGlm(*q);
    if (glm::length(g) == 0.0f)
        return D3DXQuaternionIdentity(out);
    *out = fromGlm(glm::normalize(g));
    return out;
}

// d is -dot(point, normal), so every point p on the plane gives a*p.x + b*p.y + c*p.z + d = 0; the
// normal is used as given, without normalising.
D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* out, const D3DXVECTOR3* point, const D3DXVECTOR3* normal) {
    *out = D3DXPLANE(normal->x, normal->y, normal->z, -glm::dot(toGlm(*point), toGlm(*normal)));
    return out;
}

D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b,
                               const D3DXVECTOR3* c) {
    const glm::vec3 pa = toGlm(*a);
    // The normal is (b - a) cross (c - a); it stays zero when the points are collinear or
    // coincide, which leaves the plane as all zeros.
    glm::vec3 n = glm::cross(toGlm(*b) - pa, toGlm(*c) - pa);
    if (glm::length(n) != 0.0f)
        n = glm::normalize(n);
    *out = D3DXPLANE(n.x, n.y, n.z, -glm::dot(pa, n));
    return out;
}

float D3DXPlaneDotCoord(const D3DXPLANE* plane, const D3DXVECTOR3* v) {
    // This is the signed distance when (a, b, c) has unit length, positive on the side the normal
    // points to.
    return plane->a * v->x + plane->b * v->y + plane->c * v->z + plane->d;
}
