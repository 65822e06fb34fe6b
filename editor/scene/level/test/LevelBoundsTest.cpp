// What a level may hold in world space: a shape placed by many objects is bounded by the
// vertices all its objects would hold, when a level is loaded and when objects are merged into
// one, and a level or a merge past the bound is refused whole.

#include "GeneratedLevel.h"
#include "LimitedChild.h"
#include "SceneTestSupport.h"

#include <bindings/ModuleSlots.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <platform/Direct3D.h>
#include <scene/SceneMessage.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/ZorTextureList.h>
#include <scene/items/LightSet.h>
#include <scene/level/LevelFile.h>
#include <scene/level/WorldVertexLimit.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <scene/level/ZorSceneLoader.h>
#include <unistd.h>

using namespace scenetest;

namespace {

constexpr std::uint32_t kTriangles = 1000;
// Each object holds its shape's triangles filled (3 vertices) and outlined (4).
constexpr std::uint64_t kPerObject = std::uint64_t(kTriangles) * 7;
// The most objects placing the shape that a level may have.
constexpr std::uint32_t kMostObjects = std::uint32_t(scene::kMaxLevelWorldVertices / kPerObject);

struct Messages {
    std::vector<std::string> texts;
};

class MessageCapture {
public:
    MessageCapture() {
        m_previous = SetSceneMessageHook(
            [](void* context, const char* text, const char*, UINT) -> int {
                static_cast<Messages*>(context)->texts.push_back(text);
                return 1;
            },
            &m_messages);
    }
    ~MessageCapture() { SetSceneMessageHook(m_previous); }
    const std::vector<std::string>& texts() const { return m_messages.texts; }

private:
    Messages m_messages;
    SceneMessageHook m_previous = nullptr;
};

std::unique_ptr<CZorScene2> OneShapeManyPlaces(std::uint32_t objects, const char* texture) {
    return leveltest::ShapePlacedManyTimes(kTriangles, objects, texture);
}

// The merge dialog's choice: every object of the other level, as modules.
bool TakeAll(RIFITEM* root, std::vector<RIFITEM*>& items, int& mode) {
    for (RIFITEM* item = g_pfnFindFirstRifItem(root, "RBOBJECT"); item; item = g_pfnFindNextRifItem(item))
        items.push_back(item);
    mode = 0;
    return true;
}

struct Counts {
    std::uint32_t modules = 0, linked = 0, shapes = 0, textures = 0;
    bool operator==(const Counts&) const = default;
};

// Used by the out-of-memory tests, which a sanitizer build leaves out.
[[maybe_unused]] Counts CountsOf(const CZorScene2& scene) {
    Counts c;
    c.modules = scene.m_nModules;
    for (CZorObject2* o = scene.m_pModules; o; o = o->m_pNext)
        ++c.linked;
    for (CZorShape* s = scene.m_pShapes; s; s = s->m_pNext)
        ++c.shapes;
    c.textures = scene.m_pTextures ? scene.m_pTextures->Count() : 0;
    return c;
}

class LevelBoundsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(BindLibraries());
        dir = std::filesystem::temp_directory_path() /
              ("level-bounds-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    // Saves a level of `objects` places of one shape and returns its path.
    std::string Write(const std::string& name, std::uint32_t objects, const char* texture = "wall.rim") {
        MessageCapture quiet; // its texture is missing: that is not what is looked at here
        auto scene = OneShapeManyPlaces(objects, texture);
        EXPECT_TRUE(scene::SaveLevelFile(*scene, Path(name)));
        return Path(name);
    }
    std::filesystem::path dir;
};

TEST(WorldVertexLimit, CountsEveryPlaceOfAShapeAndEachShapeOnce) {
    MessageCapture quiet;
    auto scene = OneShapeManyPlaces(5, "wall.rim");
    EXPECT_EQ(scene::ShapeWorldVertices(*scene->m_pShapes), kPerObject);
    EXPECT_EQ(scene::WorldVertexCount({scene->m_pModules, scene->m_pObjects}), 5 * kPerObject);
    EXPECT_EQ(scene::WorldVertexCount({nullptr}), 0u);
    // An object without a shape holds nothing.
    scene->m_pModules->m_pShape = nullptr;
    EXPECT_EQ(scene::WorldVertexCount({scene->m_pModules}), 4 * kPerObject);
}

// The level's file holds the shape once, whatever the number of its places: the largest number
// the bound allows loads, one more is refused with the reason, and no scene is made of it.
TEST_F(LevelBoundsTest, ALevelPastTheWorldVertexLimitIsRefused) {
    const struct {
        std::uint32_t objects;
        bool loads;
    } cases[] = {{kMostObjects, true}, {kMostObjects + 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.objects);
        const std::string file = Write("places-" + std::to_string(c.objects) + ".rif", c.objects);
        EXPECT_LT(std::filesystem::file_size(file), std::uintmax_t(1) << 20);
        MessageCapture quiet;
        const scene::LevelRead level = scene::ReadLevelFile(file);
        EXPECT_EQ(bool(level), c.loads) << level.reason;
        if (c.loads) {
            EXPECT_EQ(level.scene->m_nModules, c.objects);
            continue;
        }
        EXPECT_EQ(level.error, scene::LevelFileError::Unreadable);
        EXPECT_NE(level.reason.find(file + ": the level's objects would hold " +
                                    std::to_string(std::uint64_t(c.objects) * kPerObject) +
                                    " world-space vertices, more than the 16777216 a level may have"),
                  std::string::npos)
            << level.reason;
    }
}

// With a device, every object builds its buffers: a level past the bound would take some 570 MB
// of them and more. It is refused before one is made, in well under a third of that.
TEST_F(LevelBoundsTest, ARefusedLevelMakesNoVertexBuffers) {
    const std::string file = Write("too-many.rif", kMostObjects + 1);
    EXPECT_TRUE(RunsInLimitedChild(std::size_t(160) << 20, 0, [&] {
        DeviceRig rig;
        MessageCapture quiet;
        const scene::LevelRead level = scene::ReadLevelFile(file, rig.device);
        return !level && level.reason.find("world-space vertices") != std::string::npos;
    }));
}

// Merging objects that would take the level past the bound merges nothing: the objects, shapes
// and textures the merge read are taken back, and the message says the objects did not come in.
// A merge within the bound goes in whole.
TEST_F(LevelBoundsTest, AMergePastTheWorldVertexLimitChangesNothing) {
    const std::uint32_t inTarget = kMostObjects - 100;
    const std::string target = Write("target.rif", inTarget);
    const struct {
        std::uint32_t merged;
        bool fits;
    } cases[] = {{101, false}, {100, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.merged);
        const std::string other = Write("other-" + std::to_string(c.merged) + ".rif", c.merged, "merged.rim");
        MessageCapture messages;
        scene::LevelRead level = scene::ReadLevelFile(target);
        ASSERT_TRUE(level) << level.reason;
        CZorScene2& scene = *level.scene;
        const std::uint32_t textures = scene.m_pTextures->Count();
        const std::size_t messagesBefore = messages.texts().size();
        EXPECT_TRUE(scene.MergeRIF(other, TakeAll));
        std::uint32_t shapes = 0, modules = 0;
        for (CZorShape* s = scene.m_pShapes; s; s = s->m_pNext)
            ++shapes;
        for (CZorObject2* o = scene.m_pModules; o; o = o->m_pNext)
            ++modules;
        EXPECT_EQ(scene.m_nModules, inTarget + (c.fits ? c.merged : 0));
        EXPECT_EQ(modules, scene.m_nModules);
        EXPECT_EQ(shapes, c.fits ? 2u : 1u);
        EXPECT_EQ(scene.m_pTextures->Count(), textures + (c.fits ? 1 : 0));
        EXPECT_EQ(scene.m_pTextures->FindByName("merged.rim") != nullptr, c.fits);
        EXPECT_EQ(scene::WorldVertexCount({scene.m_pModules, scene.m_pObjects}),
                  std::uint64_t(scene.m_nModules) * kPerObject);
        const std::vector<std::string> shown(messages.texts().begin() + long(messagesBefore),
                                             messages.texts().end());
        bool refusal = false;
        for (const std::string& text : shown)
            refusal =
                refusal || text.rfind("Could not load scene data !\r\nThe objects were not merged: with them "
                                      "the level's objects would hold",
                                      0) == 0;
        EXPECT_EQ(refusal, !c.fits);
    }
}

#if !defined(__SANITIZE_ADDRESS__)
// Running out of memory while merged objects build their vertex buffers (2,000 objects within the
// bound, some 470 MB of buffers, in 128 MB): the merge stops, and what it had read is taken back
// before anything of it was linked in. The level is as it was, its light set current again.
TEST_F(LevelBoundsTest, RunningOutOfMemoryInAMergeLeavesTheLevelAsItWas) {
    const std::string target = Write("small.rif", 3);
    const std::string other = Write("big.rif", 2000, "merged.rim");
    EXPECT_TRUE(RunsInLimitedChild(std::size_t(128) << 20, 0, [&] {
        DeviceRig rig;
        MessageCapture quiet;
        scene::LevelRead level = scene::ReadLevelFile(target, rig.device);
        if (!level)
            return false;
        CZorScene2& scene = *level.scene;
        const Counts before = CountsOf(scene);
        CLightSet* const lightSet = g_pCurrentLightSet;
        bool outOfMemory = false;
        try {
            scene.MergeRIF(other, TakeAll);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
        return outOfMemory && CountsOf(scene) == before && !scene.m_pTextures->FindByName("merged.rim") &&
               !scene.m_bBusy && g_pCurrentLightSet == lightSet;
    }));
}
#endif

} // namespace
