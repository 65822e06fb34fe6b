// Loading and saving levels: the layout, the load-save-load-save round trip and bad files.

#include "SceneTestSupport.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <packwell/Packwell.h>
#include <scene/ModuleSlots.h>
#include <scene/RifAccess.h>
#include <scene/ZorShape.h>
#include <scene/items/LightSet.h>
#include <scene/items/ZorPlacedObjectLight2.h>
#include <scene/items/ZorSoundManager.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <scene/level/ZorSceneLoader.h>

using namespace scenetest;

namespace {

class SceneFileTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(BindLibraries());
        dir = std::filesystem::temp_directory_path() /
              ("level-files-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Path(const char* name) const { return (dir / name).string(); }
    std::filesystem::path dir;
};

Bytes ReadLevel(const std::string& path) {
    DWORD size = 0;
    void* data = g_pfnDecompressRIFFile(path.c_str(), &size);
    if (!data)
        return {};
    Bytes bytes(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    g_pfnReleaseMemory(data);
    return bytes;
}

std::unique_ptr<CZorScene2> Load(const Bytes& bytes) {
    CZorSceneLoader loader(nullptr, nullptr);
    return std::unique_ptr<CZorScene2>(loader.LoadRIF(bytes.data(), bytes.size()));
}

struct Counts {
    std::uint32_t modules = 0, objects = 0, shapes = 0, sounds = 0, placedLights = 0;
    bool operator==(const Counts&) const = default;
};

Counts CountOf(const CZorScene2& s) {
    Counts c;
    for (CZorObject2* o = s.m_pModules; o; o = o->m_pNext, ++c.modules)
        c.placedLights += o->m_pPlacedLights != nullptr;
    for (CZorObject2* o = s.m_pObjects; o; o = o->m_pNext, ++c.objects)
        c.placedLights += o->m_pPlacedLights != nullptr;
    for (CZorShape* sh = s.m_pShapes; sh; sh = sh->m_pNext)
        ++c.shapes;
    return c;
}

// A level made in code: two rooms that see each other, an object with a placed light (and no
// light set), acoustic words, level records and a turned player start at the origin.
std::unique_ptr<CZorScene2> MakeLevel() {
    CZorSceneLoader loader(nullptr, nullptr);
    std::unique_ptr<CZorScene2> scene(loader.CreateEmptyScene());
    delete scene->m_pLightSet;
    scene->m_pLightSet = nullptr;
    scene->SetRIFName("castle.rif");
    for (std::uint32_t id : {1u, 2u}) {
        ShapeSpec spec = SimpleShape();
        Tree item(BuildShape(spec));
        auto* shape = new CZorShape(nullptr);
        EXPECT_TRUE(shape->Read(item.get(), false));
        shape->m_dwShapeId = id;
        shape->m_pNext = scene->m_pShapes;
        scene->m_pShapes = shape;
    }
    for (std::uint32_t id : {10u, 11u}) {
        auto* room = new CZorObject2(nullptr);
        room->SetName(id == 10 ? "Hall" : "Cellar");
        room->m_dwObjectId = id;
        room->m_dwShapeId = 1;
        room->m_dwFlags = OBJFLAG_MODULE | (id == 10 ? OBJFLAG_BASE : 0);
        room->m_nAcousticA = 3;
        room->m_fAcousticB = id == 10 ? -1.0f : 0.5f;
        const VISUALMODULE v{id == 10 ? 11u : 10u, nullptr, 0, 0};
        room->SetVisualModules(&v, 1);
        room->m_pNext = scene->m_pModules;
        scene->m_pModules = room;
    }
    auto* lamp = new CZorObject2(nullptr);
    lamp->SetName("Lamp");
    lamp->m_dwObjectId = 20;
    lamp->m_dwShapeId = 2;
    lamp->m_vPosition[0] = 300;
    auto* light = new CZorPlacedObjectLight2(lamp);
    lamp->SetPlacedLight(light);
    scene->m_pObjects = lamp;
    scene->m_nModules = 2;
    scene->m_nObjects = 1;
    scene->m_matPlayerStart.m[0][0] = 0;
    scene->m_matPlayerStart.m[0][2] = 1;
    scene->m_matPlayerStart.m[2][0] = -1;
    scene->m_matPlayerStart.m[2][2] = 0;
    scene->m_strSoundDir = "sounds\\castle";
    scene->m_dEnvScale = 2.5;
    const std::uint8_t env[kEnvironmentDataBytes] = {24, 0, 0, 0, 10, 0, 0, 0, 20, 0, 0, 0, 30};
    scene->SetEnvironmentData(env);
    const std::uint8_t gen[kGlobalGenDataBytes] = {5, 0, 0, 0, 6, 0, 0, 0, 7};
    scene->SetGlobalGenData(gen);
    return scene;
}

} // namespace

TEST_F(SceneFileTest, LoadSaveLoadSaveKeepsTheLevel) {
    auto made = MakeLevel();
    ASSERT_TRUE(made->SaveRIF(Path("0.rif")));
    const Bytes file0 = ReadLevel(Path("0.rif"));
    ASSERT_FALSE(file0.empty());
    std::vector<Bytes> files{file0};
    std::vector<Counts> counts{CountOf(*made)};
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        auto scene = Load(files.back());
        ASSERT_TRUE(scene);
        counts.push_back(CountOf(*scene));
        EXPECT_EQ(scene->m_strRifName, "castle");
        EXPECT_EQ(scene->m_dEnvScale, 2.5);
        EXPECT_EQ(scene->m_strSoundDir, "sounds\\castle");
        ASSERT_NE(scene->m_pCurrentModule, nullptr);
        EXPECT_STREQ(scene->m_pCurrentModule->GetName(), "Hall");
        EXPECT_EQ(scene->m_matPlayerStart.m[0][2], 1);
        EXPECT_EQ(scene->m_matPlayerStart.m[2][0], -1);
        EXPECT_EQ(scene->m_vPlayerStart[0], 0);
        ASSERT_NE(scene->m_pEnvironmentData, nullptr);
        EXPECT_EQ(scene->m_pEnvironmentData[12], 30);
        ASSERT_NE(scene->m_pGlobalGenData, nullptr);
        EXPECT_EQ(scene->m_pGlobalGenData[8], 7);
        for (CZorObject2* m = scene->m_pModules; m; m = m->m_pNext) {
            EXPECT_EQ(m->m_nAcousticA, 3);
            ASSERT_EQ(m->m_nVisualCount, 1u);
            EXPECT_NE(m->m_pVisualModules[0].pObject, nullptr);
            EXPECT_NE(m->m_pShape, nullptr);
        }
        const std::string out = Path(("r" + std::to_string(round) + ".rif").c_str());
        ASSERT_TRUE(scene->SaveRIF(out));
        files.push_back(ReadLevel(out));
    }
    for (const Counts& c : counts) {
        EXPECT_EQ(c, counts[0]);
    }
    EXPECT_EQ(counts[0].placedLights, 1u);
    // Every load reverses the chains, so two cycles give the same bytes back.
    EXPECT_EQ(files[2], files[0]);
    EXPECT_EQ(files[3], files[1]);
}

TEST_F(SceneFileTest, EmptySceneLayoutAndBadFiles) {
    CZorSceneLoader loader(nullptr, nullptr);
    std::unique_ptr<CZorScene2> empty(loader.CreateEmptyScene());
    ASSERT_TRUE(empty->SaveRIF(Path("new.rif")));
    const Bytes bytes = ReadLevel(Path("new.rif"));
    Tree tree(Parse(bytes));
    ASSERT_TRUE(tree);
    RIFITEM* env = scene::FindChild(tree.get(), "REBENVDT");
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(ChildPayload(env, "RIFNAME"), (Bytes{'u', 'n', 't', 'i', 't', 'e', 'l', 'e', 'd', 0, 0, 0}));
    EXPECT_EQ(ChildPayload(env, "ENDTHEAD"),
              (Bytes{0, 0, 0, 0, 'P', 'l', 'a', 'y', 'e', 'r', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 48, 0, 0, 0}));
    EXPECT_NE(scene::FindChild(env, "SPECLOBJ"), nullptr);
    EXPECT_NE(scene::FindChild(env, "LIGHTSET"), nullptr);
    EXPECT_EQ(ChildPayload(env, "BMPNAMES").size() >= 4, true);
    EXPECT_EQ(scene::FindChild(env, "ENVSDSCL"), nullptr);

    // A folder that does not exist: a failure, and nothing else is touched.
    EXPECT_FALSE(empty->SaveRIF(Path("missing/dir/level.rif")));
    // Saving over an existing file replaces it.
    empty->SetRIFName("second.rif");
    ASSERT_TRUE(empty->SaveRIF(Path("new.rif")));
    EXPECT_NE(ReadLevel(Path("new.rif")), bytes);

    // Every prefix of a level either loads or fails cleanly.
    auto made = MakeLevel();
    ASSERT_TRUE(made->SaveRIF(Path("full.rif")));
    const Bytes full = ReadLevel(Path("full.rif"));
    for (std::size_t n = 0; n < full.size(); n += 7) {
        Bytes prefix(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        auto scene = Load(prefix);
        (void)scene;
    }
    Bytes noEnv = Compile(Tree(scene::CreateFolder("REBINFF2")).get());
    EXPECT_EQ(Load(noEnv), nullptr);
    EXPECT_EQ(Load(Bytes{1, 2, 3}), nullptr);
}
