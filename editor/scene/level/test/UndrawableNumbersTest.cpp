// Levels whose numbers cannot be drawn: the check names every item and field with what is wrong
// (NaN, infinite, too large), finds nothing in a clean level, and a level read and saved twice
// holds the same bytes, the spoiled numbers bit for bit as the file had them.

#include "SceneTestSupport.h"
#include "SpoiledLevel.h"

#include <bit>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <scene/LevelRange.h>
#include <scene/RifAccess.h>
#include <scene/ZorShape.h>
#include <scene/items/ZorLight2.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/UndrawableNumbers.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <scene/level/ZorSceneLoader.h>
#include <unistd.h>

namespace {

using leveltest::LevelBytes;
using leveltest::Spoil;
using leveltest::Spot;
using scene::NumberFault;

constexpr std::uint32_t kQuietNaN = 0x7FC00000u;
constexpr std::uint32_t kNaNWithPayload = 0xFFC12345u; // negative, with bits of its own
constexpr std::uint32_t kSignallingNaN = 0x7F800001u;
constexpr std::uint32_t kSignallingNaNWithPayload = 0xFF812345u; // arithmetic would make it quiet
constexpr std::uint32_t kInfinity = 0x7F800000u;
constexpr std::uint32_t kMinusInfinity = 0xFF800000u;
const std::uint32_t kHuge = std::bit_cast<std::uint32_t>(1e19f); // a quaternion that scales by 1e38

std::unique_ptr<CZorScene2> Load(const LevelBytes& bytes) {
    CZorSceneLoader loader(nullptr, nullptr);
    return std::unique_ptr<CZorScene2>(loader.LoadRIF(bytes.data(), bytes.size()));
}

LevelBytes Save(CZorScene2& scene) {
    RIFITEM* root = scene.BuildRifTree();
    EXPECT_TRUE(root);
    LevelBytes bytes = root ? scenetest::Compile(root) : LevelBytes{};
    if (root)
        scene::DeleteItem(root);
    return bytes;
}

// An item's own fields and those of the shape it places, as "shape N field".
std::vector<scene::FieldFault> AllFaults(const scene::UndrawableItem& item) {
    std::vector<scene::FieldFault> faults = item.faults;
    if (item.shapeFaults)
        for (const auto& f : *item.shapeFaults)
            faults.push_back({"shape " + std::to_string(item.shapeId) + " " + f.field, f.fault});
    return faults;
}

std::string Describe(const std::vector<scene::UndrawableItem>& items) {
    std::string text;
    for (const auto& item : items) {
        text += item.item + ":";
        for (const auto& f : AllFaults(item))
            text += " [" + f.field + " " + scene::NumberFaultText(f.fault) + "]";
        text += "\n";
    }
    return text;
}

struct UndrawableNumbersTest : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(scenetest::BindLibraries()); }
};

TEST_F(UndrawableNumbersTest, ACleanLevelHasNothingToTell) {
    auto level = Load(leveltest::CleanLevelBytes());
    ASSERT_TRUE(level);
    EXPECT_EQ(level->m_nModules + level->m_nObjects, 6u);
    const auto items = scene::FindUndrawableNumbers(*level);
    EXPECT_TRUE(items.empty()) << Describe(items);
    EXPECT_EQ(scene::DescribeUndrawableNumbers(items), "");
}

// Each spoiled number alone: the one item named, the field and what is wrong with it; the level
// read and saved keeps the word bit for bit, and a second round gives the same bytes.
TEST_F(UndrawableNumbersTest, EachSpoiledNumberIsNamedAndKeptThroughTwoSaves) {
    const struct {
        Spoil spoil;
        const char* item;
        const char* field;
        NumberFault fault;
    } cases[] = {
        {{Spot::Orientation, "hall", 1, kQuietNaN}, "Module \"hall\"", "orientation", NumberFault::NaN},
        {{Spot::Orientation, "tower", 3, kInfinity},
         "Module \"tower\"",
         "orientation",
         NumberFault::Infinite},
        {{Spot::Orientation, "crate", 0, kSignallingNaN},
         "Object \"crate\"",
         "orientation",
         NumberFault::NaN},
        {{Spot::Orientation, "chair", 0, kHuge},
         "Object \"chair\"",
         "orientation (world coordinates)",
         NumberFault::TooLarge},
        {{Spot::Acoustics, "barrel", 0, kNaNWithPayload}, "Object \"barrel\"", "acoustics", NumberFault::NaN},
        {{Spot::Radius, "5", 0, kMinusInfinity}, "Object \"lamp\"", "shape 5 radius", NumberFault::Infinite},
        {{Spot::VertexNormal, "6", 4, kQuietNaN},
         "Object \"chair\"",
         "shape 6 vertex normals",
         NumberFault::NaN},
        {{Spot::PolygonNormal, "3", 2, kInfinity},
         "Object \"crate\"",
         "shape 3 polygon normals",
         NumberFault::Infinite},
        {{Spot::TexCoord, "4", 1, kSignallingNaNWithPayload},
         "Object \"barrel\"",
         "shape 4 texture coordinates",
         NumberFault::NaN},
        {{Spot::TexCoord, "2", 0, kInfinity},
         "Module \"tower\"",
         "shape 2 texture coordinates",
         NumberFault::Infinite},
        {{Spot::Radius, "99", 0, kQuietNaN}, "Shape 99", "radius", NumberFault::NaN},
        {{Spot::ReverbMix, "", 0, kNaNWithPayload}, "Scene settings", "reverb mix", NumberFault::NaN},
        {{Spot::EnvScale, "", 0, kInfinity}, "Scene settings", "environment scale", NumberFault::Infinite},
    };
    const LevelBytes clean = leveltest::CleanLevelBytes();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + c.field);
        const LevelBytes spoiled = leveltest::SpoilLevel(clean, {c.spoil});
        auto level = Load(spoiled);
        ASSERT_TRUE(level);
        const auto items = scene::FindUndrawableNumbers(*level);
        ASSERT_EQ(items.size(), 1u) << Describe(items);
        EXPECT_EQ(items[0].item, c.item);
        const auto faults = AllFaults(items[0]);
        ASSERT_EQ(faults.size(), 1u) << Describe(items);
        EXPECT_EQ(faults[0].field, c.field);
        EXPECT_EQ(faults[0].fault, c.fault);
        const std::string text = scene::DescribeUndrawableNumbers(items);
        EXPECT_NE(text.find(std::string(c.item) + ": " + c.field + " " + scene::NumberFaultText(c.fault)),
                  std::string::npos)
            << text;

        // Nothing read is changed: the first save holds the word bit for bit as the file did,
        // and reading and saving that twice more gives the same bytes again.
        const LevelBytes first = Save(*level);
        EXPECT_TRUE(leveltest::HoldsSpoil(spoiled, c.spoil));
        EXPECT_TRUE(leveltest::HoldsSpoil(first, c.spoil));
        auto again = Load(first);
        ASSERT_TRUE(again);
        EXPECT_EQ(scene::FindUndrawableNumbers(*again).size(), 1u);
        auto third = Load(Save(*again));
        ASSERT_TRUE(third);
        EXPECT_TRUE(Save(*third) == first);
    }
}

// All of them at once: one message naming every item, each with all its fields.
TEST_F(UndrawableNumbersTest, OneMessageNamesEveryItemWithAllItsFaults) {
    const LevelBytes spoiled =
        leveltest::SpoilLevel(leveltest::CleanLevelBytes(), {{Spot::Orientation, "hall", 0, kQuietNaN},
                                                             {Spot::Orientation, "chair", 2, kHuge},
                                                             {Spot::Acoustics, "barrel", 0, kInfinity},
                                                             {Spot::TexCoord, "4", 3, kQuietNaN},
                                                             {Spot::Radius, "99", 0, kInfinity},
                                                             {Spot::ReverbMix, "", 0, kQuietNaN},
                                                             {Spot::EnvScale, "", 0, kQuietNaN}});
    auto level = Load(spoiled);
    ASSERT_TRUE(level);
    const auto items = scene::FindUndrawableNumbers(*level);
    const std::string text = scene::DescribeUndrawableNumbers(items);
    EXPECT_EQ(items.size(), 5u) << text;
    EXPECT_EQ(text.rfind("5 items of this level hold numbers that cannot be drawn", 0), 0u) << text;
    for (const char* line :
         {"Module \"hall\": orientation NaN", "Object \"chair\": orientation (world coordinates) too large",
          "Object \"barrel\": acoustics infinite, shape 4 texture coordinates NaN",
          "Shape 99: radius infinite", "Scene settings: environment scale NaN, reverb mix NaN"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    for (const char* clean : {"tower", "crate", "lamp"})
        EXPECT_EQ(text.find(clean), std::string::npos) << clean;
}

// A long list is cut to a readable length and counts the rest.
TEST_F(UndrawableNumbersTest, ALongListShowsTwelveAndCountsTheRest) {
    std::vector<scene::UndrawableItem> items;
    for (int i = 0; i < 15; ++i)
        items.push_back({"Object \"o" + std::to_string(i) + "\"", {{"orientation", NumberFault::NaN}}});
    items.push_back({"Object \"\"", {{"orientation", NumberFault::Infinite}}});
    const std::string text = scene::DescribeUndrawableNumbers(items);
    EXPECT_NE(text.find("Object \"o11\": orientation NaN"), std::string::npos);
    EXPECT_EQ(text.find("o12"), std::string::npos);
    EXPECT_NE(text.find("\r\n... and 4 more"), std::string::npos) << text;
    EXPECT_EQ(scene::DescribeUndrawableNumbers(items, 20).find("... and"), std::string::npos);
}

// Where the world coordinates of an object end: finite and inside the level's range, or not.
TEST_F(UndrawableNumbersTest, PlacementsPastTheLevelsRangeDoNotFit) {
    auto level = Load(leveltest::CleanLevelBytes());
    ASSERT_TRUE(level);
    const CZorObject2* hall = level->m_pModules;
    ASSERT_TRUE(hall && hall->m_pShape);
    const float unit[4] = {0, 0, 0, 1};
    const float turned[4] = {0, 0.70710678f, 0, 0.70710678f};
    const float stretching[4] = {0, 0, 20, 1}; // stretches the shape's few units by about 800
    const float scaling[4] = {0, 0, 4e4f, 1};  // by about 3.2e9
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float notANumber[4] = {0, nan, 0, 1};
    const struct {
        float position[3];
        const float* orientation;
        bool fits;
    } cases[] = {
        {{0, 0, 0}, unit, true},
        {{2147483000.0f, 0, 0}, turned, true},
        {{0, 0, 0}, stretching, true},
        {{2147483520.0f, 0, 0}, stretching, false}, // the shape reaches past 2^31
        {{-2147483520.0f, 0, 0}, unit, true},
        {{-2147483520.0f, 0, 0}, stretching, false},
        {{0, 0, 0}, scaling, false},
        {{0, 0, 0}, notANumber, false},
        {{nan, 0, 0}, unit, false},
        {{3e9f, 0, 0}, unit, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position[0]);
        EXPECT_EQ(scene::ObjectPlacementFits(*hall, c.position, c.orientation), c.fits);
    }
}

} // namespace

namespace {

// A move that would take an item past the level's range, or make its position no number, leaves
// it where it is; an object that cannot be drawn may still be moved within the range.
TEST_F(UndrawableNumbersTest, MovesPastTheLevelsRangeLeaveTheItemWhereItIs) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const LevelBytes spoiled =
        leveltest::SpoilLevel(leveltest::CleanLevelBytes(), {{Spot::Orientation, "tower", 2, kQuietNaN}});
    const struct {
        const char* name;
        const char* object;
        float dx;
        bool moves;
    } cases[] = {
        {"a step", "hall", 500, true},
        {"past the range", "hall", 1e10f, false},
        {"to the range's end", "hall", 2147483520.0f - 1000.0f, true},
        {"one float past it", "hall", 2147483520.0f - 1000.0f + 256.0f, false},
        {"by no number", "hall", nan, false},
        {"an object that cannot be drawn, a step", "tower", 500, true},
        {"an object that cannot be drawn, past the range", "tower", -3e9f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto level = Load(spoiled);
        ASSERT_TRUE(level);
        CZorObject2* object = level->m_pModules;
        while (object && std::string(object->GetName()) != c.object)
            object = object->m_pNext;
        ASSERT_TRUE(object);
        auto* light = new CZorLight2;
        light->m_vLightPosition[0] = 2e9f;
        level->AddLight(light, nullptr);
        auto* node = new CSelectionItem;
        node->SetObject(object);
        auto* lightNode = new CSelectionItem;
        lightNode->SetLight(light);
        node->Append(lightNode);
        level->ReplaceSelection(node);
        const float before = object->m_vPosition[0];
        level->MoveSelection(c.dx, 0, 0);
        if (c.moves)
            EXPECT_EQ(object->m_vPosition[0], before + c.dx);
        else
            EXPECT_EQ(object->m_vPosition[0], before);
        // The light at 2e9 goes along only where it stays inside the range.
        const float lightMoved = 2e9f + c.dx;
        EXPECT_EQ(light->m_vLightPosition[0], lightMoved > -2e9f && lightMoved < 2.1e9f ? lightMoved : 2e9f);
        EXPECT_TRUE(scene::FitsLevelPositions(object->m_vPosition, 3));
        delete level->m_pSelection; // the scene's own, deleted by its owner
        level->m_pSelection = nullptr;
    }
}

} // namespace

namespace {

// Many objects placing one shape of many sub-shapes whose radius is NaN: the shape's faults are
// found once and shared, the message names them on the first line that meets the shape, each
// line names a few fields and counts the rest, names are cut and their control characters
// escaped, and the whole stays within a few kilobytes.
TEST_F(UndrawableNumbersTest, TheMessageIsBoundedAndNamesAShapesFaultsOnce) {
    constexpr int kSubShapes = 3000;
    constexpr int kObjects = 40;
    scenetest::ShapeSpec spec = scenetest::SimpleShape();
    spec.id = 1;
    spec.hasMorph = true;
    scenetest::ShapeSpec sub = scenetest::SimpleShape();
    sub.names.clear();
    sub.radius = sub.centreRadius = std::numeric_limits<float>::quiet_NaN();
    spec.subShapes.assign(kSubShapes, sub);
    scenetest::Tree item(scenetest::BuildShape(spec));
    CZorSceneLoader loader(nullptr, nullptr);
    std::unique_ptr<CZorScene2> level(loader.CreateEmptyScene());
    auto* shape = new CZorShape(nullptr);
    ASSERT_TRUE(shape->Read(item.get(), false));
    ASSERT_EQ(shape->m_SubShapes.size(), std::size_t(kSubShapes));
    level->m_pShapes = shape;
    const std::string forged = "Forged\n... and 0 more";
    const std::string longName(60000, 'x');
    CZorObject2* last = nullptr;
    for (int i = 0; i < kObjects; ++i) {
        auto* object = new CZorObject2(nullptr);
        object->SetName(i == 0 ? "Cr\xfcte" : i == 1 ? forged.c_str() : i == 2 ? longName.c_str() : "Crate");
        object->m_dwShapeId = 1;
        object->m_pShape = shape;
        object->m_qOrientation[0] = i == 3 ? std::numeric_limits<float>::quiet_NaN() : 0.0f;
        (last ? last->m_pNext : level->m_pObjects) = object;
        object->m_pPrev = last;
        last = object;
    }

    const auto items = scene::FindUndrawableNumbers(*level);
    ASSERT_EQ(items.size(), std::size_t(kObjects));
    for (const auto& found : items) {
        ASSERT_TRUE(found.shapeFaults);
        EXPECT_EQ(found.shapeFaults.get(), items[0].shapeFaults.get()); // held once
        EXPECT_EQ(found.shapeId, 1u);
    }
    EXPECT_EQ(items[0].shapeFaults->size(), std::size_t(kSubShapes));
    EXPECT_EQ(items[0].item, "Object \"Cr\xc3\xbcte\"");
    EXPECT_EQ(items[1].item, "Object \"Forged\\n... and 0 more\"");

    const std::string text = scene::DescribeUndrawableNumbers(items);
    EXPECT_LE(text.size(), scene::kLongestUndrawableMessage);
    std::vector<std::string> lines;
    for (std::size_t from = 0;;) {
        const std::size_t end = text.find("\r\n", from);
        lines.push_back(text.substr(from, end - from));
        if (end == std::string::npos)
            break;
        from = end + 2;
    }
    ASSERT_EQ(lines.size(), 14u) << text; // the sentence, twelve items, the count of the rest
    EXPECT_EQ(lines[0].rfind("40 items of this level hold", 0), 0u);
    EXPECT_EQ(lines[1],
              "Object \"Cr\xc3\xbcte\": shape 1 sub-shape 1 radius NaN, shape 1 sub-shape 2 radius NaN, "
              "shape 1 sub-shape 3 radius NaN, shape 1 sub-shape 4 radius NaN and 2996 more");
    EXPECT_EQ(lines[2], "Object \"Forged\\n... and 0 more\": shape 1 as named above");
    EXPECT_EQ(lines[3].rfind("Object \"xxxx", 0), 0u);
    EXPECT_LT(lines[3].size(), 120u);
    EXPECT_EQ(lines[4], "Object \"Crate\": orientation NaN, shape 1 as named above");
    EXPECT_EQ(lines[13], "... and 28 more");
    for (std::size_t i = 1; i + 1 < lines.size(); ++i)
        EXPECT_NE(lines[i].rfind("... and", 0), 0u) << lines[i];
}

// However the items are made, the message stays within its bound: lines that would pass it are
// counted with the rest.
TEST_F(UndrawableNumbersTest, LongItemsAreCountedRatherThanShownPastTheBound) {
    std::vector<scene::UndrawableItem> items;
    for (int i = 0; i < 12; ++i) {
        scene::UndrawableItem item{"Object \"" + std::string(250, 'n') + "\"", {}};
        for (int f = 0; f < 6; ++f)
            item.faults.push_back({std::string(300, 'f'), NumberFault::NaN});
        items.push_back(std::move(item));
    }
    const std::string text = scene::DescribeUndrawableNumbers(items);
    EXPECT_LE(text.size(), scene::kLongestUndrawableMessage);
    EXPECT_NE(text.find(" and 2 more\r\n"), std::string::npos) << text; // six fields, four named
    const std::size_t tail = text.rfind("\r\n... and ");
    ASSERT_NE(tail, std::string::npos);
    EXPECT_GT(std::stoul(text.substr(tail + 10)), 0u);
}

// A texture coordinate that the texture's size cannot give back once normalised (a denormal
// flushed to 0 by the division, both signs) comes back bit for bit from a save: it is no fault.
TEST_F(UndrawableNumbersTest, ANumberTheScaleCannotHoldComesBackAsRead) {
    for (const std::uint32_t bits : {0x00000001u, 0x80000001u, 0x00000003u}) {
        SCOPED_TRACE(bits);
        const Spoil spoil{Spot::TexCoord, "4", 1, bits};
        const LevelBytes spoiled = leveltest::SpoilLevel(leveltest::CleanLevelBytes(), {spoil});
        auto level = Load(spoiled);
        ASSERT_TRUE(level);
        EXPECT_TRUE(scene::FindUndrawableNumbers(*level).empty());
        const LevelBytes first = Save(*level);
        EXPECT_TRUE(leveltest::HoldsSpoil(first, spoil));
        // Each load reverses the chains: two more rounds give the first bytes again.
        auto again = Load(first);
        ASSERT_TRUE(again);
        auto third = Load(Save(*again));
        ASSERT_TRUE(third);
        EXPECT_TRUE(Save(*third) == first);
    }
}

} // namespace
