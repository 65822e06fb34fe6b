// Where the line runs between numbers a level can hold and numbers it cannot: positions that
// a 32-bit integer holds, and no NaN or infinity anywhere in a shape.

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <scene/LevelRange.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Each value is checked three ways: as a double, as a float passed through the list check, and by
// clamping that float, whose result must itself fit.
TEST(LevelRange, PositionsAreWhatA32BitIntegerHolds) {
    const struct {
        double value;
        bool fits;
        float clamped;
    } cases[] = {
        {0.0, true, 0.0f},
        {-1.5, true, -1.5f},
        {2147483520.0, true, 2147483520.0f},  // the largest float below 2^31
        {2147483647.0, true, 2147483648.0f},  // a typed largest integer, as a float
        {2147483904.0, false, 2147483648.0f}, // the next float up
        {3e9, false, 2147483648.0f},
        {-2147483648.0, true, -2147483648.0f},
        {-2147483904.0, false, -2147483648.0f},
        {1e38, false, 2147483648.0f},
        {-1e38, false, -2147483648.0f},
        {kInf, false, 2147483648.0f},
        {-kInf, false, -2147483648.0f},
        {kNaN, false, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(scene::FitsLevelPosition(c.value), c.fits);
        // The cast rounds 2147483647.0 up to 2147483648.0f, and that float still counts as
        // fitting, so the float bound accepts 2^31 itself and first rejects the next float up,
        // 2147483904. NaN clamps to 0.
        const float asFloat = static_cast<float>(c.value);
        EXPECT_EQ(scene::FitsLevelPositions(&asFloat, 1), c.fits);
        EXPECT_EQ(scene::ClampToLevelPosition(asFloat), c.clamped);
        // Whatever the input, NaN and both infinities included, clamping lands back inside the
        // range.
        EXPECT_TRUE(scene::FitsLevelPosition(scene::ClampToLevelPosition(asFloat)));
    }
    // AllFinite checks finiteness only, not range: 1e38 and -3e9 pass although neither fits a
    // position, and an empty list passes even with a null pointer.
    const float finite[] = {1e38f, -3e9f, 0.0f};
    EXPECT_TRUE(scene::AllFinite(finite, 3));
    const float notFinite[] = {1.0f, kNaN};
    EXPECT_FALSE(scene::AllFinite(notFinite, 2));
    EXPECT_TRUE(scene::AllFinite(nullptr, 0));
}

// A triangle with one sub-shape: every number of it, the sub-shape's included, spoiled in turn.
std::unique_ptr<CZorShape> Triangle() {
    // A healthy shape whose every number is finite and in range, built fresh for each case, so
    // that each case fails only through its single spoiled number.
    auto shape = std::make_unique<CZorShape>(nullptr);
    shape->m_Vertices = {0, 0, 0, 1000, 0, 0, 0, 1000, 0};
    shape->m_Normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    shape->m_nVertexCount = 3;
    auto* polygon = new CZorPolygon2(nullptr, 0);
    polygon->m_Indices = {0, 1, 2};
    polygon->m_nVertexCount = 3;
    polygon->m_TexCoords = {0, 0, 1, 0, 0, 1};
    polygon->m_vNormal[2] = 1;
    polygon->m_pShape = shape.get();
    shape->AddPolygon(polygon);
    shape->m_nPolygonCount = 1;
    // Bounds, centre and radius are derived from the three vertices here so they hold real values
    // before any case spoils one of them.
    shape->ComputeBounds();
    shape->ComputeCentre();
    shape->ComputeRadius();
    // The sub-shape copies the vertices and normals but has no polygons; the two sub-shape cases
    // show the check descends into it.
    auto* sub = new CZorShape(nullptr);
    sub->m_Vertices = shape->m_Vertices;
    sub->m_Normals = shape->m_Normals;
    sub->m_nVertexCount = 3;
    shape->m_SubShapes.push_back(sub);
    return shape;
}

TEST(LevelRange, AShapeFitsWhenEveryNumberOfItDoes) {
    const struct {
        const char* name;
        std::function<void(CZorShape&)> spoil;
    } cases[] = {
        {"radius NaN", [](CZorShape& s) { s.m_fRadius = kNaN; }},
        {"radius infinite", [](CZorShape& s) { s.m_fRadius = kInf; }},
        {"vertex 3e9", [](CZorShape& s) { s.m_Vertices[4] = 3e9f; }},
        {"vertex NaN", [](CZorShape& s) { s.m_Vertices[0] = kNaN; }},
        {"box corner past the range", [](CZorShape& s) { s.m_vMax[1] = 1e38f; }},
        {"centre infinite", [](CZorShape& s) { s.m_vCentre[2] = -kInf; }},
        {"vertex normal NaN", [](CZorShape& s) { s.m_Normals[8] = kNaN; }},
        {"polygon normal infinite", [](CZorShape& s) { s.m_pPolygons->m_vNormal[0] = kInf; }},
        {"texture coordinate NaN", [](CZorShape& s) { s.m_pPolygons->m_TexCoords[3] = kNaN; }},
        {"sub-shape vertex 1e38", [](CZorShape& s) { s.m_SubShapes[0]->m_Vertices[2] = 1e38f; }},
        {"sub-shape radius NaN", [](CZorShape& s) { s.m_SubShapes[0]->m_fRadius = kNaN; }},
    };
    // The unspoiled triangle must pass, or the failures below would prove nothing.
    EXPECT_TRUE(scene::ShapeNumbersFit(*Triangle()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto shape = Triangle();
        c.spoil(*shape);
        EXPECT_FALSE(scene::ShapeNumbersFit(*shape));
    }
}

// The last check expects byte 0xFC to come out as UTF-8, a newline to be escaped so a name cannot
// pose as the closing "and N more", and a 300-byte name to be cut to 64 bytes followed by "...".
TEST(LevelRange, NameListsStopAfterAFewNames) {
    // An empty list gives an empty string, and an empty name shows as "(no name)" between the
    // others.
    EXPECT_EQ(scene::NameList({}), "");
    EXPECT_EQ(scene::NameList({"Box01", "", "lamp"}), "Box01, (no name), lamp");
    // Fifteen names with a limit of three give the first three and "and 12 more", that is 15 minus
    // 3.
    std::vector<std::string> many;
    for (int i = 0; i < 15; ++i)
        many.push_back("m" + std::to_string(i));
    EXPECT_EQ(scene::NameList(many, 3), "m0, m1, m2 and 12 more");
    // A name is shown as the level's code page reads it, and cannot forge a line or flood the list.
    EXPECT_EQ(scene::NameList({"Cr\xfcte", "a\n... and 0 more", std::string(300, 'x')}),
              "Cr\xc3\xbcte, a\\n... and 0 more, " + std::string(64, 'x') + "...");
}

} // namespace
