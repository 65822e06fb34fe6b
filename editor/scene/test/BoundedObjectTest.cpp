/*
 * Tests for the bounds and names of scene objects: a new bounded object starts with its maximum at
 * FLT_MIN and its minimum at FLT_MAX, so no point lies inside; a point is inside only when it is
 * strictly between the bounds on all three axes; and a named object keeps a copy of its name and
 * can hold none.
 */
#include <cfloat>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <scene/BoundedObject.h>
#include <scene/NamedObject.h>

namespace {

// The overrides do nothing, so the tests exercise only the base's bounds and IsPointInside.
class Box : public CBoundedObject {
public:
    void RecalcBounds() override {}
    bool HitTestRay(const float*, const float*) override { return false; }
    bool HitTestBox(const float*, const float*) override { return false; }
};

} // namespace

TEST(BoundedObjectTest, AFreshBoxHoldsNoPoint) {
    Box box;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(box.m_vMax[i], FLT_MIN);
        EXPECT_EQ(box.m_vMin[i], FLT_MAX);
    }
    // With each maximum below its minimum, no point passes, whether it is zero, smaller than
    // FLT_MIN or very large.
    const float points[][3] = {{0, 0, 0}, {1e-39f, 1e-39f, 1e-39f}, {-5, 3, 1e30f}};
    for (const auto& p : points)
        EXPECT_FALSE(box.IsPointInside(p));
}

TEST(BoundedObjectTest, OnlyStrictlyInsidePointsAreInside) {
    Box box;
    for (int i = 0; i < 3; ++i) {
        box.m_vMax[i] = 10;
        box.m_vMin[i] = -10;
    }
    struct Case {
        float p[3];
        bool inside;
    };
    // Points on a face at 10 or -10 count as outside, and NaN fails every comparison.
    const Case cases[] = {
        {{0, 0, 0}, true},     {{9.99f, -9.99f, 0}, true}, {{10, 0, 0}, false},  {{0, -10, 0}, false},
        {{10, 10, 10}, false}, {{0, 0, 11}, false},        {{NAN, 0, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p[0] << "," << c.p[1] << "," << c.p[2]);
        EXPECT_EQ(box.IsPointInside(c.p), c.inside);
    }
}

TEST(NamedObjectTest, KeepsItsOwnCopyOfTheName) {
    char text[] = "Generic 0";
    CNamedObject named(text);
    // Changing the source buffer after construction shows the object reads its own copy.
    text[0] = 'X';
    EXPECT_STREQ(named.GetName(), "Generic 0");
    CNamedObject unnamed;
    EXPECT_EQ(unnamed.GetName(), nullptr);
    named.SetName(nullptr);
    EXPECT_EQ(named.GetName(), nullptr);
}
