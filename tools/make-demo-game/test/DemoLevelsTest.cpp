// The demo levels: what `rif info` reports for them, that they load into the scene they were
// built as, that every second load and save gives the same file back, and that
// every truncated copy of one fails cleanly.

#include "DemoGame.h"
#include "SceneTestSupport.h"

#include <algorithm>
#include <array>
#include <bindings/ModuleSlots.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <random>
#include <scene/TextureImages.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/ZorTexture.h>
#include <scene/ZorTextureList.h>
#include <scene/items/LightSet.h>
#include <scene/items/ZorParticleGenerator.h>
#include <scene/items/ZorPlacedObjectLight2.h>
#include <scene/items/ZorSoundManager.h>
#include <scene/items/ZorSoundObject.h>
#include <scene/items/ZorSpawnPoint2.h>
#include <scene/level/LevelFile.h>
#include <scene/level/VisibilityDetector.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <scene/level/ZorSceneLoader.h>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using scenetest::Bytes;

namespace {

class DemoLevels : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(scenetest::BindLibraries());
        s_root = fs::temp_directory_path() / ("demo-levels-test-" + std::to_string(getpid()));
        fs::remove_all(s_root);
        demo::writeDemoGame(s_root / "game", {});
    }
    static void TearDownTestSuite() { fs::remove_all(s_root); }
    static fs::path Level(const std::string& name) { return s_root / "game" / demo::kLevelFolder / name; }
    static fs::path s_root;
};
fs::path DemoLevels::s_root;

Bytes Decompressed(const fs::path& path) {
    return scene::ReadLevelBytes(path.string()).bytes.ToVector();
}

std::unique_ptr<CZorScene2> Load(const Bytes& bytes) {
    CZorSceneLoader loader(nullptr, nullptr);
    return std::unique_ptr<CZorScene2>(loader.LoadRIF(bytes.data(), bytes.size()));
}

template <class T> std::size_t Length(const T* item) {
    std::size_t n = 0;
    for (; item; item = item->m_pNext)
        ++n;
    return n;
}

// The lines `rif info FILE` prints, by label.
std::map<std::string, std::string> RifInfo(const fs::path& level, const fs::path& out) {
    const std::string command =
        "'" + std::string(RIF_PATH) + "' info '" + level.string() + "' > '" + out.string() + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    std::map<std::string, std::string> values;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) {
        const auto at = line.find_last_of(' ');
        if (at != std::string::npos)
            values[line.substr(0, at)] = line.substr(at + 1);
    }
    return values;
}

} // namespace

TEST_F(DemoLevels, RifInfoPrintsTheCountsOfEachLevel) {
    struct Expected {
        const char* file;
        std::map<std::string, std::string> values;
    };
    const Expected table[] = {
        {"outpost.rif",
         {{"modules", "7"},
          {"objects", "16"},
          {"shapes", "11"},
          {"polygons", "160"},
          {"textures", "11"},
          {"lights", "9"},
          {"placed lights", "4"},
          {"spawn points", "7"},
          {"sound objects", "3"},
          {"particle generators", "2"},
          {"rif name", "outpost"},
          {"stored", "compressed"},
          {"not saved", "none"}}},
        {"station.rif",
         {{"modules", "4"},
          {"objects", "8"},
          {"shapes", "7"},
          {"polygons", "104"},
          {"textures", "11"},
          {"lights", "4"},
          {"placed lights", "3"},
          {"spawn points", "6"},
          {"sound objects", "3"},
          {"particle generators", "2"},
          {"rif name", "station"},
          {"stored", "compressed"},
          {"not saved", "none"}}},
        {"cellar.rif",
         {{"modules", "2"},
          {"objects", "1"},
          {"shapes", "3"},
          {"polygons", "42"},
          {"textures", "11"},
          {"lights", "1"},
          {"placed lights", "1"},
          {"spawn points", "2"},
          {"sound objects", "1"},
          {"particle generators", "0"},
          {"rif name", "cellar"},
          {"stored", "compressed"},
          {"not saved", "none"}}},
    };
    ASSERT_EQ(demo::demoLevels().size(), std::size(table));
    for (const Expected& e : table) {
        SCOPED_TRACE(e.file);
        EXPECT_EQ(RifInfo(Level(e.file), s_root / "info.txt"), e.values);
    }
}

// Each cycle reverses the chained items among their siblings (every demo level has several), so
// every second one gives the very file back.
TEST_F(DemoLevels, EverySecondResaveGivesTheSameFile) {
    for (const std::string& name : demo::demoLevels()) {
        SCOPED_TRACE(name);
        std::vector<Bytes> files{Decompressed(Level(name))};
        ASSERT_FALSE(files[0].empty());
        for (int round = 1; round <= 4; ++round) {
            SCOPED_TRACE(round);
            auto scene = Load(files.back());
            ASSERT_TRUE(scene);
            const fs::path out = s_root / ("resaved-" + std::to_string(round) + "-" + name);
            ASSERT_TRUE(scene::SaveLevelFile(*scene, out.string()));
            files.push_back(Decompressed(out));
            EXPECT_EQ(files.back().size(), files[0].size());
            if (round >= 2) {
                EXPECT_EQ(files[round], files[round - 2]);
            }
        }
        EXPECT_NE(files[1], files[0]);
    }
}

// Each shape is built face after face, grouped by texture, every face with three vertices of its
// own (face k has vertices 3k to 3k + 2): the editor links the polygons it reads by texture, and
// the file is written so that the chain it makes is the order they were built in.
TEST_F(DemoLevels, EveryShapeOpensWithItsPolygonsInTheOrderTheyWereBuilt) {
    for (const std::string& name : demo::demoLevels()) {
        SCOPED_TRACE(name);
        auto scene = Load(Decompressed(Level(name)));
        ASSERT_TRUE(scene);
        std::size_t shapes = 0;
        for (const CZorShape* shape = scene->m_pShapes; shape; shape = shape->m_pNext, ++shapes) {
            std::uint32_t k = 0;
            for (const CZorPolygon2* p = shape->m_pPolygons; p; p = p->m_pNext, ++k) {
                ASSERT_EQ(p->m_Indices[0], 3 * k) << shape->m_dwShapeId;
                EXPECT_EQ(p->m_nIndex, k);
            }
            EXPECT_EQ(k, shape->m_nPolygonCount);
        }
        EXPECT_GT(shapes, 1u);
    }
}

TEST_F(DemoLevels, StationLoadsAsBuilt) {
    auto scene = Load(Decompressed(Level("station.rif")));
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->m_strRifName, "station");
    EXPECT_EQ(scene->m_strSoundDir, demo::kSoundFolder);
    ASSERT_NE(scene->m_pCurrentModule, nullptr);
    EXPECT_STREQ(scene->m_pCurrentModule->GetName(), "Hall");

    // Every module has its shape, sees its neighbours and knows its doorways; the boxes of
    // neighbours touch at the doorway.
    std::vector<std::string> modules;
    for (CZorObject2* m = scene->m_pModules; m; m = m->m_pNext) {
        modules.push_back(m->GetName());
        ASSERT_NE(m->m_pShape, nullptr) << m->GetName();
        ASSERT_GE(m->m_nAdjacentCount, 1u);
        for (std::uint32_t i = 0; i < m->m_nVisualCount; ++i) {
            EXPECT_NE(m->m_pVisualModules[i].pObject, nullptr);
            EXPECT_NE(m->m_pVisualModules[i].pObject, m) << "the detection never lists a module itself";
        }
        for (std::uint32_t i = 0; i < m->m_nAdjacentCount; ++i) {
            const ADJACENTMODULE& a = m->m_pAdjacentModules[i];
            ASSERT_NE(a.pObject, nullptr);
            // Seen through the doorway.
            const VISUALMODULE* seen = m->m_pVisualModules;
            EXPECT_TRUE(std::any_of(seen, seen + m->m_nVisualCount,
                                    [&](const VISUALMODULE& v) { return v.pObject == a.pObject; }))
                << m->GetName() << " does not see " << a.pObject->GetName();
            // The doorway lies on the boundary of both rooms' shapes as placed.
            for (CZorObject2* room : {m, a.pObject}) {
                const CZorShape* shape = room->m_pShape;
                for (int axis = 0; axis < 3; ++axis) {
                    EXPECT_GE(a.vEntryPoint[axis], room->m_vPosition[axis] + shape->m_vMin[axis]);
                    EXPECT_LE(a.vEntryPoint[axis], room->m_vPosition[axis] + shape->m_vMax[axis]);
                }
            }
        }
    }
    EXPECT_EQ(modules, (std::vector<std::string>{"Hall", "Corridor", "PumpRoom", "Store"}));
    // Rooms in game units: the hall is 8000 square and 4000 high.
    const CZorShape* hall = scene->m_pModules->m_pShape;
    EXPECT_EQ(hall->m_vMax[0] - hall->m_vMin[0], 8000);
    EXPECT_EQ(hall->m_vMax[1] - hall->m_vMin[1], 4000);

    // The pool's polygons are animated through the four water textures.
    const CZorShape* pump = scene->m_pModules->m_pNext->m_pNext->m_pShape;
    std::size_t animated = 0;
    for (CZorPolygon2* p = pump->m_pPolygons; p; p = p->m_pNext)
        if (p->IsAnimated()) {
            ++animated;
            ASSERT_EQ(p->m_dwSequenceCount, 1u);
            EXPECT_EQ(p->m_pSequences[0].dwFrameCount, 4u);
            EXPECT_NE(p->m_pSequences[0].pFrames[0].dwTextureId, p->m_pSequences[0].pFrames[3].dwTextureId);
        }
    EXPECT_EQ(animated, 2u);
    EXPECT_EQ(scene->m_pTextures->FindByName("anim\\water4.rim")->m_nWidth, 64u);

    // Spawn points of several kinds, the extended one found again by its name.
    std::map<std::uint32_t, int> types;
    bool extended = false;
    for (CZorSpawnPoint2* s = scene->m_pSpawnPoints; s; s = s->m_pNext) {
        ++types[s->m_dwNpcType];
        extended = extended || (s->m_bHasExtension && std::string(s->GetName()) == "Drone Nest");
    }
    EXPECT_EQ(types.size(), 4u);
    EXPECT_TRUE(extended);
    // Sounds keep their files without a sound device; the steam has its own sound.
    std::vector<std::string> waves;
    for (CZorSoundObject* o = scene->m_pSoundManager->m_pObjects; o; o = o->m_pNext)
        waves.push_back(o->GetWaveFile());
    EXPECT_EQ(waves, (std::vector<std::string>{"hum.wav", "machine.wav", "drip.wav"}));
    ASSERT_EQ(Length(scene->m_pParticleGenerators), 2u);
    EXPECT_TRUE(scene->m_pParticleGenerators->HasSound());
    EXPECT_STREQ(scene->m_pParticleGenerators->GetWaveFile(), "drip.wav");
    EXPECT_FALSE(scene->m_pParticleGenerators->m_pNext->HasSound());
    // The player start is turned a quarter about the vertical axis.
    EXPECT_EQ(scene->m_vPlayerStart[0], 2000);
    EXPECT_EQ(scene->m_matPlayerStart.m[0][2], -1);
    EXPECT_EQ(scene->m_matPlayerStart.m[2][0], 1);
    ASSERT_NE(scene->m_pEnvironmentData, nullptr);
    ASSERT_NE(scene->m_pGlobalGenData, nullptr);
}

// The ambient level is 16.16 fixed point: the scene settings sheet takes 0 to 65536, and a
// level lit at full ambience shows no light or shadow of its own.
TEST_F(DemoLevels, EveryLevelHasAnAmbientLevelTheSheetTakes) {
    for (const std::string& name : demo::demoLevels()) {
        SCOPED_TRACE(name);
        auto scene = Load(Decompressed(Level(name)));
        ASSERT_TRUE(scene);
        EXPECT_GT(scene->m_pLightSet->m_dwAmbience, 0u);
        EXPECT_LE(scene->m_pLightSet->m_dwAmbience, 0x4000u);
    }
}

TEST_F(DemoLevels, EveryPrefixOfALevelFailsCleanly) {
    const Bytes full = Decompressed(Level("station.rif"));
    ASSERT_GT(full.size(), 1000u);
    std::size_t loaded = 0;
    for (std::size_t n = 0; n < full.size(); ++n) {
        // A copy of exactly n bytes, so a read past its end is caught by the address sanitizer.
        std::unique_ptr<std::uint8_t[]> prefix(new std::uint8_t[n ? n : 1]);
        std::memcpy(prefix.get(), full.data(), n);
        CZorSceneLoader loader(nullptr, nullptr);
        std::unique_ptr<CZorScene2> scene(loader.LoadRIF(n ? prefix.get() : nullptr, n));
        loaded += scene != nullptr;
    }
    // A truncated chunk tree does not parse: no prefix is taken for a level.
    EXPECT_EQ(loaded, 0u);
    auto whole = Load(full);
    EXPECT_TRUE(whole);
}

TEST_F(DemoLevels, CellarStartsInsideTheRoomTurnedRound) {
    auto scene = Load(Decompressed(Level("cellar.rif")));
    ASSERT_TRUE(scene);
    // Strictly inside the 6000 x 3000 x 6000 room (its floor at y 0, its ceiling at -3000, the
    // game's y pointing down): a start on its corner sees it in one quarter of the game frame.
    const float lo[3] = {0, -3000, 0}, hi[3] = {6000, 0, 6000};
    for (int a = 0; a < 3; ++a) {
        EXPECT_GT(scene->m_vPlayerStart[a], lo[a]);
        EXPECT_LT(scene->m_vPlayerStart[a], hi[a]);
        EXPECT_EQ(scene->m_vCameraPos[a], scene->m_vPlayerStart[a]);
    }
    // The floor is below the start and the ceiling above it: every floor polygon lies at y 0,
    // and y grows downwards.
    const CZorShape* cellar = scene->m_pModules->m_pShape;
    EXPECT_EQ(cellar->m_vMax[1], 0.0f);
    EXPECT_EQ(cellar->m_vMin[1], -3000.0f);
    EXPECT_EQ(scene->m_matPlayerStart.m[0][0], -1.0f);
    EXPECT_EQ(scene->m_matPlayerStart.m[2][2], -1.0f);
    EXPECT_EQ(scene->m_matPlayerStart.m[1][1], 1.0f);
    // Without modules the marker would be gone: the cellar has two and keeps it.
    EXPECT_NE(scene->m_pPlayerStartMarker, nullptr);
    ASSERT_NE(scene->m_pObjects, nullptr);
    ASSERT_NE(scene->m_pObjects->m_pPlacedLights, nullptr);
    // The crate's lamp reaches 5000 units, not as far as a range can go.
    EXPECT_EQ(scene->m_pObjects->m_pPlacedLights->m_dwRange, 5000u);
    EXPECT_EQ(scene->m_pObjects->m_pPlacedLights->m_Light.dvRange, 5000.0f);
}

TEST_F(DemoLevels, EveryTextureAndSoundTheLevelsNameIsInTheFolder) {
    const std::string previous = GetSceneGameFolder();
    SetSceneGameFolder((s_root / "game").string());
    for (const std::string& name : demo::demoLevels()) {
        SCOPED_TRACE(name);
        auto scene = Load(Decompressed(Level(name)));
        ASSERT_TRUE(scene);
        ASSERT_NE(scene->m_pTextures, nullptr);
        EXPECT_EQ(scene->m_pTextures->Count(), demo::demoTextures().size());
        for (CZorTexture* t = scene->m_pTextures->First(); t; t = t->m_pNext)
            EXPECT_FALSE(t->IsFallback()) << t->m_strName;
        std::vector<std::string> waves;
        for (CZorSoundObject* o = scene->m_pSoundManager->m_pObjects; o; o = o->m_pNext)
            waves.push_back(o->GetWaveFile());
        for (CZorParticleGenerator* g = scene->m_pParticleGenerators; g; g = g->m_pNext)
            if (g->HasSound())
                waves.push_back(g->GetWaveFile());
        EXPECT_FALSE(waves.empty());
        for (const std::string& wave : waves)
            EXPECT_TRUE(fs::is_regular_file(s_root / "game" / "sound" / scene->m_strSoundDir / wave)) << wave;
    }
    SetSceneGameFolder(previous);
}

// The outpost is the level a new designer meets: at the game's scale, with every kind of item,
// a wide opening between two modules and a solid wall between two others.
TEST_F(DemoLevels, OutpostIsAtTheGameScaleAndSeesThroughOpeningsOnly) {
    auto scene = Load(Decompressed(Level(demo::kStartLevel)));
    ASSERT_TRUE(scene);
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    std::map<std::string, CZorObject2*> modules;
    for (CZorObject2* m = scene->m_pModules; m; m = m->m_pNext) {
        modules[m->GetName()] = m;
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], m->m_vPosition[a] + m->m_pShape->m_vMin[a]);
            hi[a] = std::max(hi[a], m->m_vPosition[a] + m->m_pShape->m_vMax[a]);
        }
    }
    EXPECT_GE(modules.size(), 6u);
    const float span = std::max(hi[0] - lo[0], hi[2] - lo[2]);
    EXPECT_GE(span, 60000.0f);
    EXPECT_LE(span, 100000.0f);
    EXPECT_GT(Length(scene->m_pLightSet->m_pLights), 4u);
    EXPECT_GT(Length(scene->m_pSpawnPoints), 4u);
    EXPECT_GE(Length(scene->m_pParticleGenerators), 1u);
    EXPECT_GE(Length(scene->m_pSoundManager->m_pObjects), 3u);
    EXPECT_STREQ(scene->m_pCurrentModule->GetName(), "Yard");

    auto lists = [](const CZorScene2& s) {
        std::map<std::string, std::vector<std::uint32_t>> seen;
        for (CZorObject2* m = s.m_pModules; m; m = m->m_pNext)
            for (std::uint32_t i = 0; i < m->m_nVisualCount; ++i)
                seen[m->GetName()].push_back(m->m_pVisualModules[i].dwId);
        return seen;
    };
    const auto stored = lists(*scene);
    auto sees = [&](const char* a, const char* b) {
        const auto it = stored.find(a);
        const std::uint32_t id = modules.at(b)->m_dwObjectId;
        return it != stored.end() && std::find(it->second.begin(), it->second.end(), id) != it->second.end();
    };
    EXPECT_TRUE(sees("Hangar", "Depot")) << "through the wide opening";
    EXPECT_TRUE(sees("Depot", "Hangar"));
    EXPECT_FALSE(sees("Depot", "PumpHouse")) << "the wall between them is solid";
    EXPECT_FALSE(sees("PumpHouse", "Depot"));
}

// Game mode draws what the visual-module lists name: in every demo level they are what
// Scene > Generate Visual Modules gives, as in a designer's level.
TEST_F(DemoLevels, EveryLevelsListsAreTheDetectionsOwn) {
    auto lists = [](const CZorScene2& s) {
        std::map<std::string, std::vector<std::uint32_t>> seen;
        for (CZorObject2* m = s.m_pModules; m; m = m->m_pNext)
            for (std::uint32_t i = 0; i < m->m_nVisualCount; ++i)
                seen[m->GetName()].push_back(m->m_pVisualModules[i].dwId);
        return seen;
    };
    for (const std::string& name : demo::demoLevels()) {
        SCOPED_TRACE(name);
        auto scene = Load(Decompressed(Level(name)));
        ASSERT_TRUE(scene);
        const auto stored = lists(*scene);
        EXPECT_FALSE(stored.empty());
        VisibilityDetector detector(*scene, demo::kDemoVisualRange);
        ASSERT_TRUE(detector.RunReference());
        detector.Apply(*scene);
        EXPECT_EQ(lists(*scene), stored);
    }
}

// The first module whose box holds the point, faces included, walking every module in order.
CZorObject2* FirstModuleHolding(const CZorScene2& scene, const float at[3]) {
    for (CZorObject2* m = scene.m_pModules; m; m = m->m_pNext)
        if (m->m_vMin[0] <= at[0] && at[0] <= m->m_vMax[0] && m->m_vMin[1] <= at[1] &&
            at[1] <= m->m_vMax[1] && m->m_vMin[2] <= at[2] && at[2] <= m->m_vMax[2])
            return m;
    return nullptr;
}

std::string NameOf(const CZorObject2* module) {
    return module ? module->GetName() : "(none)";
}

// Following the camera from the current module and its neighbours is a shortcut for the walk
// over every module: through every demo level, walking, straying outside the modules and
// jumping (to random points, module middles, doorways, and the faces, edges and corners of a
// module's box), the camera's module is the one the plain walk finds, or the previous one
// while no module holds the camera. A camera on a face stands in the first module in chain
// order whose box holds it, however it came there; a jump (a Goto, an open, a rescan) finds
// the same module. The level opens with its start module current, which need not hold the
// camera.
TEST_F(DemoLevels, FollowingTheCameraFindsTheModuleEveryModuleIsAskedFor) {
    scenetest::DeviceRig rig; // the modules' boxes come from their vertex buffers
    ASSERT_NE(rig.device, nullptr);
    std::mt19937 random(20261216);
    for (const std::string& name : demo::demoLevels()) {
        SCOPED_TRACE(name);
        scene::LevelRead level = scene::ReadLevelFile(Level(name).string(), rig.device);
        ASSERT_TRUE(level) << level.reason;
        CZorScene2& scene = *level.scene;
        std::vector<CZorObject2*> modules;
        float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
        std::vector<std::array<float, 3>> doorways;
        for (CZorObject2* m = scene.m_pModules; m; m = m->m_pNext) {
            modules.push_back(m);
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], m->m_vMin[a]);
                hi[a] = std::max(hi[a], m->m_vMax[a]);
            }
            for (std::uint32_t i = 0; i < m->m_nAdjacentCount; ++i) {
                const float* p = m->m_pAdjacentModules[i].vEntryPoint;
                doorways.push_back({p[0], p[1] + 1000.0f, p[2]});
            }
        }
        ASSERT_GE(modules.size(), 2u);
        auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(random); };

        CZorObject2* expected = scene.m_pCurrentModule;
        std::set<CZorObject2*> visited;
        int mismatches = 0;
        std::string first;
        for (int step = 0; step < 6000; ++step) {
            float* camera = scene.m_vCameraPos;
            int move = -1;
            if (step > 0) {
                move = std::uniform_int_distribution<int>(0, 39)(random);
                if (move == 0) { // anywhere in and around the level
                    for (int a = 0; a < 3; ++a) {
                        const float margin = (hi[a] - lo[a]) * 0.1f;
                        camera[a] = uniform(lo[a] - margin, hi[a] + margin);
                    }
                } else if (move == 1) { // the middle of a module
                    const CZorObject2* m = modules[random() % modules.size()];
                    for (int a = 0; a < 3; ++a)
                        camera[a] = (m->m_vMin[a] + m->m_vMax[a]) * 0.5f;
                } else if (move == 2 && !doorways.empty()) { // a doorway, on the faces two modules share
                    const auto& d = doorways[random() % doorways.size()];
                    std::copy(d.begin(), d.end(), camera);
                } else if (move <= 5) { // a face (1 axis on the box), an edge (2) or a corner (3)
                    const CZorObject2* m = modules[random() % modules.size()];
                    for (int a = 0; a < 3; ++a)
                        camera[a] = uniform(m->m_vMin[a], m->m_vMax[a]);
                    std::vector<int> axes{0, 1, 2};
                    std::shuffle(axes.begin(), axes.end(), random);
                    for (int k = 0; k < move - 2; ++k)
                        camera[axes[k]] = random() % 2 ? m->m_vMin[axes[k]] : m->m_vMax[axes[k]];
                } else { // a walk of up to 1.5 m, mostly level
                    camera[0] += uniform(-1500, 1500);
                    camera[1] += uniform(-300, 300);
                    camera[2] += uniform(-1500, 1500);
                }
            }
            CZorObject2* holder = FirstModuleHolding(scene, camera);
            if (move <= 5 && move >= 0 && step % 2 == 0 && holder) { // a jump, as a Goto makes
                scene.FindCurrentModule();
                if (scene.m_pCurrentModule != holder && mismatches++ == 0)
                    first = "step " + std::to_string(step) + ": a jump found " +
                            NameOf(scene.m_pCurrentModule) + ", every module asked gives " + NameOf(holder);
            }
            scene.TrackCurrentModule();
            if (holder)
                expected = holder;
            visited.insert(scene.m_pCurrentModule);
            if (scene.m_pCurrentModule != expected && mismatches++ == 0)
                first = "step " + std::to_string(step) + " at (" + std::to_string(camera[0]) + ", " +
                        std::to_string(camera[1]) + ", " + std::to_string(camera[2]) + "): followed " +
                        NameOf(scene.m_pCurrentModule) + ", every module asked gives " + NameOf(expected);
            expected = scene.m_pCurrentModule; // the walk goes on from where the scene is
        }
        EXPECT_EQ(mismatches, 0) << first;
        visited.erase(nullptr);
        EXPECT_EQ(visited.size(), modules.size()) << "the walk did not come through every module";
    }
}
