/*
 * Checks the D3DX-style math functions against results worked out by hand: rotations, multiply
 * order, inversion, projection and view matrices, composed transformations, quaternions, vector
 * and plane helpers, the matrix stack, and error strings and device queries. The helpers compare
 * matrices element by element and send points through a matrix. Most checks therefore state
 * behaviour as where a point lands. Points are row vectors, so in A * B the matrix A acts first.
 */
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <numbers>
#include <platform/D3DX.h>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Uses an absolute tolerance for each of the 16 elements. A failure names the element 1-based, as
// in _41, to match the matrix field names.
void expectMatrixNear(const D3DXMATRIX& a, const D3DXMATRIX& b, float tol = 1e-5f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], tol) << "element _" << r + 1 << c + 1;
}

// D3DXVec3TransformCoord treats v as (x, y, z, 1) and divides by the resulting w. This is why
// points sent through a projection come out already divided.
D3DXVECTOR3 point(const D3DXMATRIX& m, D3DXVECTOR3 v) {
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &v, &m);
    return out;
}

void expectVecNear(D3DXVECTOR3 a, D3DXVECTOR3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

} // namespace

TEST(D3DXMathTest, RotationsMoveAxesAsDirect3DDoes) {
    struct Case {
        const char* name;
        D3DXMATRIX* (*fn)(D3DXMATRIX*, float);
        D3DXVECTOR3 in, out;
    };
    // Each case is a quarter turn that carries one axis onto another. Under this left-handed
    // convention a +90 degree turn about y sends +x to -z.
    const Case cases[] = {
        {"x", D3DXMatrixRotationX, {0, 1, 0}, {0, 0, 1}},
        {"y", D3DXMatrixRotationY, {1, 0, 0}, {0, 0, -1}},
        {"z", D3DXMatrixRotationZ, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3DXMATRIX m;
        c.fn(&m, kPi / 2);
        expectVecNear(point(m, c.in), c.out);
    }
    // The billboard's own y rotation spells out the element layout: m11 = cos, m13 = -sin.
    D3DXMATRIX y;
    D3DXMatrixRotationY(&y, 0.3f);
    EXPECT_NEAR(y._11, std::cos(0.3f), 1e-6f);
    EXPECT_NEAR(y._13, -std::sin(0.3f), 1e-6f);
    EXPECT_NEAR(y._31, std::sin(0.3f), 1e-6f);
    EXPECT_NEAR(y._33, std::cos(0.3f), 1e-6f);
}

TEST(D3DXMathTest, MultiplyAppliesTheFirstMatrixFirst) {
    D3DXMATRIX t, s, ts, st;
    D3DXMatrixTranslation(&t, 1, 0, 0);
    D3DXMatrixScaling(&s, 2, 2, 2);
    // ts translates first, then scales: the origin goes to (1, 0, 0), then to (2, 0, 0). st scales
    // the origin, which stays put, then translates it to (1, 0, 0).
    D3DXMatrixMultiply(&ts, &t, &s);
    D3DXMatrixMultiply(&st, &s, &t);
    expectVecNear(point(ts, {0, 0, 0}), {2, 0, 0});
    expectVecNear(point(st, {0, 0, 0}), {1, 0, 0});
    EXPECT_EQ(t._41, 1.0f); // translation in the fourth row
    expectMatrixNear(t * s, ts);
}

TEST(D3DXMathTest, InverseUndoesAndSingularGivesNull) {
    D3DXMATRIX r, t, m, inv, product;
    D3DXMatrixRotationZ(&r, 0.7f);
    D3DXMatrixTranslation(&t, 3, -2, 5);
    m = r * t;
    float det = 0;
    // A rotation has determinant 1, and the translation in the fourth row leaves that value
    // unchanged.
    ASSERT_NE(D3DXMatrixInverse(&inv, &det, &m), nullptr);
    EXPECT_NEAR(det, 1.0f, 1e-5f);
    D3DXMatrixMultiply(&product, &m, &inv);
    D3DXMATRIX id;
    D3DXMatrixIdentity(&id);
    expectMatrixNear(product, id);

    D3DXMATRIX singular;
    D3DXMatrixScaling(&singular, 1, 0, 1);
    // The output starts as identity, so the check below shows that a failed inverse leaves its
    // output untouched.
    D3DXMATRIX untouched = id;
    EXPECT_EQ(D3DXMatrixInverse(&untouched, &det, &singular), nullptr);
    EXPECT_EQ(det, 0.0f);
    expectMatrixNear(untouched, id);
}

TEST(D3DXMathTest, ProjectionsMapDepthToZeroOne) {
    // 90 degrees, square: cot(45) = 1; q = 101 / 100.
    D3DXMATRIX p;
    D3DXMatrixPerspectiveFovLH(&p, kPi / 2, 1.0f, 1.0f, 101.0f);
    // Here q = zf / (zf - zn) = 101 / 100 = 1.01, and _43 = -zn * q = -1.01. The _34 entry of 1
    // copies z into w.
    expectMatrixNear(p, D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.01f, 1, 0, 0, -1.01f, 0));
    expectVecNear(point(p, {0, 0, 1}), {0, 0, 0});
    expectVecNear(point(p, {0, 0, 101}), {0, 0, 1});
    // x becomes 10 / 10 = 1. z becomes (10 * 1.01 - 1.01) / 10 = 0.90909.
    expectVecNear(point(p, {10, 0, 10}), {1, 0, 0.9090909f});

    // The system passes height / width as the aspect of D3DXMatrixPerspectiveFov.
    D3DXMATRIX hw, wh;
    // An aspect of 0.75 here gives the same matrix as 4/3 given to the LH form. The x scale is
    // cot(fov / 2) * 0.75.
    D3DXMatrixPerspectiveFov(&hw, 1.22f, 0.75f, 5.0f, 1000000.0f);
    D3DXMatrixPerspectiveFovLH(&wh, 1.22f, 4.0f / 3.0f, 5.0f, 1000000.0f);
    expectMatrixNear(hw, wh);
    EXPECT_NEAR(hw._11, 0.75f / std::tan(0.61f), 1e-5f);

    D3DXMATRIX o;
    // The scales are 2 / 200 = 0.01 and 2 / 100 = 0.02. For depth, 1 / (11 - 1) = 0.1 and -1 / 10
    // = -0.1. So (100, -50, 11) lands on (1, -1, 1).
    D3DXMatrixOrtho(&o, 200, 100, 1, 11);
    expectMatrixNear(o, D3DXMATRIX(0.01f, 0, 0, 0, 0, 0.02f, 0, 0, 0, 0, 0.1f, 0, 0, 0, -0.1f, 1));
    expectVecNear(point(o, {100, -50, 11}), {1, -1, 1});
}

TEST(D3DXMathTest, LookAtIsLeftHanded) {
    D3DXMATRIX v;
    const D3DXVECTOR3 up(0, 1, 0), origin(0, 0, 0);
    const D3DXVECTOR3 front(0, 0, -10);
    // The eye is 10 units behind the origin on -z, so the view moves every point forward by 10 in
    // z.
    D3DXMatrixLookAtLH(&v, &front, &origin, &up);
    expectVecNear(point(v, {0, 0, 0}), {0, 0, 10});
    expectVecNear(point(v, {1, 2, 0}), {1, 2, 10});
    // From +x looking at the origin, world +z lies to the right.
    const D3DXVECTOR3 side(10, 0, 0);
    D3DXMatrixLookAt(&v, &side, &origin, &up);
    // Looking along -x with y up, the left-handed right axis is up x forward = (0, 0, 1). World +z
    // therefore becomes view +x.
    expectVecNear(point(v, {0, 0, 1}), {1, 0, 10});
    expectVecNear(point(v, {0, 5, 0}), {0, 5, 10});
}

TEST(D3DXMathTest, TransformationRotatesAboutItsCentreThenTranslates) {
    D3DXQUATERNION q;
    const D3DXVECTOR3 yAxis(0, 1, 0), centre(1, 0, 0), move(0, 0, 5);
    D3DXQuaternionRotationAxis(&q, &yAxis, kPi);
    D3DXMATRIX m;
    // This is a half turn about y around the centre (1, 0, 0), then a move of 5 in z. (2, 0, 0) is
    // 1 unit from the centre and swings to (0, 0, 0), then moves to (0, 0, 5). (1, 3, 1) goes to
    // (1, 3, -1), then to (1, 3, 4).
    D3DXMatrixTransformation(&m, nullptr, nullptr, nullptr, &centre, &q, &move);
    expectVecNear(point(m, {2, 0, 0}), {0, 0, 5});
    expectVecNear(point(m, {1, 0, 0}), {1, 0, 5});
    expectVecNear(point(m, {1, 3, 1}), {1, 3, 4});

    const D3DXVECTOR3 scale(2, 3, 4);
    // Null arguments add no term, so only the scaling acts.
    D3DXMatrixTransformation(&m, nullptr, nullptr, &scale, nullptr, nullptr, nullptr);
    expectVecNear(point(m, {1, 1, 1}), {2, 3, 4});

    D3DXVECTOR3 n, in(1, 0, 0);
    D3DXMatrixTransformation(&m, nullptr, nullptr, nullptr, &centre, &q, &move);
    D3DXVec3TransformNormal(&n, &in, &m); // no translation for directions
    expectVecNear(n, {-1, 0, 0});
}

TEST(D3DXMathTest, QuaternionsAgreeWithMatrices) {
    D3DXQUATERNION q;
    const D3DXVECTOR3 yAxis(0, 2, 0); // not unit: the axis is normalised
    // The half angle is pi / 4. The axis (0, 2, 0) is normalised, so y is sqrt(0.5) and not twice
    // that.
    D3DXQuaternionRotationAxis(&q, &yAxis, kPi / 2);
    EXPECT_NEAR(q.y, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(q.w, std::sqrt(0.5f), 1e-6f);
    D3DXMATRIX fromQ, fromAngle;
    D3DXMatrixRotationQuaternion(&fromQ, &q);
    D3DXMatrixRotationY(&fromAngle, kPi / 2);
    expectMatrixNear(fromQ, fromAngle);

    // Yaw, pitch, roll: roll first, then pitch, then yaw, in both forms.
    D3DXMATRIX ypr, rz, rx, ry;
    D3DXMatrixRotationYawPitchRoll(&ypr, 0.4f, -0.3f, 1.1f);
    D3DXMatrixRotationZ(&rz, 1.1f);
    D3DXMatrixRotationX(&rx, -0.3f);
    D3DXMatrixRotationY(&ry, 0.4f);
    // With row vectors, rz * rx * ry applies roll first, then pitch, then yaw.
    expectMatrixNear(ypr, rz * rx * ry);
    D3DXQUATERNION qypr;
    D3DXQuaternionRotationYawPitchRoll(&qypr, 0.4f, -0.3f, 1.1f);
    D3DXMatrixRotationQuaternion(&fromQ, &qypr);
    expectMatrixNear(fromQ, ypr);

    // Multiply: the first rotation first, as with matrices.
    D3DXQUATERNION a, b, ab;
    const D3DXVECTOR3 xAxis(1, 0, 0);
    D3DXQuaternionRotationAxis(&a, &xAxis, 0.5f);
    D3DXQuaternionRotationAxis(&b, &yAxis, 0.9f);
    // The product (a, b) rotates by a and then by b, matching ma * mb below.
    D3DXQuaternionMultiply(&ab, &a, &b);
    D3DXMATRIX ma, mb, mab;
    D3DXMatrixRotationQuaternion(&ma, &a);
    D3DXMatrixRotationQuaternion(&mb, &b);
    D3DXMatrixRotationQuaternion(&mab, &ab);
    expectMatrixNear(mab, ma * mb);

    D3DXMATRIX axisM;
    const D3DXVECTOR3 diag(1, 1, 1);
    D3DXMatrixRotationAxis(&axisM, &diag, 2 * kPi / 3); // cycles the axes x -> y -> z
    expectVecNear(point(axisM, {1, 0, 0}), {0, 1, 0});
}

TEST(D3DXMathTest, VectorsAndPlanes) {
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, 1, 2, 3);
    D3DXVECTOR4 v4;
    const D3DXVECTOR4 in(1, 1, 1, 0);
    // Because w is 0, the translation row adds nothing: x stays 1 and w stays 0.
    D3DXVec4Transform(&v4, &in, &m);
    EXPECT_FLOAT_EQ(v4.x, 1);
    EXPECT_FLOAT_EQ(v4.w, 0);
    D3DXVECTOR2 v2;
    const D3DXVECTOR2 in2(1, 1);
    // The 2D point is taken as (1, 1, 0, 1), which gives (1 + 1, 1 + 2).
    D3DXVec2TransformCoord(&v2, &in2, &m);
    EXPECT_FLOAT_EQ(v2.x, 2);
    EXPECT_FLOAT_EQ(v2.y, 3);

    D3DXVECTOR3 n;
    const D3DXVECTOR3 longer(3, 0, 4), zero(0, 0, 0);
    D3DXVec3Normalize(&n, &longer);
    expectVecNear(n, {0.6f, 0, 0.8f});
    D3DXVec3Normalize(&n, &zero);
    expectVecNear(n, {0, 0, 0}); // no NaN from a zero vector

    D3DXPLANE p;
    const D3DXVECTOR3 at(0, 0, 5), normal(0, 0, 2);
    // The normal is not normalised, so c = 2 and d = -(n . p) = -10. For the probe, 2 * 6 - 10 =
    // 2: a distance of 1 scaled by the normal's length.
    D3DXPlaneFromPointNormal(&p, &at, &normal);
    EXPECT_FLOAT_EQ(p.c, 2);
    EXPECT_FLOAT_EQ(p.d, -10);
    const D3DXVECTOR3 probe(7, 7, 6);
    EXPECT_FLOAT_EQ(D3DXPlaneDotCoord(&p, &probe), 2);
}

TEST(D3DXMathTest, MatrixStackKeepsItsBottomAndMultipliesOnTheRightSide) {
    ID3DXMatrixStack* stack = nullptr;
    // A new stack holds one identity matrix. Pop refuses to remove that last entry and returns
    // E_FAIL.
    ASSERT_EQ(D3DXCreateMatrixStack(0, &stack), S_OK);
    EXPECT_TRUE(D3DXMatrixIsIdentity(stack->GetTop()));
    EXPECT_EQ(stack->Pop(), E_FAIL);
    stack->Translate(1, 0, 0);
    stack->Push();
    stack->Scale(2, 2, 2); // top = T * S: translate, then scale
    expectVecNear(point(*stack->GetTop(), {0, 0, 0}), {2, 0, 0});
    // Pop brings back T. Then S * T sends (1, 0, 0) to (2, 0, 0) and on to (3, 0, 0).
    stack->Pop();
    stack->ScaleLocal(2, 2, 2); // top = S * T: scale, then translate
    expectVecNear(point(*stack->GetTop(), {1, 0, 0}), {3, 0, 0});
    stack->LoadIdentity();
    EXPECT_TRUE(D3DXMatrixIsIdentity(stack->GetTop()));
    // Release returns the remaining reference count. Zero means this was the only reference.
    EXPECT_EQ(stack->Release(), 0u);
}

TEST(D3DXMathTest, ErrorStringsModesAndDevices) {
    char text[128];
    D3DXGetErrorString(DDERR_SURFACELOST, sizeof text, text);
    EXPECT_NE(std::string(text).find("lost"), std::string::npos);
    // A code with no known text is reported by its hex value.
    D3DXGetErrorString(static_cast<HRESULT>(0x80001234u), sizeof text, text);
    EXPECT_STREQ(text, "Unknown error 0x80001234.");
    char tiny[6];
    // A 6-byte buffer holds at most 5 characters plus the terminator, so a longer message is cut
    // to 5.
    D3DXGetErrorString(E_FAIL, sizeof tiny, tiny);
    EXPECT_EQ(std::strlen(tiny), 5u);

    ASSERT_EQ(D3DXGetDeviceCount(), 1u);
    D3DX_DEVICEDESC d;
    EXPECT_EQ(D3DXGetDeviceDescription(0, &d), S_OK);
    // There is exactly one device, so index 1 is out of range.
    EXPECT_EQ(D3DXGetDeviceDescription(1, &d), E_INVALIDARG);
    const DWORD modes = D3DXGetMaxNumVideoModes(0, D3DX_GVM_REFRESHRATE);
    ASSERT_GT(modes, 0u);
    D3DX_VIDMODEDESC mode;
    EXPECT_EQ(D3DXGetVideoMode(0, D3DX_GVM_REFRESHRATE, 0, &mode), S_OK);
    EXPECT_GT(mode.width, 0u);
    // A mode index equal to the count is one past the last mode.
    EXPECT_EQ(D3DXGetVideoMode(0, D3DX_GVM_REFRESHRATE, modes, &mode), E_INVALIDARG);
}
