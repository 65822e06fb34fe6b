// Import and merge: meshes and lights of a generated 3D Studio file (scale, identifiers,
// lights), and objects of one level merged into another whose identifiers run 1 to 10, then
// saved, reloaded and compared.

#include "SceneMessages.h"
#include "SceneTestSupport.h"
#include "SelectionTestSupport.h"

#include <ImportSession.h>
#include <ThreeDsWriter.h>
#include <bindings/ModuleSlots.h>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <meshport/ImportRecords.h>
#include <platform/ByteReader.h>
#include <platform/DebugOutput.h>
#include <scene/LevelRange.h>
#include <scene/RifAccess.h>
#include <scene/SceneMessage.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/ZorTextureList.h>
#include <scene/items/LightSet.h>
#include <scene/items/ZorLight2.h>
#include <scene/items/ZorPlacedObjectLight2.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <scene/level/ZorSceneLoader.h>

using namespace scenetest;
namespace m3 = meshport::test;

namespace {

m3::MeshDesc Tetra(float zLow, float zHigh) {
    m3::MeshDesc mesh;
    // The plug-in hands a file point (x, y, z) over as (-x, -z, -y): the file's y becomes the
    // editor's z, along which the reference is measured.
    mesh.vertices = {{0, -zLow, 0}, {1, -zLow, 0}, {0, -zLow, 1}, {0, -zHigh, 0}};
    mesh.faces = {{0, 1, 2}, {0, 1, 3}, {1, 2, 3}};
    return mesh;
}

std::vector<std::uint8_t> GeneratedFile() {
    m3::SceneDesc desc;
    desc.objects.push_back({"ref", false, false, Tetra(-1, 1), {}});
    desc.objects.push_back({"crate", false, false, Tetra(0, 1), {}});
    desc.objects.push_back({"barrel", false, false, Tetra(2, 3), {}});
    m3::LightDesc lamp;
    lamp.position = {1, 2, 3};
    desc.objects.push_back({"lamp", false, false, {}, lamp});
    return m3::Write3ds(desc);
}

struct Imported {
    std::unique_ptr<IMPORTSESSION> session;
    IMPORTSCENE* scene = nullptr;
    explicit Imported(const std::vector<std::uint8_t>& bytes)
        : session(IMPORTSESSION::fromBytes(bytes.data(), bytes.size())) {
        if (session)
            scene = session->importScene();
    }
    IMPORTMESH* Mesh(const char* name) const {
        for (DWORD i = 0; i < scene->meshCount; ++i)
            if (std::string(scene->meshes[i].name) == name)
                return &scene->meshes[i];
        return nullptr;
    }
};

float ZSpan(const IMPORTMESH* mesh) {
    float lo = 1e30f, hi = -1e30f;
    for (DWORD i = 0; i < mesh->vertexCount; ++i) {
        lo = std::min(lo, mesh->vertices[3 * i + 2]);
        hi = std::max(hi, mesh->vertices[3 * i + 2]);
    }
    return hi - lo;
}

// A placed object (or module) with its own quad-and-triangle shape of the same identifier.
void AddItem(CZorScene2& scene, std::uint32_t id, bool module, const char* name) {
    leveltest::AddQuadAndTriangleItem(scene, id, module, name, 10);
}

std::map<std::string, std::uint32_t> IdsByName(const CZorObject2* chain) {
    std::map<std::string, std::uint32_t> ids;
    for (const CZorObject2* o = chain; o; o = o->m_pNext)
        ids[o->GetName() ? o->GetName() : ""] = o->m_dwObjectId;
    return ids;
}

using leveltest::SceneMessages;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

bool ShapeAllFinite(const CZorShape& shape) {
    bool finite = std::isfinite(shape.m_fRadius);
    for (float v : shape.m_Vertices)
        finite = finite && std::isfinite(v);
    for (float n : shape.m_Normals)
        finite = finite && std::isfinite(n);
    return finite;
}

// The merge's choice of every object of the other level, as modules (0) or placed objects (1).
auto TakeAllAs(int chosenMode) {
    return [chosenMode](RIFITEM* root, std::vector<RIFITEM*>& items, int& mode) {
        for (RIFITEM* item = g_pfnFindFirstRifItem(root, "RBOBJECT"); item; item = g_pfnFindNextRifItem(item))
            items.push_back(item);
        mode = chosenMode;
        return true;
    };
}

} // namespace

TEST(SceneImport, MeshesScaleToTheReferenceAndTakeFreeIdentifiers) {
    struct Case {
        const char* name;
        const char* reference; // nullptr: none
        bool skip;
        float factor;
        std::vector<std::uint32_t> ids; // the new shapes, head first
    };
    // The scene holds placed objects 1 and 2 and a module shape 4, so counting on from 2 must
    // step over 4.
    const Case cases[] = {
        {"reference spanning 2", "ref", false, 1000, {6, 5, 3}},
        {"skip the reference", "ref", true, 1000, {5, 3}},
        {"no reference", nullptr, false, 2000, {6, 5, 3}},
        {"flat reference", "flat", false, 2000, {7, 6, 5, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = GeneratedFile();
        if (std::string(c.name) == "flat reference") {
            m3::SceneDesc desc;
            desc.objects.push_back({"flat", false, false, Tetra(2, 2), {}});
            desc.objects.push_back({"ref", false, false, Tetra(-1, 1), {}});
            desc.objects.push_back({"crate", false, false, Tetra(0, 1), {}});
            desc.objects.push_back({"barrel", false, false, Tetra(2, 3), {}});
            bytes = m3::Write3ds(desc);
        }
        Imported in(bytes);
        ASSERT_TRUE(in.scene);
        CZorScene2 scene(nullptr);
        AddItem(scene, 1, false, "one");
        AddItem(scene, 2, false, "two");
        AddItem(scene, 4, true, "module");
        IMPORTMESH* reference = c.reference ? in.Mesh(c.reference) : nullptr;
        const IMPORTMESH* barrel = in.Mesh("barrel");
        const std::vector<float> barrelBefore(barrel->vertices, barrel->vertices + barrel->vertexCount * 3);
        if (reference && std::string(c.reference) == "ref") {
            EXPECT_FLOAT_EQ(ZSpan(reference), 2);
        }
        ASSERT_TRUE(scene.ImportMeshes(in.scene, reference, false, c.skip));
        std::vector<std::uint32_t> ids;
        for (CZorShape* s = scene.m_pShapes; s && s->m_dwShapeId != 4; s = s->m_pNext)
            ids.push_back(s->m_dwShapeId);
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(scene.m_nObjects, 2 + c.ids.size());
        // The barrel's first face corner is its vertex 0, scaled.
        const CZorObject2* object = scene.m_pObjects; // new objects at the head
        ASSERT_STREQ(object->GetName(), "barrel");
        EXPECT_EQ(object->m_dwObjectId, c.ids.front());
        EXPECT_EQ(object->m_dwFlags & OBJFLAG_PLACED_OBJECT, OBJFLAG_PLACED_OBJECT);
        for (int a = 0; a < 3; ++a)
            EXPECT_FLOAT_EQ(object->m_pShape->m_Vertices[a], barrelBefore[a] * c.factor);
    }
}

TEST(SceneImport, LightsScaleWithTheMeshesAndEmptyScenesImportNothing) {
    Imported in(GeneratedFile());
    ASSERT_TRUE(in.scene);
    ASSERT_EQ(in.scene->lightCount, 1u);
    const IMPORTLIGHT before = in.scene->lights[0];
    CZorScene2 scene(nullptr);
    ASSERT_TRUE(scene.ImportLights(in.scene, in.Mesh("ref")));
    ASSERT_TRUE(scene.m_pLightSet);
    const CZorLight2* light = scene.m_pLightSet->GetFirstLight();
    ASSERT_TRUE(light);
    for (int a = 0; a < 3; ++a)
        EXPECT_FLOAT_EQ(light->m_vLightPosition[a], before.position[a] * 1000);

    IMPORTSCENE empty{};
    EXPECT_FALSE(scene.ImportLights(&empty, nullptr));
    EXPECT_FALSE(scene.ImportMeshes(&empty, nullptr, true, false));
    EXPECT_FALSE(scene.ImportMeshes(nullptr, nullptr, true, false));
}

class SceneMergeTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(BindLibraries());
        dir = std::filesystem::temp_directory_path() / ("level-merge-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Path(const char* name) const { return (dir / name).string(); }

    std::unique_ptr<CZorScene2> Load(const std::string& path) {
        DWORD size = 0;
        void* data = g_pfnDecompressRIFFile(path.c_str(), &size);
        if (!data)
            return nullptr;
        Bytes bytes(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
        g_pfnReleaseMemory(data);
        CZorSceneLoader loader(nullptr, nullptr);
        return std::unique_ptr<CZorScene2>(loader.LoadRIF(bytes.data(), bytes.size()));
    }
    // The target: modules 1 to 10 and two placed objects; the other level: three modules (ids
    // 1, 2, 3) of which 1 and 2 share shape 1, each listing the others and a module 9.
    void WriteLevels() {
        CZorScene2 target(nullptr);
        target.m_pTextures = new CZorTextureList();
        target.m_pTextures->Add("base.rim", TEXTURE_NEXT_ID);
        for (std::uint32_t id = 1; id <= 10; ++id)
            AddItem(target, id, true, ("module " + std::to_string(id)).c_str());
        AddItem(target, 11, false, "crate");
        ASSERT_TRUE(target.SaveRIF(Path("target.rif")));

        CZorScene2 other(nullptr);
        other.m_pTextures = new CZorTextureList();
        other.m_pTextures->Add("wall.rim", TEXTURE_NEXT_ID);
        other.m_pTextures->Add("floor.rim", TEXTURE_NEXT_ID);
        AddItem(other, 1, true, "hall");
        AddItem(other, 2, true, "tower");
        AddItem(other, 3, true, "cellar");
        other.m_pModules->m_pNext->m_dwShapeId = 1; // "tower" uses the hall's shape
        for (CZorObject2* o = other.m_pModules; o; o = o->m_pNext) {
            const VISUALMODULE visual[] = {{1, nullptr, 0, 0}, {2, nullptr, 0, 0}, {9, nullptr, 0, 0}};
            o->SetVisualModules(visual, 3);
            ADJACENTMODULE adjacent[2];
            adjacent[0].dwId = 3;
            adjacent[1].dwId = 9;
            o->SetAdjacentModules(adjacent, 2);
        }
        ASSERT_TRUE(other.SaveRIF(Path("other.rif")));
    }
    std::filesystem::path dir;
};

TEST_F(SceneMergeTest, MergedModulesFollowTheTargetsIdentifiersAndSurviveASave) {
    WriteLevels();
    auto target = Load(Path("target.rif"));
    ASSERT_TRUE(target);
    const std::uint32_t texturesBefore = target->m_pTextures->Count();
    std::vector<std::string> offered;
    const auto chooseHallAndTower = [&](RIFITEM* root, std::vector<RIFITEM*>& items, int& mode) {
        for (RIFITEM* item = g_pfnFindFirstRifItem(root, "RBOBJECT"); item; item = g_pfnFindNextRifItem(item))
            items.push_back(item);
        items.pop_back(); // not the cellar
        mode = 0;
        return true;
    };
    EXPECT_TRUE(target->MergeRIF(Path("other.rif"), chooseHallAndTower));
    EXPECT_EQ(target->m_nModules, 12u);
    auto ids = IdsByName(target->m_pModules);
    EXPECT_EQ(ids["hall"], 12u); // offset: largest 10 plus 1
    EXPECT_EQ(ids["tower"], 13u);
    EXPECT_EQ(ids["module 10"], 10u);
    // One shape for both (shared in the other file), above every shape of the target.
    std::uint32_t shapes = 0, mergedShapeId = 0;
    for (CZorShape* s = target->m_pShapes; s; s = s->m_pNext, ++shapes)
        mergedShapeId = std::max(mergedShapeId, s->m_dwShapeId);
    EXPECT_EQ(shapes, 12u);
    EXPECT_EQ(mergedShapeId, 12u + 1);
    // It goes behind the level's shapes, linked both ways; the modules likewise.
    const CZorShape* lastShape = nullptr;
    for (const CZorShape* s = target->m_pShapes; s; s = s->m_pNext) {
        EXPECT_EQ(s->m_pPrev, lastShape);
        lastShape = s;
    }
    ASSERT_TRUE(lastShape);
    EXPECT_EQ(lastShape->m_dwShapeId, mergedShapeId);
    std::vector<std::string> moduleNames;
    const CZorObject2* lastModule = nullptr;
    for (const CZorObject2* o = target->m_pModules; o; o = o->m_pNext) {
        EXPECT_EQ(o->m_pPrev, lastModule);
        moduleNames.push_back(o->GetName());
        lastModule = o;
    }
    ASSERT_EQ(moduleNames.size(), 12u);
    EXPECT_EQ(std::vector<std::string>(moduleNames.end() - 2, moduleNames.end()),
              (std::vector<std::string>{"tower", "hall"}));
    // The lists keep only merged modules, renumbered; the cellar (3) and module 9 are gone.
    const CZorObject2* hall = target->m_pModules->FindById(12);
    ASSERT_TRUE(hall);
    ASSERT_EQ(hall->m_nVisualCount, 2u);
    EXPECT_EQ(hall->m_pVisualModules[0].dwId, 12u);
    EXPECT_EQ(hall->m_pVisualModules[1].dwId, 13u);
    EXPECT_EQ(hall->m_pVisualModules[1].pObject, target->m_pModules->FindById(13));
    EXPECT_EQ(hall->m_nAdjacentCount, 0u);
    EXPECT_EQ(target->m_pTextures->Count(), texturesBefore + 2);
    EXPECT_EQ(target->m_bBusy, 0);

    ASSERT_TRUE(target->SaveRIF(Path("merged.rif")));
    auto reloaded = Load(Path("merged.rif"));
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(IdsByName(reloaded->m_pModules), IdsByName(target->m_pModules));
    EXPECT_EQ(IdsByName(reloaded->m_pObjects), IdsByName(target->m_pObjects));
    const CZorObject2* hallAgain = reloaded->m_pModules->FindById(12);
    ASSERT_TRUE(hallAgain);
    EXPECT_EQ(hallAgain->m_dwShapeId, 13u);
    EXPECT_EQ(hallAgain->m_pShape->CountPolygons(), 2u);
    EXPECT_EQ(hallAgain->m_nVisualCount, 2u);
    EXPECT_EQ(reloaded->m_pTextures->Count(), target->m_pTextures->Count());
}

TEST_F(SceneMergeTest, PlacedObjectsLandBeforeTheCameraAndCancelChangesNothing) {
    WriteLevels();
    auto target = Load(Path("target.rif"));
    ASSERT_TRUE(target);
    target->m_vCameraPos[0] = 5;
    target->m_vViewDir[0] = 0;
    target->m_vViewDir[1] = 1;
    target->m_vViewDir[2] = 0;
    ASSERT_TRUE(target->MergeRIF(Path("other.rif"), TakeAllAs(1)));
    EXPECT_EQ(target->m_nObjects, 4u);
    // The merged objects form a chain of their own, each new one at its head, which goes behind
    // the level's objects: they follow the crate in the reverse of the order they were chosen.
    std::vector<std::string> names;
    for (const CZorObject2* o = target->m_pObjects; o; o = o->m_pNext)
        names.push_back(o->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"crate", "cellar", "tower", "hall"}));
    const auto ids = IdsByName(target->m_pObjects);
    EXPECT_EQ(ids.at("cellar"), 3u + 12u); // the crate is 11
    for (const CZorObject2* o = target->m_pObjects->m_pNext; o; o = o->m_pNext) {
        EXPECT_EQ(o->m_dwFlags, 0xBC00u);
        EXPECT_EQ(o->m_nVisualCount, 0u); // placed objects are no modules of this level
        EXPECT_EQ(o->m_nAdjacentCount, 0u);
        EXPECT_FLOAT_EQ(o->m_vPosition[0], 5);
        EXPECT_FLOAT_EQ(o->m_vPosition[1], target->m_vCameraPos[1] + 1000);
    }

    CZorScene2* before = target.get();
    const std::uint32_t modules = before->m_nModules, objects = before->m_nObjects;
    const auto cancel = [](RIFITEM*, std::vector<RIFITEM*>&, int&) { return false; };
    EXPECT_TRUE(target->MergeRIF(Path("other.rif"), cancel));
    EXPECT_TRUE(target->MergeRIF(Path("missing.rif"), TakeAllAs(1)));
    EXPECT_EQ(before->m_nModules, modules);
    EXPECT_EQ(before->m_nObjects, objects);
}

TEST_F(SceneMergeTest, IdentifierZeroStillOffsetsAndPlacedLightsMoveWithTheirObjects) {
    // Target: module and shape 0. Other level: module 0 and a placed object 0 with a lamp.
    CZorScene2 target(nullptr);
    target.m_pTextures = new CZorTextureList();
    target.m_pTextures->Add("base.rim", TEXTURE_NEXT_ID);
    AddItem(target, 0, true, "origin");
    ASSERT_TRUE(target.SaveRIF(Path("zero.rif")));
    CZorScene2 other(nullptr);
    other.m_pTextures = new CZorTextureList();
    other.m_pTextures->Add("wall.rim", TEXTURE_NEXT_ID);
    other.m_pLightSet = new CLightSet(nullptr);
    AddItem(other, 0, true, "gate");
    AddItem(other, 0, false, "lamp post");
    auto* lamp = new CZorPlacedObjectLight2(other.m_pObjects);
    other.m_pObjects->SetPlacedLight(lamp);
    ASSERT_TRUE(other.SaveRIF(Path("other0.rif")));

    auto level = Load(Path("zero.rif"));
    ASSERT_TRUE(level);
    level->m_pLightSet = level->m_pLightSet ? level->m_pLightSet : new CLightSet(nullptr);
    const auto chooseNamed = [](const char* name, int chosenMode) {
        return [name, chosenMode](RIFITEM* root, std::vector<RIFITEM*>& items, int& mode) {
            for (RIFITEM* item = g_pfnFindFirstRifItem(root, "RBOBJECT"); item;
                 item = g_pfnFindNextRifItem(item)) {
                platform::ByteReader header;
                if (scene::GetChildPayload(item, "OBJHEAD1", header) && header.size() > 60 &&
                    std::string(reinterpret_cast<const char*>(header.data()) + 60) == name)
                    items.push_back(item);
            }
            mode = chosenMode;
            return true;
        };
    };
    ASSERT_TRUE(level->MergeRIF(Path("other0.rif"), chooseNamed("gate", 0)));
    const auto modules = IdsByName(level->m_pModules);
    EXPECT_EQ(modules.at("origin"), 0u);
    EXPECT_EQ(modules.at("gate"), 1u); // largest 0 still lifts by one
    std::map<std::uint32_t, int> shapeIds;
    for (CZorShape* s = level->m_pShapes; s; s = s->m_pNext)
        ++shapeIds[s->m_dwShapeId];
    EXPECT_EQ(shapeIds, (std::map<std::uint32_t, int>{{0, 1}, {1, 1}}));

    level->m_vCameraPos[0] = 300;
    ASSERT_TRUE(level->MergeRIF(Path("other0.rif"), chooseNamed("lamp post", 1)));
    const CZorObject2* post = level->m_pObjects;
    ASSERT_TRUE(post);
    ASSERT_TRUE(post->m_pPlacedLights);
    EXPECT_FLOAT_EQ(post->m_vPosition[0], 300);
    for (int a = 0; a < 3; ++a)
        EXPECT_FLOAT_EQ(post->m_pPlacedLights->m_vLightPosition[a], post->m_vPosition[a]);
}

// A target holding object and shape 0xFFFFFFFF: the offset wraps to 0 and would give
// the merged items identifiers the level already holds. They are renumbered into free ones instead
// (and said so), and the saved level holds every identifier once.
TEST_F(SceneMergeTest, IdentifiersThatWouldWrapAreRenumberedAndNeverRepeated) {
    WriteLevels();
    for (const int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        CZorScene2 target(nullptr);
        target.m_pTextures = new CZorTextureList();
        target.m_pTextures->Add("base.rim", TEXTURE_NEXT_ID);
        for (const std::uint32_t id : {0xFFFFFFFFu, 0u, 1u, 3u})
            AddItem(target, id, mode == 0, ("mine " + std::to_string(id)).c_str());
        ASSERT_TRUE(target.SaveRIF(Path("full.rif")));
        auto level = Load(Path("full.rif"));
        ASSERT_TRUE(level);
        platform::DebugCapture capture;
        ASSERT_TRUE(level->MergeRIF(Path("other.rif"), TakeAllAs(mode)));
        ASSERT_TRUE(level->SaveRIF(Path("merged-full.rif")));
        auto reloaded = Load(Path("merged-full.rif"));
        ASSERT_TRUE(reloaded);
        for (const CZorScene2* scene : {level.get(), reloaded.get()}) {
            const CZorObject2* chain = mode == 0 ? scene->m_pModules : scene->m_pObjects;
            std::map<std::uint32_t, int> objectIds, shapeIds;
            for (const CZorObject2* o = chain; o; o = o->m_pNext)
                ++objectIds[o->m_dwObjectId];
            for (const CZorShape* sh = scene->m_pShapes; sh; sh = sh->m_pNext)
                ++shapeIds[sh->m_dwShapeId];
            EXPECT_EQ(objectIds.size(), 7u);
            EXPECT_EQ(shapeIds.size(), 6u); // hall and tower share one
            for (const auto& [id, count] : objectIds)
                EXPECT_EQ(count, 1) << id;
            for (const auto& [id, count] : shapeIds)
                EXPECT_EQ(count, 1) << id;
            const auto ids = IdsByName(chain);
            EXPECT_EQ(ids.at("mine 4294967295"), 0xFFFFFFFFu);
            EXPECT_EQ(ids.at("hall"), 2u); // the lowest free identifiers, in the order chosen
            EXPECT_EQ(ids.at("tower"), 4u);
            EXPECT_EQ(ids.at("cellar"), 5u);
        }
        // Merged objects still find their shapes, and modules their merged neighbours.
        const CZorObject2* hall = (mode == 0 ? level->m_pModules : level->m_pObjects)->FindById(2);
        ASSERT_TRUE(hall);
        ASSERT_TRUE(hall->m_pShape);
        EXPECT_EQ(hall->m_pShape->m_dwShapeId, hall->m_dwShapeId);
        if (mode == 0) {
            ASSERT_EQ(hall->m_nVisualCount, 2u);
            EXPECT_EQ(hall->m_pVisualModules[1].dwId, 4u);
            EXPECT_EQ(hall->m_nAdjacentCount, 1u);
            EXPECT_EQ(hall->m_pAdjacentModules[0].dwId, 5u);
        }
        EXPECT_NE(capture.text().find("new identifiers"), std::string::npos) << capture.text();
    }
}

TEST(SceneImport, AMeshWithFacesOutsideItsVerticesGivesNoItemAndKeepsTheCount) {
    float vertices[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    IMPORTFACE faces[1] = {};
    faces[0].vertex[0] = 0;
    faces[0].vertex[1] = 1;
    faces[0].vertex[2] = 7; // no such vertex
    char name[] = "broken";
    IMPORTMESH mesh{};
    mesh.faceCount = 1;
    mesh.vertexCount = 3;
    mesh.name = name;
    mesh.vertices = vertices;
    mesh.faces = faces;
    mesh.scale = 1;
    IMPORTSCENE scene{};
    scene.meshCount = 1;
    scene.meshes = &mesh;
    CZorScene2 level(nullptr);
    EXPECT_TRUE(level.ImportMeshes(&scene, nullptr, true, false));
    EXPECT_EQ(level.m_pModules, nullptr);
    EXPECT_EQ(level.m_pShapes, nullptr);
    EXPECT_EQ(level.m_nModules, 0u);
}

// Meshes and lights whose numbers, once scaled (by 2000 here: no reference), are no finite
// numbers or lie outside what a level holds as a position are refused and named; the others come
// in, and the saved level holds their coordinates as they are, none held at the end of the range.
TEST_F(SceneMergeTest, ImportedMeshesAndLightsALevelCannotHoldAreRefusedByName) {
    const struct {
        const char* name;
        float x; // of one vertex, in the file
        bool imported;
    } meshes[] = {
        {"plain", 1.0f, true},
        {"at the edge", 1073741.0f, true},    // -2147482000 once scaled
        {"past the edge", 1073742.0f, false}, // -2147484000 once scaled
        {"three billion", 3e9f, false},
        {"huge", 1e38f, false},
        {"infinite", kInf, false},
        {"not a number", kNaN, false},
    };
    const struct {
        std::array<float, 3> position;
        bool imported;
    } lights[] = {
        {{1, 2, 3}, true},          {{kNaN, 0, 0}, false},
        {{0, 3e9f, 0}, false},      {{0, 0, -1073742.0f}, false},
        {{0, 0, 1073741.0f}, true},
    };
    m3::SceneDesc desc;
    for (const auto& m : meshes) {
        m3::MeshDesc mesh = Tetra(0, 1);
        mesh.vertices[1][0] = m.x;
        desc.objects.push_back({m.name, false, false, mesh, {}});
    }
    for (const auto& l : lights) {
        m3::LightDesc lamp;
        lamp.position = l.position;
        desc.objects.push_back({"lamp", false, false, {}, lamp});
    }
    Imported in(m3::Write3ds(desc));
    ASSERT_TRUE(in.scene);
    ASSERT_EQ(in.scene->meshCount, std::size(meshes));
    ASSERT_EQ(in.scene->lightCount, std::size(lights));

    CZorScene2 scene(nullptr);
    scene.m_pTextures = new CZorTextureList();
    SceneMessages messages;
    EXPECT_TRUE(scene.ImportLights(in.scene, nullptr));
    EXPECT_TRUE(scene.ImportMeshes(in.scene, nullptr, true, false));

    const std::string meshText = messages.One("These objects were not imported:");
    const std::string lightText = messages.One("These lights were not imported:");
    std::map<std::string, std::uint32_t> expected;
    for (const auto& m : meshes) {
        SCOPED_TRACE(m.name);
        EXPECT_EQ(meshText.find(m.name) != std::string::npos, !m.imported) << meshText;
        if (m.imported)
            expected[m.name] = 0;
    }
    EXPECT_NE(lightText.find("light 2, light 3, light 4"), std::string::npos) << lightText;
    EXPECT_EQ(lightText.find("light 1,"), std::string::npos) << lightText;
    EXPECT_EQ(lightText.find("light 5"), std::string::npos) << lightText;

    std::map<std::string, std::uint32_t> names;
    for (const CZorObject2* o = scene.m_pModules; o; o = o->m_pNext)
        names[o->GetName()] = 0;
    EXPECT_EQ(names, expected);
    EXPECT_EQ(scene.m_nModules, expected.size());
    std::uint32_t lightCount = 0;
    for (const CZorLight2* l = scene.m_pLightSet->GetFirstLight(); l; l = l->m_pNext, ++lightCount)
        EXPECT_TRUE(std::isfinite(l->m_vLightPosition[0]) && std::isfinite(l->m_vLightPosition[2]));
    EXPECT_EQ(lightCount, 2u);

    // Saved and read back: every coordinate as it was in memory, the largest one included.
    ASSERT_TRUE(scene.SaveRIF(Path("imported.rif")));
    auto reloaded = Load(Path("imported.rif"));
    ASSERT_TRUE(reloaded);
    std::map<std::uint32_t, const CZorShape*> before;
    for (const CZorShape* s = scene.m_pShapes; s; s = s->m_pNext)
        before[s->m_dwShapeId] = s;
    float lowest = 0;
    for (const CZorShape* s = reloaded->m_pShapes; s; s = s->m_pNext) {
        SCOPED_TRACE(s->m_dwShapeId);
        ASSERT_TRUE(before.count(s->m_dwShapeId));
        EXPECT_TRUE(ShapeAllFinite(*s));
        EXPECT_EQ(s->m_fRadius, before[s->m_dwShapeId]->m_fRadius);
        ASSERT_EQ(s->m_Vertices.size(), before[s->m_dwShapeId]->m_Vertices.size());
        for (std::size_t i = 0; i < s->m_Vertices.size(); ++i) {
            EXPECT_EQ(s->m_Vertices[i], before[s->m_dwShapeId]->m_Vertices[i]) << i;
            lowest = std::min(lowest, s->m_Vertices[i]);
        }
    }
    EXPECT_EQ(before.size(), expected.size());
    EXPECT_LT(lowest, -2147480000.0f);
}

// A file drawn at a vast scale comes in through its reference: coordinates of 1e30 become
// some thousand units, and their faces keep unit normals (the plug-in's float cross product of
// such edges passes the largest float). A reference that is no finite number gives no scale: the
// import falls back to the factor 2000 and refuses the reference by name.
TEST(SceneImport, TheReferenceScalesVastFilesDownAndABrokenOneGivesNoScale) {
    const struct {
        const char* name;
        float referenceZ; // the reference spans -z to z in the file
        float factor;
        bool referenceImported;
    } cases[] = {
        {"vast", 1e30f, 1e-27f, true},
        {"reference not a number", kNaN, 2000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m3::SceneDesc desc;
        desc.objects.push_back({"ref", false, false, Tetra(-c.referenceZ, c.referenceZ), {}});
        m3::MeshDesc far;
        const float size = std::isfinite(c.referenceZ) ? c.referenceZ : 1.0f;
        far.vertices = {{0, 0, 0}, {size, 0, 0}, {0, 0, size}, {0, size, 0}};
        far.faces = {{0, 1, 2}, {0, 1, 3}, {1, 2, 3}};
        desc.objects.push_back({"far", false, false, far, {}});
        Imported in(m3::Write3ds(desc));
        ASSERT_TRUE(in.scene);
        for (DWORD f = 0; f < in.Mesh("far")->faceCount; ++f) {
            const float* n = in.Mesh("far")->faces[f].normal;
            EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-5f) << f;
        }
        const std::vector<float> farBefore(in.Mesh("far")->vertices, in.Mesh("far")->vertices + 12);
        CZorScene2 scene(nullptr);
        SceneMessages messages;
        EXPECT_TRUE(scene.ImportMeshes(in.scene, in.Mesh("ref"), false, false));
        std::vector<std::string> names;
        for (const CZorObject2* o = scene.m_pObjects; o; o = o->m_pNext) {
            names.push_back(o->GetName());
            EXPECT_TRUE(ShapeAllFinite(*o->m_pShape));
            EXPECT_TRUE(scene::ShapeNumbersFit(*o->m_pShape));
        }
        EXPECT_EQ(names, c.referenceImported ? (std::vector<std::string>{"far", "ref"})
                                             : (std::vector<std::string>{"far"}));
        const CZorShape& shape = *scene.m_pObjects->m_pShape; // the last imported: "far"
        // The first face's corners are the vertices 0, 1, 2.
        for (int k = 0; k < 9; ++k)
            EXPECT_NEAR(shape.m_Vertices[k], farBefore[k] * c.factor,
                        std::fabs(farBefore[k] * c.factor) * 1e-6f);
        if (!c.referenceImported)
            EXPECT_NE(messages.One("These objects were not imported:").find("ref"), std::string::npos);
        else
            EXPECT_TRUE(messages.texts().empty());
    }
}

// Objects placing one shape are each checked where they will stand, though the shape is looked at
// once: a module whose shape would reach past the level's range where it stands stays out, its
// neighbours placing the same shape come in, and so do all three as placed objects in front of
// the camera.
TEST_F(SceneMergeTest, ObjectsPlacingOneShapeAreEachCheckedWhereTheyWillStand) {
    CZorScene2 other(nullptr);
    other.m_pTextures = new CZorTextureList();
    AddItem(other, 1, true, "near");
    other.m_pShapes->m_Vertices[3] = 100000.0f; // the shape reaches 100,000 units along x
    for (const auto& [name, x] : {std::pair{"edge", 2147400000.0f}, std::pair{"nearer", 20.0f}}) {
        auto* module = new CZorObject2(nullptr);
        module->SetName(name);
        module->m_dwObjectId = other.m_nModules + 1;
        module->m_dwShapeId = 1;
        module->m_dwFlags = OBJFLAG_MODULE;
        module->m_pShape = other.m_pShapes;
        module->m_vPosition[0] = x;
        AppendObject(other.m_pModules, module);
        ++other.m_nModules;
    }
    ASSERT_TRUE(other.SaveRIF(Path("one-shape.rif")));

    struct Case {
        int mode;
        bool edgeRefused;
    };
    for (const Case& c : {Case{0, true}, Case{1, false}}) {
        SCOPED_TRACE(c.mode);
        CZorScene2 target(nullptr);
        target.m_pTextures = new CZorTextureList();
        SceneMessages messages;
        EXPECT_TRUE(target.MergeRIF(Path("one-shape.rif"), TakeAllAs(c.mode)));
        std::vector<std::string> names;
        for (const CZorObject2* o = c.mode == 0 ? target.m_pModules : target.m_pObjects; o; o = o->m_pNext) {
            names.push_back(o->GetName());
            EXPECT_EQ(o->m_pShape, target.m_pShapes);
        }
        std::vector<std::string> expected = {"nearer", "edge", "near"}; // the chain's order: last read first
        if (c.edgeRefused)
            std::erase(expected, "edge");
        EXPECT_EQ(names, expected);
        ASSERT_TRUE(target.m_pShapes);
        EXPECT_EQ(target.m_pShapes->m_pNext, nullptr);
        if (c.edgeRefused)
            EXPECT_NE(messages.One("These objects were not merged:").find("edge"), std::string::npos);
        else
            EXPECT_TRUE(messages.texts().empty());
    }
}

// Objects of another level whose records hold numbers no level can hold (an orientation that is
// not a number, a shape whose radius is infinite) are not merged and are named; the others come in.
TEST_F(SceneMergeTest, MergedObjectsWithNumbersALevelCannotHoldAreRefusedByName) {
    CZorScene2 other(nullptr);
    other.m_pTextures = new CZorTextureList();
    other.m_pTextures->Add("wall.rim", TEXTURE_NEXT_ID);
    AddItem(other, 1, true, "hall");
    AddItem(other, 2, true, "tower");
    AddItem(other, 3, true, "cellar");
    AddItem(other, 4, true, "attic");
    for (CZorObject2* o = other.m_pModules; o; o = o->m_pNext) {
        const std::string name = o->GetName();
        if (name == "tower")
            o->m_qOrientation[1] = kNaN;
        if (name == "cellar")
            o->m_pShape->m_fRadius = kInf;
        if (name == "attic") {
            o->m_nAcousticA = 2;
            o->m_fAcousticB = -kInf;
        }
    }
    ASSERT_TRUE(other.SaveRIF(Path("spoilt.rif")));

    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        CZorScene2 target(nullptr);
        target.m_pTextures = new CZorTextureList();
        SceneMessages messages;
        EXPECT_TRUE(target.MergeRIF(Path("spoilt.rif"), TakeAllAs(mode)));
        const CZorObject2* chain = mode == 0 ? target.m_pModules : target.m_pObjects;
        ASSERT_TRUE(chain);
        EXPECT_STREQ(chain->GetName(), "hall");
        EXPECT_EQ(chain->m_pNext, nullptr);
        EXPECT_EQ(mode == 0 ? target.m_nModules : target.m_nObjects, 1u);
        std::uint32_t shapes = 0;
        for (const CZorShape* s = target.m_pShapes; s; s = s->m_pNext, ++shapes)
            EXPECT_TRUE(scene::ShapeNumbersFit(*s));
        EXPECT_EQ(shapes, 1u);
        const std::string text = messages.One("These objects were not merged:");
        for (const char* name : {"tower", "cellar", "attic"})
            EXPECT_NE(text.find(name), std::string::npos) << name;
        EXPECT_EQ(text.find("hall"), std::string::npos);
        EXPECT_EQ(target.m_bBusy, 0);
    }
}
