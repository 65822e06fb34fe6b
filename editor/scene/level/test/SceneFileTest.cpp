// Loading and saving levels: the layout, the load-save-load-save round trip and bad files.

#include "LimitedChild.h"
#include "SceneTestSupport.h"

#include <algorithm>
#include <bindings/ModuleBinder.h>
#include <bindings/ModuleSlots.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <meshport/ImportRecords.h>
#include <packwell/Packwell.h>
#include <platform/ByteReader.h>
#include <scene/RifAccess.h>
#include <scene/SceneMessage.h>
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
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <scene/level/ZorSceneLoader.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
    return scene::ReadLevelBytes(path).bytes.ToVector();
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::unique_ptr<CZorScene2> Load(const Bytes& bytes) {
    CZorSceneLoader loader(nullptr, nullptr);
    return std::unique_ptr<CZorScene2>(loader.LoadRIF(bytes.data(), bytes.size()));
}

// An empty level with one object, Pillar, placing the shape `shapeId`.
std::unique_ptr<CZorScene2> PillarLevel(CZorSceneLoader& loader, std::uint32_t shapeId) {
    std::unique_ptr<CZorScene2> made(loader.CreateEmptyScene());
    auto* pillar = new CZorObject2(nullptr);
    pillar->SetName("Pillar");
    pillar->m_dwObjectId = 3;
    pillar->m_dwShapeId = shapeId;
    made->m_pObjects = pillar;
    made->m_nObjects = 1;
    return made;
}

struct LevelCounts {
    std::uint32_t modules = 0, objects = 0, shapes = 0, polygons = 0, sounds = 0, placedLights = 0,
                  spawns = 0, generators = 0;
    bool operator==(const LevelCounts&) const = default;
};

LevelCounts CountOf(const CZorScene2& s) {
    LevelCounts c;
    for (CZorObject2* o = s.m_pModules; o; o = o->m_pNext, ++c.modules)
        c.placedLights += o->m_pPlacedLights != nullptr;
    for (CZorObject2* o = s.m_pObjects; o; o = o->m_pNext, ++c.objects)
        c.placedLights += o->m_pPlacedLights != nullptr;
    for (CZorShape* sh = s.m_pShapes; sh; sh = sh->m_pNext) {
        ++c.shapes;
        c.polygons += sh->CountPolygons();
    }
    if (s.m_pSoundManager)
        for (CZorSoundObject* o = s.m_pSoundManager->m_pObjects; o; o = o->m_pNext)
            ++c.sounds;
    for (CZorSpawnPoint2* p = s.m_pSpawnPoints; p; p = p->m_pNext)
        ++c.spawns;
    for (CZorParticleGenerator* g = s.m_pParticleGenerators; g; g = g->m_pNext)
        ++c.generators;
    return c;
}

// Names along a chain, in order.
template <class T> std::vector<std::string> NamesOf(T* item) {
    std::vector<std::string> names;
    for (; item; item = item->m_pNext)
        names.push_back(item->GetName() ? item->GetName() : "");
    return names;
}

// A shape of six triangles over two textures, three of the first, so that the order in which
// polygons of one texture are linked shows in the file.
ShapeSpec GroupedShape() {
    ShapeSpec s = SimpleShape();
    s.faces.clear();
    s.polygonNormals.clear();
    const std::uint32_t corners[6][3] = {{0, 1, 2}, {0, 2, 3}, {3, 2, 4}, {1, 2, 4}, {0, 1, 4}, {0, 3, 4}};
    for (int f = 0; f < 6; ++f) {
        s.faces.push_back(FaceSpec{7,
                                   static_cast<std::uint32_t>(f),
                                   0,
                                   static_cast<std::uint16_t>(f < 3 ? 1 : 2),
                                   static_cast<std::uint16_t>(f % 2),
                                   {corners[f][0], corners[f][1], corners[f][2]}});
        s.polygonNormals.insert(s.polygonNormals.end(), {0.0f, 1.0f, 0.0f});
    }
    s.uvSets = {{0, 0, 64, 0, 64, 32}, {8, 8, 16, 8, 16, 24}};
    return s;
}

// Spawn points of two kinds (one with extended settings), sound objects kept without a sound
// device, and particle generators, one with its own sound.
void AddPlacedItems(CZorScene2& scene) {
    CZorSpawnPoint2* lastSpawn = nullptr;
    const struct {
        const char* name;
        std::uint32_t type, flags;
        float x;
        bool extended;
    } spawns[] = {{"Marine", 0, 0x800, 100, false},
                  {"Nest", 3, 0, 200, true},
                  {"Guard", 5, 0, -300, false},
                  {"nest", 4, 0, 400, true}};
    for (const auto& s : spawns) {
        auto* point = new CZorSpawnPoint2();
        point->m_dwNpcType = s.type;
        point->m_dwFlags = s.flags;
        point->SetName(s.name);
        point->m_vPosition[0] = s.x;
        point->m_bHasExtension = s.extended;
        point->m_Extension[3] = s.extended ? static_cast<std::uint8_t>(s.type) : 0;
        point->CreateBillboard(nullptr);
        (lastSpawn ? lastSpawn->m_pNext : scene.m_pSpawnPoints) = point;
        point->m_pPrev = lastSpawn;
        lastSpawn = point;
    }
    const struct {
        const char* name;
        const char* wave;
        float x;
    } sounds[] = {{"Wind", "wind.wav", 10}, {"Bell", "bell.wav", 20}, {"Drip", "drip.wav", 30}};
    for (auto it = std::rbegin(sounds); it != std::rend(sounds); ++it) {
        auto* object = new CZorSoundObject();
        const float position[3] = {it->x, 0, 0};
        object->CBillboard::Create(nullptr, position, 1, "SoundSource", 2000.0f, -2000.0f, true, 0.0f, 5);
        object->SetName(it->name);
        object->CZorSoundSource::Create(nullptr, "castle", it->wave, true);
        object->SetParams(position, 4000, 100, 0);
        ASSERT_TRUE(scene.m_pSoundManager->AddObject(object));
    }
    CZorParticleGenerator* lastGenerator = nullptr;
    for (int i = 0; i < 2; ++i) {
        auto* g = new CZorParticleGenerator();
        const float position[3] = {float(500 * i), 100, 0};
        g->Init(nullptr, i ? "Sparks" : "Steam", position);
        g->m_dwParticleType = static_cast<std::uint32_t>(i);
        if (i == 0) {
            g->m_bHasSound = true;
            g->m_dwSoundFlags = PARGEN_SOUND_LOOP;
            g->CZorSoundSource::Create(nullptr, "castle", "hiss.wav", true);
            g->SetParams(position, 3000, 50, 0);
        }
        (lastGenerator ? lastGenerator->m_pNext : scene.m_pParticleGenerators) = g;
        g->m_pPrev = lastGenerator;
        lastGenerator = g;
    }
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
        ShapeSpec spec = id == 2 ? GroupedShape() : SimpleShape();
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
    AddPlacedItems(*scene);
    return scene;
}

} // namespace

TEST_F(SceneFileTest, LoadSaveLoadSaveKeepsTheLevel) {
    auto made = MakeLevel();
    ASSERT_TRUE(scene::SaveLevelFile(*made, Path("0.rif")));
    const Bytes file0 = ReadLevel(Path("0.rif"));
    ASSERT_FALSE(file0.empty());
    std::vector<Bytes> files{file0};
    std::vector<LevelCounts> counts{CountOf(*made)};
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
        // Each load links the items at the head of their chains: every round reverses them.
        const bool reversed = round % 2 == 1;
        auto inOrder = [reversed](std::vector<std::string> names) {
            if (reversed)
                std::reverse(names.begin(), names.end());
            return names;
        };
        EXPECT_EQ(NamesOf(scene->m_pModules), inOrder({"Cellar", "Hall"}));
        EXPECT_EQ(NamesOf(scene->m_pSpawnPoints), inOrder({"Marine", "Nest", "Guard", "nest"}));
        EXPECT_EQ(NamesOf(scene->m_pSoundManager->m_pObjects), inOrder({"Wind", "Bell", "Drip"}));
        EXPECT_EQ(NamesOf(scene->m_pParticleGenerators), inOrder({"Steam", "Sparks"}));
        std::vector<std::uint32_t> shapeIds;
        for (CZorShape* sh = scene->m_pShapes; sh; sh = sh->m_pNext)
            shapeIds.push_back(sh->m_dwShapeId);
        EXPECT_EQ(shapeIds,
                  reversed ? (std::vector<std::uint32_t>{1, 2}) : (std::vector<std::uint32_t>{2, 1}));
        // Two spawn points whose names differ only in case keep their own extended settings.
        for (CZorSpawnPoint2* p = scene->m_pSpawnPoints; p; p = p->m_pNext) {
            EXPECT_EQ(p->m_bHasExtension, p->m_dwNpcType == 3 || p->m_dwNpcType == 4) << p->GetName();
            EXPECT_EQ(p->m_Extension[3], p->m_bHasExtension ? p->m_dwNpcType : 0u) << p->GetName();
        }
        // Without a sound device the sounds are kept with their files.
        EXPECT_STREQ(scene->m_pSoundManager->m_pObjects->m_pNext->GetWaveFile(), "bell.wav");
        CZorParticleGenerator* steam =
            reversed ? scene->m_pParticleGenerators->m_pNext : scene->m_pParticleGenerators;
        EXPECT_TRUE(steam->HasSound());
        EXPECT_STREQ(steam->GetWaveFile(), "hiss.wav");
        EXPECT_FALSE((reversed ? scene->m_pParticleGenerators : steam->m_pNext)->HasSound());
        // The lamp's light stays with it although the level has no light set.
        EXPECT_EQ(scene->m_pLightSet, nullptr);
        ASSERT_NE(scene->m_pObjects, nullptr);
        EXPECT_NE(scene->m_pObjects->m_pPlacedLights, nullptr);
        for (CZorObject2* m = scene->m_pModules; m; m = m->m_pNext) {
            EXPECT_EQ(m->m_nAcousticA, 3);
            EXPECT_EQ(m->m_fAcousticB, std::string(m->GetName()) == "Hall" ? -1.0f : 0.5f);
            ASSERT_EQ(m->m_nVisualCount, 1u);
            EXPECT_NE(m->m_pVisualModules[0].pObject, nullptr);
            EXPECT_NE(m->m_pShape, nullptr);
        }
        const std::string out = Path(("r" + std::to_string(round) + ".rif").c_str());
        ASSERT_TRUE(scene::SaveLevelFile(*scene, out));
        files.push_back(ReadLevel(out));
    }
    for (const LevelCounts& c : counts) {
        EXPECT_EQ(c, counts[0]);
    }
    EXPECT_EQ(counts[0], (LevelCounts{2, 1, 2, 8, 3, 1, 4, 2}));
    // One cycle reverses the chained items among their siblings; two give the first file's bytes
    // back, whatever else the level holds.
    EXPECT_NE(files[1], files[0]);
    for (std::size_t i = 2; i < files.size(); ++i)
        EXPECT_EQ(files[i], files[i - 2]) << "save " << i;
}

// A shape's polygons stand as its reader links them: each behind the first polygon of its
// texture, or at the head for a texture not met yet, and numbered in that order, whether the
// level is opened or its objects merged into another. A save writes the face records and the
// animations in that order and under those numbers.
TEST_F(SceneFileTest, PolygonsStandAsTheReaderLinksThemAndAreSavedSo) {
    // Six triangles over three textures, 1 2 1 3 2 1; the third is animated.
    ShapeSpec spec = SimpleShape();
    spec.vertices.clear();
    spec.normals.clear();
    for (int v = 0; v < 8; ++v) {
        spec.vertices.insert(spec.vertices.end(), {v * 100, (v % 2) * 100, 0});
        spec.normals.insert(spec.normals.end(), {0.0f, 0.0f, 1.0f});
    }
    spec.faces.clear();
    spec.polygonNormals.clear();
    const std::uint16_t textures[6] = {1, 2, 1, 3, 2, 1};
    for (std::uint32_t f = 0; f < 6; ++f) {
        spec.faces.push_back(FaceSpec{7, f, 0, textures[f], 0, {f, f + 1, f + 2}});
        spec.polygonNormals.insert(spec.polygonNormals.end(), {0.0f, 0.0f, float(f + 1)});
    }
    spec.uvSets = {{0, 0, 64, 0, 64, 32}};
    AnimationSpec animation;
    animation.polygon = 2;
    animation.id = 77;
    animation.sequences = {SequenceSpec{0x10000, 0, {1, 1}, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5}}};
    spec.animations = {animation};

    CZorSceneLoader loader(nullptr, nullptr);
    std::unique_ptr<CZorScene2> made = PillarLevel(loader, spec.id);
    Tree tree(made->BuildRifTree());
    ASSERT_TRUE(tree);
    ASSERT_TRUE(scene::InsertItem(BuildShape(spec), tree.get(), RIFITEM_LAST));
    WriteFile(Path("faces.rif"), Compile(tree.get()));

    // Faces by their first vertex, in chain order, with their numbers.
    const std::vector<std::uint32_t> linked{3, 1, 4, 0, 5, 2};
    auto chainOf = [](const CZorShape* shape) {
        std::vector<std::uint32_t> faces, numbers;
        for (const CZorPolygon2* p = shape ? shape->m_pPolygons : nullptr; p; p = p->m_pNext) {
            faces.push_back(p->m_Indices[0]);
            numbers.push_back(p->m_nIndex);
            EXPECT_EQ(p->IsAnimated(), p->m_Indices[0] == 2) << p->m_Indices[0];
            EXPECT_EQ(p->m_vNormal[2], float(p->m_Indices[0] + 1)) << "the normal stays with its face";
        }
        EXPECT_EQ(numbers, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
        return faces;
    };
    scene::LevelRead opened = scene::ReadLevelFile(Path("faces.rif"));
    ASSERT_TRUE(opened) << opened.reason;
    ASSERT_NE(opened.scene->m_pObjects, nullptr);
    EXPECT_EQ(chainOf(opened.scene->m_pObjects->m_pShape), linked);

    // Saved: face record k is the k-th polygon of the chain, with normal k, and the animation
    // names the number its polygon has there.
    ASSERT_TRUE(scene::SaveLevelFile(*opened.scene, Path("saved.rif")));
    Tree saved = Parse(ReadLevel(Path("saved.rif")));
    ASSERT_TRUE(saved);
    RIFITEM* shape = scene::FindChild(saved.get(), "REBSHAPE");
    ASSERT_NE(shape, nullptr);
    const Bytes faces = ChildPayload(shape, "SHPPOLYS");
    const Bytes normals = ChildPayload(shape, "SHPPNORM");
    ASSERT_EQ(faces.size(), 6u * 36);
    ASSERT_EQ(normals.size(), 6u * 12);
    for (std::uint32_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(platform::loadU32le(&faces[k * 36 + 4]), k);
        EXPECT_EQ(platform::loadU32le(&faces[k * 36 + 16]), linked[k]);
        float normal;
        std::memcpy(&normal, &normals[k * 12 + 8], 4);
        EXPECT_EQ(normal, float(linked[k] + 1));
    }
    const Bytes animations = ChildPayload(shape, "TEXTANIM");
    ASSERT_GE(animations.size(), 12u);
    EXPECT_EQ(platform::loadU32le(&animations[0]), 1u);
    EXPECT_EQ(platform::loadU32le(&animations[4]), 5u);
    EXPECT_EQ(platform::loadU32le(&animations[8]), 77u);

    // The saved file opened again is linked the same way from its own order; a second save
    // gives the first saved file back.
    scene::LevelRead again = scene::ReadLevelFile(Path("saved.rif"));
    ASSERT_TRUE(again) << again.reason;
    EXPECT_EQ(chainOf(again.scene->m_pObjects->m_pShape), (std::vector<std::uint32_t>{0, 2, 5, 1, 4, 3}));
    ASSERT_TRUE(scene::SaveLevelFile(*again.scene, Path("twice.rif")));
    scene::LevelRead thrice = scene::ReadLevelFile(Path("twice.rif"));
    ASSERT_TRUE(thrice) << thrice.reason;
    ASSERT_TRUE(scene::SaveLevelFile(*thrice.scene, Path("thrice.rif")));
    EXPECT_EQ(ReadLevel(Path("thrice.rif")), ReadLevel(Path("saved.rif")));

    // Merged into another level, the shape's polygons stand as they do when it is opened.
    std::unique_ptr<CZorScene2> target(loader.CreateEmptyScene());
    ASSERT_TRUE(
        target->MergeRIF(Path("faces.rif"), [](RIFITEM* root, std::vector<RIFITEM*>& items, int& mode) {
            items = scene::FindChildren(root, "RBOBJECT");
            mode = 1;
            return true;
        }));
    ASSERT_NE(target->m_pObjects, nullptr);
    EXPECT_EQ(chainOf(target->m_pObjects->m_pShape), linked);

    // Imported, the faces of a mesh (all of texture 0) are linked the same way: the first, then
    // the others last to first.
    float vertices[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 2, 1, 0};
    IMPORTFACE meshFaces[3]{};
    for (DWORD f = 0; f < 3; ++f)
        for (DWORD c = 0; c < 3; ++c)
            meshFaces[f].vertex[c] = f + c;
    char name[] = "Rock";
    IMPORTMESH mesh{};
    mesh.faceCount = 3;
    mesh.vertexCount = 5;
    mesh.name = name;
    mesh.vertices = vertices;
    mesh.faces = meshFaces;
    mesh.scale = 1;
    IMPORTSCENE imported{};
    imported.meshCount = 1;
    imported.meshes = &mesh;
    ASSERT_TRUE(target->ImportMeshes(&imported, nullptr, false, false));
    std::vector<std::uint32_t> importedOrder;
    for (const CZorPolygon2* p = target->m_pShapes->m_pPolygons; p; p = p->m_pNext)
        importedOrder.push_back(p->m_Indices[0] / 3); // every face has three vertices of its own
    EXPECT_EQ(importedOrder, (std::vector<std::uint32_t>{0, 2, 1}));
}

// Two numbers that name one picture, in the level's list or in a shape's own, come to one
// texture as the level is read: the polygons of both stand in one run of the chain, so a save
// reads back in the order it was written and a second cycle gives the first save back.
TEST_F(SceneFileTest, PolygonsOfOnePictureNamedTwiceStandTogether) {
    const Bytes twice = TextureListPayload(
        {{1, 64, 32, "walls\\brick.rim"}, {2, 8, 8, "floor.rim"}, {3, 64, 32, "Walls\\Brick.rim"}});
    const struct {
        const char* where;
        bool shapeList;
    } cases[] = {{"the level's list", false}, {"the shape's own list", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        // Five triangles on 1 2 3 1 3: numbers 1 and 3 name one picture. Linked as read, the
        // chain holds the runs 3, 2, 1.
        ShapeSpec spec = SimpleShape();
        spec.faces.clear();
        spec.polygonNormals.clear();
        const std::uint16_t textures[5] = {1, 2, 3, 1, 3};
        for (std::uint32_t f = 0; f < 5; ++f) {
            spec.faces.push_back(FaceSpec{7, f, 0, textures[f], 0, {f % 3, 3, 4}});
            spec.polygonNormals.insert(spec.polygonNormals.end(), {0.0f, 1.0f, float(f)});
        }
        spec.uvSets = {{0, 0, 64, 0, 64, 32}};
        if (c.shapeList)
            spec.bmpList = twice;

        CZorSceneLoader loader(nullptr, nullptr);
        std::unique_ptr<CZorScene2> made = PillarLevel(loader, spec.id);
        if (!c.shapeList) {
            Tree names(scene::CreateLeaf("BMPNAMES", twice));
            ASSERT_TRUE(made->m_pTextures->ReadBmpNames(names.get()));
            ASSERT_EQ(made->m_pTextures->Count(), 3u);
        }
        Tree tree(made->BuildRifTree());
        ASSERT_TRUE(tree);
        ASSERT_TRUE(scene::InsertItem(BuildShape(spec), tree.get(), RIFITEM_LAST));
        WriteFile(Path("twice.rif"), Compile(tree.get()));

        scene::LevelRead opened = scene::ReadLevelFile(Path("twice.rif"));
        ASSERT_TRUE(opened) << opened.reason;
        ASSERT_NE(opened.scene->m_pObjects, nullptr);
        const CZorShape* shape = opened.scene->m_pObjects->m_pShape;
        ASSERT_NE(shape, nullptr);
        std::vector<std::string> runs; // the picture of each run of the chain
        std::uint32_t polygons = 0;
        for (const CZorPolygon2* p = shape->m_pPolygons; p; p = p->m_pNext, ++polygons) {
            const CZorTexture* texture = opened.scene->m_pTextures->FindById(p->m_nTextureId);
            const std::string name = texture ? texture->m_strName : "unlisted";
            if (runs.empty() || runs.back() != name)
                runs.push_back(name);
        }
        EXPECT_EQ(polygons, 5u);
        EXPECT_EQ(runs, (std::vector<std::string>{"walls\\brick.rim", "floor.rim"}));

        ASSERT_TRUE(scene::SaveLevelFile(*opened.scene, Path("saved.rif")));
        scene::LevelRead again = scene::ReadLevelFile(Path("saved.rif"));
        ASSERT_TRUE(again) << again.reason;
        ASSERT_TRUE(scene::SaveLevelFile(*again.scene, Path("again.rif")));
        scene::LevelRead thrice = scene::ReadLevelFile(Path("again.rif"));
        ASSERT_TRUE(thrice) << thrice.reason;
        ASSERT_TRUE(scene::SaveLevelFile(*thrice.scene, Path("thrice.rif")));
        EXPECT_EQ(ReadLevel(Path("thrice.rif")), ReadLevel(Path("saved.rif")));
    }
}

// A reader may let go of the level's bytes once the tree is parsed: the scene built afterwards
// owes nothing to them, and a second cycle saves back the very file.
TEST_F(SceneFileTest, TheBytesMayGoOnceTheTreeIsParsed) {
    auto made = MakeLevel();
    ASSERT_TRUE(scene::SaveLevelFile(*made, Path("0.rif")));
    const Bytes file = ReadLevel(Path("0.rif"));
    Bytes bytes = file;
    int calls = 0;
    CZorSceneLoader loader(nullptr, nullptr);
    std::unique_ptr<CZorScene2> scene(loader.LoadRIF(bytes.data(), bytes.size(), [&] {
        ++calls;
        std::fill(bytes.begin(), bytes.end(), std::uint8_t{0xCD});
    }));
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(scene);
    EXPECT_EQ(CountOf(*scene), CountOf(*made));
    ASSERT_TRUE(scene::SaveLevelFile(*scene, Path("1.rif")));
    auto again = Load(ReadLevel(Path("1.rif")));
    ASSERT_TRUE(again);
    ASSERT_TRUE(scene::SaveLevelFile(*again, Path("2.rif")));
    EXPECT_TRUE(ReadLevel(Path("2.rif")) == file);
}

TEST_F(SceneFileTest, EmptySceneLayoutAndBadFiles) {
    CZorSceneLoader loader(nullptr, nullptr);
    std::unique_ptr<CZorScene2> empty(loader.CreateEmptyScene());
    ASSERT_TRUE(scene::SaveLevelFile(*empty, Path("new.rif")));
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
    EXPECT_FALSE(scene::SaveLevelFile(*empty, Path("missing/dir/level.rif")));
    // Saving over an existing file replaces it.
    empty->SetRIFName("second.rif");
    ASSERT_TRUE(scene::SaveLevelFile(*empty, Path("new.rif")));
    EXPECT_NE(ReadLevel(Path("new.rif")), bytes);

    // Every prefix of a level fails cleanly; each is a copy of exactly its length, so a read
    // past its end is caught by the address sanitizer.
    auto made = MakeLevel();
    ASSERT_TRUE(scene::SaveLevelFile(*made, Path("full.rif")));
    const Bytes full = ReadLevel(Path("full.rif"));
    for (std::size_t n = 0; n < full.size(); ++n) {
        std::unique_ptr<std::uint8_t[]> prefix(new std::uint8_t[n ? n : 1]);
        std::memcpy(prefix.get(), full.data(), n);
        CZorSceneLoader loader(nullptr, nullptr);
        std::unique_ptr<CZorScene2> scene(loader.LoadRIF(prefix.get(), n));
        EXPECT_EQ(scene, nullptr) << n;
    }
    Bytes noEnv = Compile(Tree(scene::CreateFolder("REBINFF2")).get());
    EXPECT_EQ(Load(noEnv), nullptr);
    EXPECT_EQ(Load(Bytes{1, 2, 3}), nullptr);
}

TEST_F(SceneFileTest, EmptyRecordsDoNotEndTheWalk) {
    // Empty ZORGENER and SOUNDOB2 records at the head of their kind: everything after them is
    // still read, and a save drops only the empty records.
    auto made = MakeLevel();
    Tree tree(made->BuildRifTree());
    ASSERT_TRUE(tree);
    RIFITEM* special = scene::FindChild(scene::FindChild(tree.get(), "REBENVDT"), "SPECLOBJ");
    ASSERT_NE(special, nullptr);
    RIFITEM* start = scene::FindChild(special, "ZORSTART");
    ASSERT_TRUE(scene::InsertItem(scene::CreateLeaf("ZORGENER", nullptr, 0), special, start));
    ASSERT_TRUE(scene::InsertItem(scene::CreateLeaf("SOUNDOB2", nullptr, 0), special, start));
    RIFITEM* firstSound = scene::FindChild(special, "SOUNDOB2");
    ASSERT_TRUE(scene::InsertItem(scene::CreateLeaf("SOUNDOB2", nullptr, 0), special, firstSound));
    auto loaded = Load(Compile(tree.get()));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(CountOf(*loaded), CountOf(*made));
    EXPECT_EQ(NamesOf(loaded->m_pSoundManager->m_pObjects),
              (std::vector<std::string>{"Drip", "Bell", "Wind"}));
    EXPECT_EQ(NamesOf(loaded->m_pSpawnPoints), (std::vector<std::string>{"nest", "Guard", "Nest", "Marine"}));
    ASSERT_TRUE(scene::SaveLevelFile(*made, Path("made.rif")));
    ASSERT_TRUE(scene::SaveLevelFile(*loaded, Path("loaded.rif")));
    auto again = Load(ReadLevel(Path("loaded.rif")));
    ASSERT_TRUE(again);
    ASSERT_TRUE(scene::SaveLevelFile(*again, Path("again.rif")));
    EXPECT_EQ(ReadLevel(Path("again.rif")), ReadLevel(Path("made.rif")));
}

// Spawn points of one name, only the first with extended settings: the settings stay with their
// own spawn point (the one written right before them) through every load and save, although
// each cycle reverses the spawn points. Extensions written after all spawn points go to them in
// turn, each to the nearest one before it that has none yet.
TEST_F(SceneFileTest, ExtendedSettingsStayWithTheirSpawnPoint) {
    CZorSceneLoader loader(nullptr, nullptr);
    std::unique_ptr<CZorScene2> made(loader.CreateEmptyScene());
    made->SetRIFName("twins.rif");
    CZorSpawnPoint2* last = nullptr;
    for (int i = 0; i < 3; ++i) {
        auto* point = new CZorSpawnPoint2();
        point->m_dwNpcType = 3;
        point->SetName(i == 1 ? "TWIN" : "Twin");
        point->m_vPosition[0] = float(100 * (i + 1));
        point->m_bHasExtension = i == 0;
        point->m_Extension[3] = i == 0 ? 42 : 0;
        point->CreateBillboard(nullptr);
        (last ? last->m_pNext : made->m_pSpawnPoints) = point;
        point->m_pPrev = last;
        last = point;
    }
    auto extended = [](const CZorScene2& s) {
        std::vector<float> at;
        for (CZorSpawnPoint2* p = s.m_pSpawnPoints; p; p = p->m_pNext)
            if (p->m_bHasExtension) {
                EXPECT_EQ(p->m_Extension[3], 42);
                at.push_back(p->m_vPosition[0]);
            }
        return at;
    };
    ASSERT_TRUE(scene::SaveLevelFile(*made, Path("0.rif")));
    std::vector<Bytes> files{ReadLevel(Path("0.rif"))};
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        auto scene = Load(files.back());
        ASSERT_TRUE(scene);
        EXPECT_EQ(NamesOf(scene->m_pSpawnPoints).size(), 3u);
        EXPECT_EQ(extended(*scene), std::vector<float>{100});
        const std::string out = Path(("r" + std::to_string(round) + ".rif").c_str());
        ASSERT_TRUE(scene::SaveLevelFile(*scene, out));
        files.push_back(ReadLevel(out));
    }
    EXPECT_EQ(files[2], files[0]);
    EXPECT_EQ(files[3], files[1]);

    // Two extensions behind all three spawn points: the first goes to the last spawn point, the
    // second to the one before it without settings.
    made->m_pSpawnPoints->m_bHasExtension = false;
    Tree tree(made->BuildRifTree());
    RIFITEM* special = scene::FindChild(scene::FindChild(tree.get(), "REBENVDT"), "SPECLOBJ");
    ASSERT_NE(special, nullptr);
    ASSERT_EQ(scene::FindChild(special, "ZORGENEX"), nullptr);
    Bytes settings(kGenExSetBytes, 0);
    settings[3] = 42;
    RIFITEM* lastPoint = nullptr;
    for (RIFITEM* p = scene::FindChild(special, "ZORGENER"); p; p = g_pfnFindNextRifItem(p))
        lastPoint = p;
    RIFITEM* after = lastPoint;
    for (int i = 0; i < 2; ++i) {
        RIFITEM* folder = scene::CreateFolder("ZORGENEX");
        const char name[8] = "twin";
        ASSERT_TRUE(
            scene::InsertItem(scene::CreateLeaf("ZORGENNM", name, sizeof name), folder, RIFITEM_LAST));
        ASSERT_TRUE(scene::InsertItem(scene::CreateLeaf("GENEXSET", settings), folder, RIFITEM_LAST));
        ASSERT_TRUE(scene::InsertItem(folder, special, after));
        after = folder;
    }
    auto grouped = Load(Compile(tree.get()));
    ASSERT_TRUE(grouped);
    std::vector<float> at = extended(*grouped);
    std::sort(at.begin(), at.end());
    EXPECT_EQ(at, (std::vector<float>{200, 300}));
}

TEST_F(SceneFileTest, FailedSaveKeepsTheOldFile) {
    auto level = MakeLevel();
    std::filesystem::create_directories(dir / "folder.rif");
    { std::ofstream(dir / "plain") << "x"; }
    ASSERT_TRUE(scene::SaveLevelFile(*level, Path("kept.rif")));
    const Bytes kept = ReadLevel(Path("kept.rif"));
    struct Case {
        const char* why;
        std::string path;
    } cases[] = {
        {"the path is a folder", Path("folder.rif")},
        {"the folder is a file", Path("plain/level.rif")},
        {"the folder does not exist", Path("missing/level.rif")},
        {"no name", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(scene::SaveLevelFile(*level, c.path));
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.rif"));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "folder.rif"));
    EXPECT_EQ(std::filesystem::file_size(dir / "plain"), 1u);

    // A save that fails before writing (no texture list, and the question is answered No)
    // leaves the file that was there.
    delete level->m_pTextures;
    level->m_pTextures = nullptr;
    struct Asked {
        int count = 0;
        std::string text;
    } asked;
    SceneMessageHook previous = SetSceneMessageHook(
        [](void* context, const char* text, const char*, UINT) -> int {
            auto* a = static_cast<Asked*>(context);
            ++a->count;
            a->text = text;
            return 7; // No
        },
        &asked);
    EXPECT_FALSE(scene::SaveLevelFile(*level, Path("kept.rif")));
    SetSceneMessageHook(previous);
    EXPECT_EQ(asked.count, 1);
    EXPECT_EQ(asked.text, "This Rif file will not contain any textures. Do you want to proceed ?");
    EXPECT_EQ(ReadLevel(Path("kept.rif")), kept);
    // No file beside it is left behind by the attempts.
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        entries += entry.path().filename() != "folder.rif" && entry.path().filename() != "plain";
    EXPECT_EQ(entries, 1u);
}

namespace {

TEST_F(SceneFileTest, PlainAndCompressedFilesGiveTheSameScene) {
    auto made = MakeLevel();
    ASSERT_TRUE(scene::SaveLevelFile(*made, Path("packed.rif")));
    const Bytes chunks = ReadLevel(Path("packed.rif"));
    ASSERT_FALSE(chunks.empty());
    WriteFile(Path("plain.rif"), chunks);

    scene::LevelRead packed = scene::ReadLevelFile(Path("packed.rif"));
    scene::LevelRead plain = scene::ReadLevelFile(Path("plain.rif"));
    ASSERT_TRUE(packed) << packed.reason;
    ASSERT_TRUE(plain) << plain.reason;
    EXPECT_TRUE(packed.compressed);
    EXPECT_FALSE(plain.compressed);
    EXPECT_EQ(CountOf(*plain.scene), CountOf(*made));
    EXPECT_EQ(CountOf(*plain.scene), CountOf(*packed.scene));
    // The same scene down to the bytes a save writes.
    EXPECT_EQ(Compile(Tree(plain.scene->BuildRifTree()).get()),
              Compile(Tree(packed.scene->BuildRifTree()).get()));
    EXPECT_TRUE(plain.unsaved.empty());
    EXPECT_TRUE(packed.unsaved.empty());
}

TEST_F(SceneFileTest, ReadingNamesTheReasonOfEveryFailure) {
    auto made = MakeLevel();
    ASSERT_TRUE(scene::SaveLevelFile(*made, Path("good.rif")));
    const Bytes packed = FileBytes(Path("good.rif"));
    const Bytes chunks = ReadLevel(Path("good.rif"));
    ASSERT_GT(packed.size(), 400u);
    ASSERT_GT(chunks.size(), 64u);

    WriteFile(Path("empty.rif"), {});
    WriteFile(Path("text.rif"), Bytes{'n', 'o', 't', ' ', 'a', ' ', 'l', 'e', 'v', 'e', 'l'});
    WriteFile(Path("cut.rif"), Bytes(packed.begin(), packed.begin() + packed.size() / 2));
    WriteFile(Path("header.rif"), Bytes(packed.begin(), packed.begin() + 100));
    Bytes damagedTree = chunks;
    damagedTree[8] = 0xFF; // the root claims more bytes than the file holds
    damagedTree[9] = 0xFF;
    WriteFile(Path("tree.rif"), damagedTree);
    WriteFile(Path("noenv.rif"), Compile(Tree(scene::CreateFolder("REBINFF2")).get()));
    std::filesystem::create_directory(Path("folder.rif"));
    ASSERT_EQ(::mkfifo(Path("fifo.rif").c_str(), 0600), 0);

    using E = scene::LevelFileError;
    const struct {
        const char* name;
        E error;
        const char* words;
    } cases[] = {
        {"none.rif", E::Missing, "no such file"},
        {"none/level.rif", E::Missing, "no such file"},
        {"folder.rif", E::Unreadable, "is a folder"},
        {"fifo.rif", E::Unreadable, "not a regular file"}, // refused, not waited on
        {"empty.rif", E::NotALevel, "empty"},
        {"text.rif", E::NotALevel, "not a level file"},
        {"noenv.rif", E::NotALevel, "no REBENVDT"},
        {"cut.rif", E::Corrupt, "cut short"},
        {"header.rif", E::Corrupt, "cut short"},
        {"tree.rif", E::Corrupt, "chunk tree is damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const scene::LevelRead level = scene::ReadLevelFile(Path(c.name));
        EXPECT_FALSE(level);
        EXPECT_EQ(level.error, c.error) << level.reason;
        EXPECT_NE(level.reason.find(Path(c.name)), std::string::npos) << level.reason;
        EXPECT_NE(level.reason.find(c.words), std::string::npos) << level.reason;
    }
    // A stream whose words were flipped after the header: the container is whole but damaged.
    Bytes flipped = packed;
    for (std::size_t i = 320; i < flipped.size(); ++i)
        flipped[i] = std::uint8_t(flipped[i] ^ 0x5A);
    WriteFile(Path("flipped.rif"), flipped);
    const scene::LevelRead level = scene::ReadLevelFile(Path("flipped.rif"));
    EXPECT_FALSE(level);
    EXPECT_EQ(level.error, E::Corrupt) << level.reason;

    // Without the libraries a good level cannot be read, and the reason says which is missing.
    WriteFile(Path("plain.rif"), chunks);
    bindings::UnbindPackwell();
    const scene::LevelRead noPackwell = scene::ReadLevelFile(Path("good.rif"));
    EXPECT_EQ(noPackwell.error, E::Unreadable);
    EXPECT_NE(noPackwell.reason.find("Packwell is not loaded"), std::string::npos) << noPackwell.reason;
    bindings::UnbindTreeloom();
    const scene::LevelRead noTreeloom = scene::ReadLevelFile(Path("plain.rif"));
    EXPECT_EQ(noTreeloom.error, E::Unreadable);
    EXPECT_NE(noTreeloom.reason.find("Treeloom is not loaded"), std::string::npos) << noTreeloom.reason;
    ASSERT_TRUE(BindLibraries());
    EXPECT_TRUE(scene::ReadLevelFile(Path("plain.rif")));
}

// A compressed level is opened by the editor exactly when Packwell's file reader (and with it
// rifpack d) expands it: the stream is what the file holds after the header, the stored payload
// length is never trusted, and both give the same bytes.
TEST_F(SceneFileTest, TheEditorAndPackwellTakeTheSameDecisionOnACompressedLevel) {
    auto made = MakeLevel();
    ASSERT_TRUE(scene::SaveLevelFile(*made, Path("good.rif")));
    const Bytes packed = FileBytes(Path("good.rif"));
    const Bytes chunks = ReadLevel(Path("good.rif"));
    ASSERT_GT(packed.size(), 400u);
    ASSERT_FALSE(chunks.empty());
    const std::uint32_t payload = platform::loadU32le(packed.data() + 8);
    ASSERT_EQ(payload, packed.size() - 316);

    const auto withU32 = [&packed](std::size_t at, std::uint32_t value) {
        Bytes b = packed;
        platform::storeU32le(b.data() + at, value);
        return b;
    };
    const auto cut = [](Bytes b, std::size_t size) {
        b.resize(size);
        return b;
    };
    const struct {
        const char* name;
        Bytes file;
        bool opens;
    } cases[] = {
        {"payload-zero.rif", withU32(8, 0), true},
        {"payload-short.rif", withU32(8, payload - 4), true},
        {"payload-odd.rif", withU32(8, payload + 1), true},
        {"payload-past-the-file.rif", withU32(8, payload + 4096), true},
        {"payload-huge.rif", withU32(8, 0xFFFFFFF0u), true},
        {"cut.rif", cut(packed, packed.size() / 2), false},
        {"cut-payload-zero.rif", cut(withU32(8, 0), packed.size() / 2), false},
        {"header-only.rif", cut(packed, 316), false},
        {"size-doubled.rif", withU32(12, std::uint32_t(chunks.size() * 2)), false},
        {"code-incomplete.rif", withU32(16, 2), false}, // two 1-bit codes use up the whole code space
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Path(c.name), c.file);
        const scene::LevelBytes editor = scene::ReadLevelBytes(Path(c.name));
        DWORD size = 0;
        void* expanded = g_pfnDecompressRIFFile(Path(c.name).c_str(), &size);
        const Bytes library = expanded ? Bytes(static_cast<std::uint8_t*>(expanded),
                                               static_cast<std::uint8_t*>(expanded) + size)
                                       : Bytes();
        g_pfnReleaseMemory(expanded);
        EXPECT_EQ(editor.error == scene::LevelFileError::None, c.opens) << editor.reason;
        EXPECT_EQ(expanded != nullptr, c.opens);
        if (c.opens) {
            EXPECT_EQ(editor.bytes.ToVector(), chunks);
            EXPECT_EQ(library, chunks);
            const scene::LevelRead level = scene::ReadLevelFile(Path(c.name));
            ASSERT_TRUE(level) << level.reason;
            EXPECT_EQ(CountOf(*level.scene), CountOf(*made));
        } else {
            EXPECT_EQ(editor.error, scene::LevelFileError::Corrupt) << editor.reason;
            EXPECT_NE(editor.reason.find(Path(c.name)), std::string::npos) << editor.reason;
        }
    }
}

TEST_F(SceneFileTest, ChunksTheModelDoesNotKeepAreReported) {
    auto made = MakeLevel();
    Tree tree(made->BuildRifTree());
    ASSERT_TRUE(tree);
    RIFITEM* env = scene::FindChild(tree.get(), "REBENVDT");
    ASSERT_NE(env, nullptr);
    const Bytes payload{1, 2, 3, 4};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(scene::InsertItem(scene::CreateLeaf("FRAGMENT", payload), tree.get(), RIFITEM_LAST));
    ASSERT_TRUE(scene::InsertItem(scene::CreateLeaf("ANIMSEQS", payload), env, RIFITEM_LAST));
    // A shape's merge data is read and never written.
    RIFITEM* shape = scene::FindChild(tree.get(), "REBSHAPE");
    ASSERT_NE(shape, nullptr);
    ASSERT_TRUE(scene::InsertItem(scene::CreateLeaf("SHPMRGDT", Bytes(8, 0)), shape, RIFITEM_LAST));
    WriteFile(Path("extra.rif"), Compile(tree.get()));

    scene::LevelRead level = scene::ReadLevelFile(Path("extra.rif"));
    ASSERT_TRUE(level) << level.reason;
    EXPECT_EQ(level.unsaved, (scene::UnsavedChunks{{"ANIMSEQS", 1}, {"SHPMRGDT", 1}, {"FRAGMENT", 3}}));
    EXPECT_EQ(scene::CountUnsavedChunks(level.unsaved), 5u);
    EXPECT_EQ(scene::DescribeUnsavedChunks(level.unsaved), "1 ANIMSEQS, 1 SHPMRGDT, 3 FRAGMENT");

    // Saved, they are gone as designed, and the saved level reports nothing more.
    ASSERT_TRUE(scene::SaveLevelFile(*level.scene, Path("resaved.rif")));
    scene::LevelRead again = scene::ReadLevelFile(Path("resaved.rif"));
    ASSERT_TRUE(again) << again.reason;
    EXPECT_TRUE(again.unsaved.empty());
}

// The report of chunks a save drops compares the file with the level's outline: the tree a save
// builds with the shapes' chunks left empty. Its chunks are the full tree's, in the same places,
// and everything but the shapes is written whole.
TEST_F(SceneFileTest, TheOutlineHoldsTheChunksOfASave) {
    auto made = MakeLevel();
    Tree full(made->BuildRifTree());
    Tree outline(made->BuildRifOutline());
    ASSERT_TRUE(full);
    ASSERT_TRUE(outline);
    EXPECT_EQ(DescribeTree(outline.get(), false), DescribeTree(full.get(), false));
    EXPECT_EQ(scene::FindUnsavedChunks(full.get(), outline.get()), scene::UnsavedChunks{});
    EXPECT_EQ(scene::FindUnsavedChunks(outline.get(), full.get()), scene::UnsavedChunks{});
    int shapes = 0, objects = 0;
    for (RIFITEM *a = g_pfnGetChildRifItem(full.get()), *b = g_pfnGetChildRifItem(outline.get()); a && b;
         a = g_pfnGetNextRifItem(a), b = g_pfnGetNextRifItem(b)) {
        const std::string name(g_pfnGetRifItemName(a), strnlen(g_pfnGetRifItemName(a), 8));
        SCOPED_TRACE(name);
        if (name == "REBSHAPE") {
            ++shapes;
            EXPECT_GT(PayloadBytes(a), 0u);
            EXPECT_EQ(PayloadBytes(b), 0u);
        } else {
            objects += name == "RBOBJECT";
            EXPECT_EQ(DescribeTree(b, true), DescribeTree(a, true));
            EXPECT_TRUE(Compile(b) == Compile(a));
        }
    }
    EXPECT_EQ(shapes, 2);
    EXPECT_EQ(objects, 3);
}

TEST_F(SceneFileTest, AFolderDroppedWholeCountsOnce) {
    Tree read(scene::CreateFolder("REBINFF2"));
    RIFITEM* kept = scene::CreateFolder("REBENVDT");
    ASSERT_TRUE(scene::InsertItem(kept, read.get(), RIFITEM_LAST));
    RIFITEM* gone = scene::CreateFolder("REBSHAPE");
    ASSERT_TRUE(scene::InsertItem(gone, read.get(), RIFITEM_LAST));
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(scene::InsertItem(scene::CreateLeaf("SHPRAWVT", Bytes(4, 0)), gone, RIFITEM_LAST));
    Tree written(scene::CreateFolder("REBINFF2"));
    ASSERT_TRUE(scene::InsertItem(scene::CreateFolder("REBENVDT"), written.get(), RIFITEM_LAST));
    EXPECT_EQ(scene::FindUnsavedChunks(read.get(), written.get()), (scene::UnsavedChunks{{"REBSHAPE", 1}}));
    EXPECT_EQ(scene::FindUnsavedChunks(read.get(), read.get()), scene::UnsavedChunks{});
}

} // namespace

// A chain of 20,000 nested sub-shapes (refused by the loader at depth 32, but reported first):
// whole paths as strings cost some 3.6 GB here; paths numbered by their folder and name cost a
// few megabytes, linear in the number of chunks.
TEST_F(SceneFileTest, TheUnsavedChunkReportIsLinearInTheDepth) {
    constexpr int kDepth = 20000;
    Tree read(scene::CreateFolder("REBINFF2"));
    Tree written(scene::CreateFolder("REBINFF2"));
    RIFITEM* readAt = read.get();
    RIFITEM* writtenAt = written.get();
    for (int i = 0; i < kDepth; ++i) {
        RIFITEM* a = scene::CreateFolder("REBSHAPE");
        RIFITEM* b = scene::CreateFolder("REBSHAPE");
        ASSERT_TRUE(scene::InsertItem(a, readAt, RIFITEM_LAST));
        ASSERT_TRUE(scene::InsertItem(b, writtenAt, RIFITEM_LAST));
        readAt = a;
        writtenAt = b;
    }
    ASSERT_TRUE(scene::InsertItem(scene::CreateLeaf("SHPMRGDT", Bytes(8, 0)), readAt, RIFITEM_LAST));
    EXPECT_TRUE(RunsInLimitedChild(std::size_t(256) << 20, 0, [&] {
        return scene::FindUnsavedChunks(read.get(), written.get()) == scene::UnsavedChunks{{"SHPMRGDT", 1}};
    }));
}

// A level naming 300 textures the game folder lacks: the usual message for the first, and one
// more message that says how many more could not be opened, instead of 300 modal boxes.
TEST_F(SceneFileTest, MissingTexturesRaiseTwoMessagesNotOneEach) {
    struct Shown {
        std::vector<std::string> texts;
    } shown;
    SceneMessageHook previous = SetSceneMessageHook(
        [](void* context, const char* text, const char*, UINT) -> int {
            static_cast<Shown*>(context)->texts.push_back(text);
            return 1;
        },
        &shown);
    const std::string previousFolder = GetSceneGameFolder();
    SetSceneGameFolder(dir.string()); // no "graphics" folder: every texture is missing
    auto made = MakeLevel();
    {
        TextureFailureBatch quiet; // adding them to the list made here tries them too
        for (int i = 0; i < 300; ++i)
            made->m_pTextures->Add("missing" + std::to_string(i) + ".rim", TEXTURE_NEXT_ID);
    }
    ASSERT_TRUE(scene::SaveLevelFile(*made, Path("many.rif")));
    shown.texts.clear();
    const scene::LevelRead level = scene::ReadLevelFile(Path("many.rif"));
    SetSceneGameFolder(previousFolder);
    SetSceneMessageHook(previous);
    ASSERT_TRUE(level) << level.reason;
    EXPECT_GE(level.scene->m_pTextures->Count(), 300u);
    const std::uint32_t missing = level.scene->m_pTextures->Count();
    ASSERT_EQ(shown.texts.size(), 2u);
    EXPECT_EQ(shown.texts[0].rfind("Failed to open resource :", 0), 0u) << shown.texts[0];
    EXPECT_EQ(
        shown.texts[1].rfind(std::to_string(missing - 1) + " more textures could not be opened either:", 0),
        0u)
        << shown.texts[1];
    EXPECT_NE(shown.texts[1].find("missing"), std::string::npos) << shown.texts[1];
    EXPECT_NE(shown.texts[1].find("... and " + std::to_string(missing - 11) + " more"), std::string::npos);
    EXPECT_EQ(TextureFailureBatch::Pending(), 0u);
}

// A reader that needs no pictures (a tool that lists, counts or resaves levels) neither looks for
// them nor reports the ones it cannot open, and keeps the sizes the level stores; a reader that
// draws takes each picture's own size and reports the rest, as always.
TEST_F(SceneFileTest, AReaderThatSkipsPicturesNeitherLoadsNorReportsThem) {
    struct Shown {
        std::vector<std::string> texts;
    } shown;
    SceneMessageHook previous = SetSceneMessageHook(
        [](void* context, const char* text, const char*, UINT) -> int {
            static_cast<Shown*>(context)->texts.push_back(text);
            return 1;
        },
        &shown);
    const std::string previousFolder = GetSceneGameFolder();
    // Saved while no picture can be found: the list stores the built-in picture's size.
    SetSceneGameFolder(dir.string());
    auto made = MakeLevel();
    {
        TextureFailureBatch quiet;
        made->m_pTextures->Add("walls\\brick.rim", TEXTURE_NEXT_ID);
        made->m_pTextures->Add("gone.rim", TEXTURE_NEXT_ID);
    }
    const CZorTexture* stored = made->m_pTextures->FindByName("walls\\brick.rim");
    ASSERT_NE(stored, nullptr);
    const std::uint32_t storedWidth = stored->m_nWidth, storedHeight = stored->m_nHeight;
    ASSERT_NE(storedWidth, 5u);
    ASSERT_TRUE(scene::SaveLevelFile(*made, Path("pictures.rif")));
    // Now one picture is there, and the other still missing.
    ASSERT_TRUE(WriteRimFile(dir / "graphics" / "walls" / "brick.rim", 5, 3));
    struct Case {
        const char* what;
        scene::LevelPictures pictures;
        bool reported;
        std::uint32_t width, height;
    } cases[] = {
        {"skipped", scene::LevelPictures::Skip, false, storedWidth, storedHeight},
        {"loaded", scene::LevelPictures::Load, true, 5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shown.texts.clear();
        const scene::LevelRead level =
            scene::ReadLevelFile(Path("pictures.rif"), nullptr, nullptr, c.pictures);
        ASSERT_TRUE(level) << level.reason;
        const CZorTexture* brick = level.scene->m_pTextures->FindByName("walls\\brick.rim");
        ASSERT_NE(brick, nullptr);
        EXPECT_EQ(brick->m_nWidth, c.width);
        EXPECT_EQ(brick->m_nHeight, c.height);
        EXPECT_EQ(brick->IsFallback(), !c.reported);
        EXPECT_EQ(level.scene->m_pTextures->LoadsPictures(), c.reported);
        EXPECT_NE(level.scene->m_pTextures->FindByName("gone.rim"), nullptr);
        const bool told = std::any_of(shown.texts.begin(), shown.texts.end(), [](const std::string& t) {
            return t.find("Failed to open resource") != std::string::npos &&
                   t.find("gone.rim") != std::string::npos;
        });
        EXPECT_EQ(told, c.reported);
        if (!c.reported) {
            EXPECT_TRUE(shown.texts.empty()) << shown.texts.front();
        }
    }
    SetSceneGameFolder(previousFolder);
    SetSceneMessageHook(previous);
}
