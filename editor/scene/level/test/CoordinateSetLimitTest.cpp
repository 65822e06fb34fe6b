// A shape's texture coordinate sets past what a face record numbers in 16 bits: over every door
// that can give a shape more distinct sets, a shape just under the limit takes the edit and saves
// and reopens with every polygon on its own coordinates, and one just over is refused where the
// edit is made, with a message, and nothing changed. A level holding such a shape (only another
// tool writes one) is told when opened, is not saved over its file, and is not merged.

#include "SceneMessages.h"
#include "SceneTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <meshport/ImportRecords.h>
#include <scene/RifAccess.h>
#include <scene/UvSetChain.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/ZorTextureList.h>
#include <scene/level/CoordinateSetLimit.h>
#include <scene/level/LevelFile.h>
#include <scene/level/PolySet.h>
#include <scene/level/PolySetWriteBack.h>
#include <scene/level/SceneTexturing.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace scenetest;

// Named: the test files are compiled together.
namespace coordinatesets {

constexpr std::uint32_t kLimit = CUvSetChain::kMaxSets;
// Triangles 2j and 2j + 1 share the set of pair j: 32,769 sets. Each selected even triangle that
// an edit gives a set of its own adds one: 32,767 of them reach the limit, one more passes it.
constexpr std::uint32_t kTriangles = kLimit + 2;
constexpr std::uint32_t kPairs = kTriangles / 2;
constexpr std::uint32_t kShapeId = 12;

enum class Door { Assign, Shift, Scale, Rotate, Studio, Import, Merge, Open };

const char* DoorName(Door door) {
    switch (door) {
    case Door::Assign:
        return "Assign";
    case Door::Shift:
        return "Shift";
    case Door::Scale:
        return "Scale";
    case Door::Rotate:
        return "Rotate";
    case Door::Studio:
        return "Studio";
    case Door::Import:
        return "Import";
    case Door::Merge:
        return "Merge";
    case Door::Open:
        break;
    }
    return "OpenAndSave";
}

struct SetCase {
    Door door;
    bool over; // one set past the limit, else exactly at it
};

// The texts that tell of the limit (a missing picture may be told as well).
std::vector<std::string> OfTheLimit(const leveltest::SceneMessages& messages) {
    std::vector<std::string> told;
    for (const std::string& text : messages.texts())
        if (text.find("texture coordinate sets") != std::string::npos)
            told.push_back(text);
    return told;
}

// What a polygon shows, by its first vertex (each triangle has vertices of its own, and a reopen
// links the chain in another order).
using Shown = std::map<std::uint32_t, std::vector<float>>;

Shown ShownBy(const CZorShape& shape) {
    Shown shown;
    for (const CZorPolygon2* p = shape.m_pPolygons; p; p = p->m_pNext) {
        std::vector<float>& row = shown[p->m_Indices[0]];
        row.assign(p->m_TexCoords.begin(), p->m_TexCoords.end());
        row.push_back(float(p->m_nTextureId));
        row.push_back(float(p->m_nTexWidth));
    }
    return shown;
}

// The same, for polygons that share their vertices: every polygon's row, sorted.
std::vector<std::vector<float>> RowsOf(const CZorShape& shape) {
    std::vector<std::vector<float>> rows;
    for (const CZorPolygon2* p = shape.m_pPolygons; p; p = p->m_pNext) {
        rows.emplace_back(p->m_TexCoords.begin(), p->m_TexCoords.end());
        rows.back().push_back(float(p->m_nTextureId));
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

class CoordinateSetLimitTest : public testing::TestWithParam<SetCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(BindLibraries());
        dir = std::filesystem::temp_directory_path() /
              ("coordinate-sets-" + std::to_string(::getpid()) + "-" + DoorName(GetParam().door) +
               (GetParam().over ? "-over" : "-under"));
        std::filesystem::create_directories(dir);
        scene.m_pTextures = new CZorTextureList();
        scene.m_pTextures->Add("wall.rim", TEXTURE_NEXT_ID);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Path(const char* name) const { return (dir / name).string(); }

    // Module "hall" places shape 12: `triangles` triangles side by side in the plane z = 0, of
    // texture 1 and type `type`, each with vertices of its own; triangles 2j and 2j + 1 share
    // the coordinates (j, 0), (j + 0.5, 0), (j, 0.5).
    void MakeHall(std::uint32_t triangles = kTriangles, std::uint32_t type = 7) {
        shape = new CZorShape(nullptr);
        shape->m_dwShapeId = kShapeId;
        CZorPolygon2* last = nullptr;
        for (std::uint32_t t = 0; t < triangles; ++t) {
            const float x = float(t) * 20;
            const float j = float(t / 2);
            shape->m_Vertices.insert(shape->m_Vertices.end(), {x, 0, 0, x + 5, 10, 0, x + 10, 0, 0});
            shape->m_Normals.insert(shape->m_Normals.end(), {0, 0, 1, 0, 0, 1, 0, 0, 1});
            auto* p = new CZorPolygon2(nullptr, t);
            p->m_Indices = {3 * t, 3 * t + 1, 3 * t + 2};
            p->m_nVertexCount = 3;
            p->m_TexCoords = {j, 0, j + 0.5f, 0, j, 0.5f};
            p->m_nTextureId = 1;
            p->m_dwType = type;
            p->m_vNormal[2] = 1;
            p->m_pShape = shape;
            // Linked behind the last one: building stays linear in the triangles.
            (last ? last->m_pNext : shape->m_pPolygons) = p;
            p->m_pPrev = last;
            last = p;
        }
        shape->m_nVertexCount = 3 * triangles;
        shape->m_nPolygonCount = triangles;
        shape->ComputeBounds();
        shape->ComputeCentre();
        shape->ComputeRadius();
        scene.m_pShapes = shape;
        hall = new CZorObject2(nullptr);
        hall->SetName("hall");
        hall->m_dwObjectId = kShapeId;
        hall->m_dwShapeId = kShapeId;
        hall->m_dwFlags = OBJFLAG_MODULE;
        hall->m_pShape = shape;
        hall->m_pTextureList = scene.m_pTextures;
        scene.m_pModules = hall;
        scene.m_nModules = 1;
    }
    // Selects the first `count` even triangles.
    void SelectEvens(std::uint32_t count) {
        CSelectionItem* last = nullptr;
        std::uint32_t t = 0;
        for (CZorPolygon2* p = shape->m_pPolygons; p && count; p = p->m_pNext, ++t) {
            if (t % 2)
                continue;
            auto* node = new CSelectionItem();
            node->SetPolygon(p, hall);
            p->m_bSelected = 1;
            (last ? last->m_pNext : scene.m_pSelection) = node;
            node->m_pPrev = last;
            last = node;
            --count;
        }
    }
    // A level file as another tool could write it: module "hall" placing shape 12 of type-6
    // triangles (coordinates kept as the file holds them) that number 4-pair sets, each
    // triangle taking the first three pairs, and one quad on set 0 with all four: one set more
    // than the file numbers when every triangle has a set of its own, else half as many.
    void WriteOtherToolsLevel(const std::string& path, bool over) {
        // The level around it, with a one-triangle shape of another number that nothing places.
        MakeHall(1);
        shape->m_dwShapeId = kShapeId + 1;
        ASSERT_TRUE(scene::SaveLevelFile(scene, path));
        Tree tree = Parse(scene::ReadLevelBytes(path).bytes.ToVector());
        ASSERT_TRUE(tree);
        ShapeSpec spec;
        spec.id = kShapeId;
        spec.vertices = {0, 0, 0, 1000, 0, 0, 0, 1000, 0, 1000, 1000, 0};
        spec.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
        spec.polygonNormals = {0, 0, 1};
        const std::uint32_t triangles = kLimit;
        for (std::uint32_t t = 0; t < triangles; ++t) {
            const std::uint16_t set = static_cast<std::uint16_t>(over ? t : t / 2);
            spec.faces.push_back({6, 0, 0, 1, set, {0, 1, 2}});
            if (over || t % 2 == 0)
                spec.uvSets.push_back({float(t), 0, float(t), 1, 1, 1, 2, 2});
        }
        spec.faces.push_back({6, 0, 0, 1, 0, {0, 1, 3, 2}});
        ASSERT_TRUE(scene::InsertItem(BuildShape(spec), tree.get(), RIFITEM_LAST));
        const Bytes bytes = Compile(tree.get());
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    static Bytes FileBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path dir;
    CZorScene2 scene{nullptr};
    CZorShape* shape = nullptr;
    CZorObject2* hall = nullptr;
};

// Each edit door over the hall with 32,767 or 32,768 even triangles selected: whether it was
// made, and the messages it gave.
bool Edit(Door door, CZorScene2& scene) {
    switch (door) {
    case Door::Assign:
        return AssignPlanarTexture(scene, 1) != 0;
    case Door::Shift:
        return ShiftSelectedUV(scene, 0.25f, 0).polygons != 0;
    case Door::Scale:
        return ScaleSelectedUV(scene, 1, 3).polygons != 0;
    case Door::Rotate:
        return RotateSelectedUV(scene, 0.5f, 0.5f, 90, 1).polygons != 0;
    case Door::Studio: { // every selected copy moved a quarter along u
        POLYSET* set = scene.CollectSelectedPolygons();
        EXPECT_NE(set, nullptr);
        if (!set)
            return false;
        for (std::uint32_t g = 0; g < set->dwGroupCount; ++g)
            for (std::uint32_t r = 0; r < set->pGroups[g].dwPolygonCount; ++r) {
                POLYREC& record = set->pGroups[g].pPolygons[r];
                for (std::uint32_t v = 0; v < record.dwVertexCount; ++v)
                    record.pTexCoords[2 * v] += 0.25f;
            }
        const PolySetWriteBack written = ApplyPolySet(scene, *set);
        FreePolySet(set);
        EXPECT_EQ(written.coordinateSetsRefused, written.polygonsChanged == 0);
        return written.polygonsChanged != 0;
    }
    default:
        ADD_FAILURE() << "not an edit of the selection";
        return false;
    }
}

TEST_P(CoordinateSetLimitTest, ASetNumberNeverWrapsAndWhatWouldPassTheLimitIsRefusedWhereItIsMade) {
    const auto [door, over] = GetParam();
    const std::string kPast = std::to_string(kLimit + 1) + " texture coordinate sets";
    leveltest::SceneMessages messages;

    if (door == Door::Import) {
        // One mesh of 65,538 faces on three shared vertices; over: each face has texture vertices
        // of its own, under: two faces share them.
        std::vector<float> vertices{0, 0, 0, 1, 0, 0, 0, 1, 0};
        std::vector<IMPORTFACE> faces(kTriangles);
        std::vector<float> uv;
        for (std::uint32_t f = 0; f < kTriangles; ++f) {
            const std::uint32_t set = over ? f : f / 2;
            faces[f].flags = IMPORTFACE_DEFAULT_FLAGS;
            for (DWORD c = 0; c < 3; ++c) {
                faces[f].vertex[c] = c;
                faces[f].texIndex[c] = 3 * set + c;
            }
            if (over || f % 2 == 0)
                uv.insert(uv.end(), {float(set) / kTriangles, 0, 0, 1, 1, 1});
        }
        char name[] = "terrain";
        IMPORTMESH mesh{};
        mesh.flags = IMPORTMESH_DEFAULT_FLAGS;
        mesh.faceCount = kTriangles;
        mesh.vertexCount = 3;
        mesh.texVertexCount = static_cast<DWORD>(uv.size() / 2);
        mesh.name = name;
        mesh.vertices = vertices.data();
        mesh.texVertices = uv.data();
        mesh.faces = faces.data();
        mesh.scale = 1;
        IMPORTSCENE imported{};
        imported.meshCount = 1;
        imported.meshes = &mesh;
        EXPECT_TRUE(scene.ImportMeshes(&imported, nullptr, true, false));
        EXPECT_EQ(scene.m_pModules != nullptr, !over);
        const std::vector<std::string> told = OfTheLimit(messages);
        ASSERT_EQ(told.size(), over ? 1u : 0u);
        if (over) {
            EXPECT_NE(told[0].find("not imported"), std::string::npos) << told[0];
        } else {
            EXPECT_TRUE(scene::SaveLevelFile(scene, Path("imported.rif")));
        }
        return;
    }

    if (door == Door::Merge || door == Door::Open) {
        const std::string file = Path("other.rif");
        WriteOtherToolsLevel(file, over);
        const Bytes written = FileBytes(file);
        if (door == Door::Merge) {
            CZorScene2 target(nullptr);
            target.m_pTextures = new CZorTextureList();
            target.MergeRIF(file, [](RIFITEM* root, std::vector<RIFITEM*>& items, int& mode) {
                items = scene::FindChildren(root, "RBOBJECT");
                mode = 0;
                return true;
            });
            EXPECT_EQ(target.m_pModules != nullptr, !over);
            const std::vector<std::string> told = OfTheLimit(messages);
            ASSERT_EQ(told.size(), over ? 1u : 0u);
            if (over) {
                EXPECT_NE(told[0].find("not merged"), std::string::npos) << told[0];
                EXPECT_NE(told[0].find("hall"), std::string::npos) << told[0];
            }
            return;
        }
        scene::LevelRead opened = scene::ReadLevelFile(file);
        ASSERT_TRUE(opened) << opened.reason;
        const std::string told = scene::DescribeShapesPastCoordinateSets(*opened.scene);
        EXPECT_EQ(told.empty(), !over) << told;
        std::string cause;
        EXPECT_EQ(scene::SaveLevelFile(*opened.scene, file, &cause), !over) << cause;
        if (over) {
            EXPECT_NE(told.find("another tool"), std::string::npos) << told;
            for (const std::string& text : {told, cause}) {
                EXPECT_NE(text.find("shape 12 (Module \"hall\") holds " + kPast), std::string::npos) << text;
            }
            EXPECT_EQ(FileBytes(file), written) << "the file is kept as it was";
            return;
        }
        scene::LevelRead again = scene::ReadLevelFile(file);
        ASSERT_TRUE(again) << again.reason;
        const CZorShape* reopened = again.scene->m_pShapes->FindById(kShapeId);
        const CZorShape* read = opened.scene->m_pShapes->FindById(kShapeId);
        ASSERT_TRUE(reopened && read);
        EXPECT_EQ(reopened->CountPolygons(), kLimit + 1);
        EXPECT_EQ(RowsOf(*reopened), RowsOf(*read));
        return;
    }

    MakeHall();
    SelectEvens(kPairs - 1 - (over ? 0 : 1));
    const Shown before = ShownBy(*shape);
    const bool made = Edit(door, scene);
    EXPECT_EQ(made, !over);
    const std::vector<std::string> told = OfTheLimit(messages);
    if (over) {
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find("shape 12 (Module \"hall\") would hold " + kPast), std::string::npos)
            << told[0];
        EXPECT_EQ(ShownBy(*shape), before) << "nothing of the edit remains";
        EXPECT_EQ(scene.m_pTextures->Count(), 1u);
        return;
    }
    EXPECT_TRUE(told.empty());
    EXPECT_NE(ShownBy(*shape), before);
    EXPECT_EQ(shape->CountCoordinateSets(), kLimit);
    // Saved and opened again, every polygon shows its own coordinates, none another's.
    ASSERT_TRUE(scene::SaveLevelFile(scene, Path("at-the-limit.rif")));
    scene::LevelRead opened = scene::ReadLevelFile(Path("at-the-limit.rif"));
    ASSERT_TRUE(opened) << opened.reason;
    ASSERT_NE(opened.scene->m_pShapes, nullptr);
    EXPECT_EQ(ShownBy(*opened.scene->m_pShapes), ShownBy(*shape));
}

INSTANTIATE_TEST_SUITE_P(EveryDoor, CoordinateSetLimitTest, testing::ValuesIn([] {
                             std::vector<SetCase> cases;
                             for (Door door : {Door::Assign, Door::Shift, Door::Scale, Door::Rotate,
                                               Door::Studio, Door::Import, Door::Merge, Door::Open})
                                 for (bool over : {false, true})
                                     cases.push_back({door, over});
                             return cases;
                         }()),
                         [](const testing::TestParamInfo<SetCase>& info) {
                             return std::string(DoorName(info.param.door)) +
                                    (info.param.over ? "_Over" : "_AtTheLimit");
                         });

} // namespace coordinatesets
