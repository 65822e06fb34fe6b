// Picking and selection of the scene over a small built level: the camera at the origin looks
// along +z at a wall module (z 10000) with a crate object in front of it (z 5000), a light, a
// spawn point behind a particle generator on one ray, and a sound object.

#include "ItemsTestSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <platform/D3DTypes.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/ZorTextureList.h>
#include <scene/items/ItemGlobals.h>
#include <scene/items/LightSet.h>
#include <scene/items/RenderFlags.h>
#include <scene/items/ZorLight2.h>
#include <scene/items/ZorParticleGenerator.h>
#include <scene/items/ZorSoundManager.h>
#include <scene/items/ZorSoundObject.h>
#include <scene/items/ZorSpawnPoint2.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <string>
#include <vector>

using itemtest::DeviceRig;

namespace {

// A shape of quads in the plane z = 0, each given as (x0, y0, x1, y1), with normal -z.
std::unique_ptr<CZorShape> Quads(const std::vector<std::array<float, 4>>& quads, std::uint32_t texture = 1) {
    // Tests of ray, segment and rubber-band picking, of the Shift, Ctrl and Alt selection modes,
    // of moving the selection, and of the polygon searches, over a small hand-built level. Quads
    // builds a shape of axis-aligned quads in the plane z = 0, Place wraps a shape in an object at
    // a position and builds its vertex buffer, Link appends to an object chain, and Billboard
    // places a billboard item. PickScene owns the device rig, both shapes and the scene, and its
    // destructor clears the selection before the scene is reset. Most cases build a fresh
    // PickScene, so no selection or changed state carries over from one case to the next.
    auto shape = std::make_unique<CZorShape>(nullptr);
    std::uint32_t index = 0;
    for (const auto& q : quads) {
        // The corners run (x0, y0), (x1, y0), (x1, y1), (x0, y1), so indices index to index + 3
        // walk the quad's edge in order.
        const float v[12] = {q[0], q[1], 0, q[2], q[1], 0, q[2], q[3], 0, q[0], q[3], 0};
        shape->m_Vertices.insert(shape->m_Vertices.end(), v, v + 12);
        for (int i = 0; i < 4; ++i)
            shape->m_Normals.insert(shape->m_Normals.end(), {0, 0, -1});
        // The second argument, index / 4, numbers the polygons 0, 1, 2 and so on in the order they
        // are created.
        auto* p = new CZorPolygon2(nullptr, index / 4);
        p->m_Indices = {index, index + 1, index + 2, index + 3};
        p->m_nVertexCount = 4;
        p->m_TexCoords = {0, 0, 1, 0, 1, 1, 0, 1};
        p->m_nTextureId = texture;
        p->m_vNormal[2] = -1;
        p->m_pShape = shape.get();
        shape->AddPolygon(p);
        ++shape->m_nPolygonCount;
        index += 4;
    }
    shape->m_nVertexCount = index;
    return shape;
}

// The device lets BuildVertexBuffer create the object's buffers. The tie case further down
// rebuilds the buffer after moving the wall, which shows that picking works from the built buffer.
CZorObject2* Place(IDirect3DDevice7* device, CZorShape* shape, float x, float y, float z, bool module) {
    auto* o = new CZorObject2(device);
    o->m_pShape = shape;
    o->m_dwFlags = module ? OBJFLAG_MODULE : 0;
    o->m_vPosition[0] = x, o->m_vPosition[1] = y, o->m_vPosition[2] = z;
    o->BuildVertexBuffer();
    return o;
}

// The first object becomes the head. Later objects go through AppendObject, which receives a
// non-null head.
void Link(CZorObject2*& head, CZorObject2* o) {
    if (!head)
        head = o;
    else
        AppendObject(head, o);
}

template <typename T> void Billboard(T* item, float x, float y, float z, const char* type) {
    const float p[3] = {x, y, z};
    // The base-class Create is called directly with the position and type text. The other
    // arguments are the same for every billboard in these tests.
    item->CBillboard::Create(nullptr, p, 1, type, 2000.0f, -2000.0f, false, 0.0f, 0);
}

struct PickScene {
    DeviceRig rig;
    std::unique_ptr<CZorShape> wallShape = Quads({{-20000, -20000, 20000, 20000}});
    // Two halves: polygon 0 left of x = 0, polygon 1 right of it.
    std::unique_ptr<CZorShape> crateShape = Quads({{-500, -500, 0, 500}, {0, -500, 500, 500}});
    std::unique_ptr<CZorScene2> scene = std::make_unique<CZorScene2>(nullptr);
    CZorObject2* wall = nullptr;
    CZorObject2* crate = nullptr;
    CZorLight2* light = nullptr;
    CZorParticleGenerator* generator = nullptr;
    CZorSpawnPoint2* spawn = nullptr;
    CZorSoundObject* sound = nullptr;

    PickScene() {
        // The wall is a module 40000 units wide at z 10000, behind everything else. The crate is a
        // non-module object 1000 units wide at z 5000, split at x = 0.
        wall = Place(rig.device, wallShape.get(), 0, 0, 10000, true);
        crate = Place(rig.device, crateShape.get(), 0, 0, 5000, false);
        Link(scene->m_pModules, wall);
        Link(scene->m_pObjects, crate);
        scene->m_pLightSet = new CLightSet(nullptr);
        light = new CZorLight2();
        // The light is at (3000, 0, 4000), outside the crate's x range of ±500, so rays toward it
        // miss the crate but can still hit the wall.
        light->m_vLightPosition[0] = 3000, light->m_vLightPosition[2] = 4000;
        scene->m_pLightSet->AddLight(light);
        // The generator stands on the ray from the camera to the spawn point, nearer.
        generator = new CZorParticleGenerator();
        // The generator at (-3000, 0, 4000) and the spawn point at (-4500, 0, 6000) both have x /
        // z = -0.75, so one ray from the origin passes through both, reaching the generator first.
        Billboard(generator, -3000, 0, 4000, "ParticleGenerator");
        scene->m_pParticleGenerators = generator;
        spawn = new CZorSpawnPoint2();
        Billboard(spawn, -4500, 0, 6000, "SinglePlayer");
        scene->m_pSpawnPoints = spawn;
        scene->m_pSoundManager = new CZorSoundManager();
        sound = new CZorSoundObject();
        // The sound object at (8000, 0, 5000) is off every other item's ray.
        Billboard(sound, 8000, 0, 5000, "Sound");
        scene->m_pSoundManager->AddObject(sound);
        for (int a = 0; a < 3; ++a)
            scene->m_vCameraPos[a] = 0;
    }
    ~PickScene() {
        // The selection nodes point at items the scene owns, so they are removed before the scene
        // goes.
        scene->DeleteSelection();
        scene.reset();
    }
    CZorPolygon2* CratePolygon(int i) const {
        CZorPolygon2* p = crateShape->m_pPolygons;
        // Only two polygons exist: index 0 is the chain head (the left half), and any other index
        // gives the right half.
        return i == 0 ? p : p->m_pNext;
    }
    std::vector<void*> Selected() const {
        std::vector<void*> items;
        for (CSelectionItem* n = scene->m_pSelection; n; n = n->m_pNext)
            items.push_back(n->GetItem());
        return items;
    }
};

D3DVECTOR V(float x, float y, float z) {
    return D3DVECTOR{x, y, z};
}

} // namespace

TEST(ScenePicking, RayPicksTheNearestVisibleItemOfTheKind) {
    // Each case names the point the ray passes through from the camera at the origin, the kinds to
    // pick, the render flags that hide kinds, an optional change to the scene, and the single item
    // and type expected. An x of -100 or 100 at z 5000 hits the crate's left or right half, and
    // rays that miss the crate reach the wall.
    struct Case {
        const char* what;
        D3DVECTOR point;
        std::uint32_t flags, hide;
        std::function<void(PickScene&)> before;
        std::function<void*(PickScene&)> expected;
        std::uint32_t type;
    } cases[] = {
        {"crate polygon in front of the wall", V(-100, 0, 5000), SEL_POLYGONS, 0, nullptr,
         [](PickScene& s) -> void* { return s.CratePolygon(0); }, SELITEM_POLYGON},
        {"the other half of the quad", V(100, 10, 5000), SEL_POLYGONS, 0, nullptr,
         [](PickScene& s) -> void* { return s.CratePolygon(1); }, SELITEM_POLYGON},
        {"crate object", V(100, 0, 5000), SEL_OBJECTS, 0, nullptr,
         [](PickScene& s) -> void* { return s.crate; }, SELITEM_OBJECT},
        {"filtered objects let the ray reach the wall", V(100, 0, 5000), SEL_OBJECTS, RF_HIDEOBJECTS, nullptr,
         [](PickScene& s) -> void* { return s.wall; }, SELITEM_OBJECT},
        {"a hidden object is passed over", V(100, 0, 5000), SEL_OBJECTS, 0,
         [](PickScene& s) { s.crate->m_bShown = 0; }, [](PickScene& s) -> void* { return s.wall; },
         SELITEM_OBJECT},
        {"filtered modules and objects: nothing", V(100, 0, 5000), SEL_OBJECTS,
         RF_HIDEOBJECTS | RF_HIDEMODULES, nullptr, [](PickScene&) -> void* { return nullptr; }, SELITEM_NONE},
        {"light", V(3000, 0, 4000), SEL_LIGHTS, 0, nullptr, [](PickScene& s) -> void* { return s.light; },
         SELITEM_LIGHT},
        {"a light is no polygon", V(3000, 0, 4000), SEL_POLYGONS, 0, nullptr,
         [](PickScene& s) -> void* { return s.wallShape->m_pPolygons; }, SELITEM_POLYGON},
        {"a nearer light wins over the wall", V(3000, 0, 4000), SEL_POLYGONS | SEL_LIGHTS, 0, nullptr,
         [](PickScene& s) -> void* { return s.light; }, SELITEM_LIGHT},
        {"a farther light never wins over the crate", V(-100, 0, 5000), SEL_POLYGONS | SEL_LIGHTS, 0,
         [](PickScene& s) { s.light->SetPosition(0.0f, 0.0f, 7000.0f); },
         [](PickScene& s) -> void* { return s.CratePolygon(0); }, SELITEM_POLYGON},
        {"an invisible light", V(3000, 0, 4000), SEL_LIGHTS, 0,
         [](PickScene& s) { s.light->m_bVisible = false; }, [](PickScene&) -> void* { return nullptr; },
         SELITEM_NONE},
        {"filtered lights", V(3000, 0, 4000), SEL_LIGHTS, RF_HIDESTATICLIGHTS, nullptr,
         [](PickScene&) -> void* { return nullptr; }, SELITEM_NONE},
        {"the nearer generator wins over the spawn point behind it", V(-3000, 0, 4000), SEL_GENERATORS, 0,
         nullptr, [](PickScene& s) -> void* { return s.generator; }, SELITEM_PARTICLEGENERATOR},
        {"the spawn point once the generator is hidden", V(-3000, 0, 4000), SEL_GENERATORS, 0,
         [](PickScene& s) { s.generator->m_bVisible = false; }, [](PickScene& s) -> void* { return s.spawn; },
         SELITEM_SPAWNPOINT},
        {"filtered generators", V(-3000, 0, 4000), SEL_GENERATORS, RF_HIDEGENERATORS, nullptr,
         [](PickScene&) -> void* { return nullptr; }, SELITEM_NONE},
        {"sound objects are never picked by a ray", V(8000, 0, 5000), SEL_GENERATORS | SEL_LIGHTS, 0, nullptr,
         [](PickScene&) -> void* { return nullptr; }, SELITEM_NONE},
        {"behind the camera is no hit", V(0, 0, -5000), SEL_POLYGONS, 0, nullptr,
         [](PickScene&) -> void* { return nullptr; }, SELITEM_NONE},
        {"a point at the camera gives no ray", V(0, 0, 0), SEL_POLYGONS, 0, nullptr,
         [](PickScene&) -> void* { return nullptr; }, SELITEM_NONE},
        {"a tie goes to the first tested (the module)", V(100, 0, 5000), SEL_OBJECTS, 0,
         [](PickScene& s) {
             s.wall->m_vPosition[2] = 5000;
             s.wall->BuildVertexBuffer();
         },
         [](PickScene& s) -> void* { return s.wall; }, SELITEM_OBJECT},
    };
    // A fresh scene per case means a case's before-change does not reach later cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PickScene s;
        if (c.before)
            c.before(s);
        // PickRay returns 0 in every case, hit or miss. The result is read from the selection.
        EXPECT_EQ(s.scene->PickRay(c.point, c.flags, c.hide), 0);
        void* expected = c.expected(s);
        if (!expected) {
            EXPECT_EQ(s.scene->m_pSelection, nullptr);
            continue;
        }
        ASSERT_NE(s.scene->m_pSelection, nullptr);
        // A ray selects at most one item, never a chain.
        EXPECT_EQ(s.scene->m_pSelection->m_pNext, nullptr);
        EXPECT_EQ(s.scene->m_pSelection->GetItem(), expected);
        EXPECT_EQ(s.scene->m_pSelection->GetType(), c.type);
        EXPECT_EQ(s.scene->m_bBusy, 0);
    }
}

TEST(ScenePicking, ClickModesJoinTheSelection) {
    // Start: both crate polygons selected (left first); then one click.
    struct Case {
        const char* what;
        D3DVECTOR point;
        std::uint32_t mode;
        std::vector<int> selectedAfter; // crate polygon indices in selection order
    } cases[] = {
        {"replace", V(-100, 0, 5000), 0, {0}},
        {"replace with a miss empties", V(0, 0, -1), 0, {}},
        {"add with a miss changes nothing", V(0, 0, -1), SEL_ADD, {0, 1}},
        {"shift-click toggles only the clicked polygon off", V(-100, 0, 5000), SEL_ADD, {1}},
        {"shift-click on the last one keeps the first", V(100, 0, 5000), SEL_ADD, {0}},
        {"ctrl-click on a selected polygon keeps it alone", V(100, 0, 5000), SEL_INTERSECT, {1}},
        {"ctrl-click with a miss empties", V(0, 0, -1), SEL_INTERSECT, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PickScene s;
        // The starting selection is the left half, then the right half added, so the order is 0,
        // 1.
        s.scene->PickRay(V(-100, 0, 5000), SEL_POLYGONS);
        s.scene->PickRay(V(100, 0, 5000), SEL_POLYGONS | SEL_ADD);
        ASSERT_EQ(s.Selected().size(), 2u);
        // V(0, 0, -1) lies behind the camera, so these clicks hit nothing.
        s.scene->PickRay(c.point, SEL_POLYGONS | c.mode);
        std::vector<void*> expected;
        for (int i : c.selectedAfter)
            expected.push_back(s.CratePolygon(i));
        EXPECT_EQ(s.Selected(), expected);
        for (int i = 0; i < 2; ++i) {
            const bool listed =
                std::find(c.selectedAfter.begin(), c.selectedAfter.end(), i) != c.selectedAfter.end();
            // Each polygon's own mark must agree with whether it is in the chain, so a toggle has
            // to update both.
            EXPECT_EQ(s.CratePolygon(i)->m_bSelected != 0, listed) << "polygon " << i;
        }
        // The chain stays linked both ways.
        for (CSelectionItem* n = s.scene->m_pSelection; n && n->m_pNext; n = n->m_pNext)
            EXPECT_EQ(n->m_pNext->m_pPrev, n);
    }
}

TEST(ScenePicking, ObjectsAndBillboardsUnderModes) {
    PickScene s;
    // Objects: shift-clicking a selected object keeps it.
    s.scene->PickRay(V(0, 0, 5000), SEL_OBJECTS);
    // Unlike polygons and lights, a selected object is kept, not toggled off, by a second SEL_ADD
    // click.
    s.scene->PickRay(V(0, 0, 5000), SEL_OBJECTS | SEL_ADD);
    EXPECT_EQ(s.Selected(), std::vector<void*>{s.crate});
    EXPECT_EQ(s.crate->m_bSelected, 1);
    // Ctrl-click on an object outside the selection: nothing stays selected.
    s.scene->PickRay(V(15000, 0, 10000), SEL_OBJECTS | SEL_INTERSECT);
    EXPECT_TRUE(s.Selected().empty());
    EXPECT_EQ(s.wall->m_bSelected, 0);
    EXPECT_EQ(s.crate->m_bSelected, 0);

    // Lights toggle under Shift, the other node staying.
    s.scene->PickRay(V(-3000, 0, 4000), SEL_GENERATORS);
    // A light is added after the generator, so the selection order follows the order of the
    // clicks.
    s.scene->PickRay(V(3000, 0, 4000), SEL_LIGHTS | SEL_ADD);
    EXPECT_EQ(s.Selected(), (std::vector<void*>{s.generator, s.light}));
    s.scene->PickRay(V(3000, 0, 4000), SEL_LIGHTS | SEL_ADD);
    EXPECT_EQ(s.Selected(), std::vector<void*>{s.generator});
    EXPECT_FALSE(s.light->m_bSelected);
    EXPECT_TRUE(s.generator->m_bSelected);

    // A busy scene picks nothing.
    s.scene->m_bBusy = 1;
    s.scene->PickRay(V(3000, 0, 4000), SEL_LIGHTS);
    EXPECT_EQ(s.scene->PickSegment(V(0, 0, 0), V(0, 0, 1), SEL_POLYGONS), 0);
    EXPECT_EQ(s.Selected(), std::vector<void*>{s.generator});
    s.scene->m_bBusy = 0;
}

TEST(ScenePicking, SegmentPicksAlongTheDepthAxis) {
    // A segment from a to b picks every item along that line, not just the nearest. The return
    // value is the number of polygons selected: 2 for the two polygon cases that select, 0
    // otherwise.
    struct Case {
        const char* what;
        D3DVECTOR a, b;
        std::uint32_t flags, hide;
        int polygons;
        std::function<std::vector<void*>(PickScene&)> expected;
    } cases[] = {
        {"a front-pane click goes through crate and wall", V(-100, 0, 0), V(-100, 0, 1), SEL_POLYGONS, 0, 2,
         [](PickScene& s) {
             // The wall's polygon comes before the crate's polygon in the selection.
             return std::vector<void*>{s.wallShape->m_pPolygons, s.CratePolygon(0)};
         }},
        {"objects", V(100, 0, 0), V(100, 0, 1), SEL_OBJECTS, 0, 0,
         [](PickScene& s) {
             return std::vector<void*>{s.wall, s.crate};
         }},
        {"filtered modules", V(100, 0, 0), V(100, 0, 1), SEL_OBJECTS, RF_HIDEMODULES, 0,
         [](PickScene& s) { return std::vector<void*>{s.crate}; }},
        {"a light from the top pane", V(3000, 0, 4000), V(3000, 1, 4000), SEL_LIGHTS, 0, 0,
         [](PickScene& s) { return std::vector<void*>{s.light}; }},
        {"generators: particle generators before spawn points", V(-3000, 0, 4000), V(-3000, 1, 4000),
         SEL_GENERATORS, 0, 0, [](PickScene& s) { return std::vector<void*>{s.generator}; }},
        {"sound objects whatever the kind", V(8000, 0, 5000), V(8000, 1, 5000), SEL_LIGHTS, 0, 0,
         [](PickScene& s) { return std::vector<void*>{s.sound}; }},
        {"filtered sounds", V(8000, 0, 5000), V(8000, 1, 5000), SEL_LIGHTS, RF_HIDESOUNDS, 0,
         [](PickScene&) { return std::vector<void*>{}; }},
        // What the user guide says of Shift and Ctrl in a flat pane.
        {"Shift replaces as a plain click does", V(-100, 0, 0), V(-100, 0, 1), SEL_POLYGONS | SEL_ADD, 0, 2,
         [](PickScene& s) {
             return std::vector<void*>{s.wallShape->m_pPolygons, s.CratePolygon(0)};
         }},
        {"Shift with objects", V(100, 0, 0), V(100, 0, 1), SEL_OBJECTS | SEL_ADD, 0, 0,
         [](PickScene& s) {
             return std::vector<void*>{s.wall, s.crate};
         }},
        {"Ctrl selects no polygon", V(-100, 0, 0), V(-100, 0, 1), SEL_POLYGONS | SEL_INTERSECT, 0, 0,
         [](PickScene&) { return std::vector<void*>{}; }},
        {"Ctrl selects no light", V(3000, 0, 4000), V(3000, 1, 4000), SEL_LIGHTS | SEL_INTERSECT, 0, 0,
         [](PickScene&) { return std::vector<void*>{}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PickScene s;
        // An earlier selection is always replaced.
        s.scene->PickRay(V(3000, 0, 4000), SEL_LIGHTS);
        EXPECT_EQ(s.scene->PickSegment(c.a, c.b, c.flags, c.hide), c.polygons);
        EXPECT_EQ(s.Selected(), c.expected(s));
    }
}

TEST(ScenePicking, RubberBandSelectsWhatLiesInside) {
    // Front-pane corners round (x, y) in [-1000, 1000]: the crate and the billboards near the
    // axis; a wider band holds the light and the generator too.
    auto band = [](float half) {
        return std::array<D3DVECTOR, 4>{V(-half, half, 0), V(half, half, 0), V(half, -half, 0),
                                        V(-half, -half, 0)};
    };
    struct Case {
        const char* what;
        float half;
        std::uint32_t flags, hide;
        std::function<std::vector<void*>(PickScene&)> expected;
    } cases[] = {
        {"crate inside, wall not", 1000, SEL_OBJECTS, 0,
         [](PickScene& s) { return std::vector<void*>{s.crate}; }},
        {"filtered objects", 1000, SEL_OBJECTS, RF_HIDEOBJECTS,
         [](PickScene&) { return std::vector<void*>{}; }},
        {"the whole level", 30000, SEL_OBJECTS, 0,
         [](PickScene& s) {
             // Half 30000 takes in the wall (x ±20000), the crate and the sound. Sound objects
             // appear in every band case, whatever the kinds asked for.
             return std::vector<void*>{s.wall, s.crate, s.sound};
         }},
        {"lights", 30000, SEL_LIGHTS, 0,
         [](PickScene& s) {
             return std::vector<void*>{s.light, s.sound};
         }},
        {"generators", 30000, SEL_GENERATORS | SEL_ADD, 0,
         [](PickScene& s) {
             return std::vector<void*>{s.generator, s.spawn, s.sound};
         }},
        {"subtract selects no billboard", 30000, SEL_GENERATORS | SEL_SUBTRACT, 0,
         [](PickScene&) { return std::vector<void*>{}; }},
        // What the user guide says of the band's kinds and keys.
        {"no single polygons", 30000, SEL_POLYGONS, 0,
         [](PickScene& s) { return std::vector<void*>{s.sound}; }},
        {"Shift as a plain band", 1000, SEL_OBJECTS | SEL_ADD, 0,
         [](PickScene& s) { return std::vector<void*>{s.crate}; }},
        {"Ctrl keeps nothing, not even the crate selected inside", 1000, SEL_OBJECTS | SEL_INTERSECT, 0,
         [](PickScene&) { return std::vector<void*>{}; }},
        {"Alt takes the crate away", 30000, SEL_OBJECTS | SEL_SUBTRACT, 0,
         [](PickScene&) { return std::vector<void*>{}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PickScene s;
        // An earlier selection (the crate) is always replaced.
        s.scene->PickRay(V(0, 0, 5000), SEL_OBJECTS);
        ASSERT_EQ(s.Selected(), std::vector<void*>{s.crate});
        const auto corners = band(c.half);
        // DoRectSelection returns 0 in every case.
        EXPECT_EQ(s.scene->DoRectSelection(corners.data(), V(0, 0, 1), c.flags, c.hide), 0);
        EXPECT_EQ(s.Selected(), c.expected(s));
    }
}

TEST(ScenePicking, MovingTheSelectionMovesItemsBoxesAndSpheres) {
    PickScene s;
    // Two spheres, one for the wall module and one for the crate object. The light and the
    // billboards add none.
    s.scene->RebuildVisibilitySpheres();
    ASSERT_EQ(s.scene->m_nSpheres, 2u);
    s.scene->PickRay(V(0, 0, 5000), SEL_OBJECTS);
    s.scene->PickRay(V(3000, 0, 4000), SEL_LIGHTS | SEL_ADD);
    ASSERT_EQ(s.Selected().size(), 2u);
    // Moving by (10.5, 0, -2.25) takes the crate from x 0 to 10.5 and from z 5000 to 4997.75, its
    // box minimum x from -500 to -489.5, and the light from (3000, 4000) to (3010.5, 3997.75).
    s.scene->MoveSelection(10.5f, 0.0f, -2.25f);
    EXPECT_FLOAT_EQ(s.crate->m_vPosition[0], 10.5f);
    EXPECT_FLOAT_EQ(s.crate->m_vPosition[2], 4997.75f);
    EXPECT_FLOAT_EQ(s.crate->m_vMin[0], -489.5f);
    // The crate is the second sphere (after the one module).
    EXPECT_FLOAT_EQ(s.scene->m_pSphereCentres[3], 10.5f);
    EXPECT_FLOAT_EQ(s.scene->m_pSphereCentres[5], 4997.75f);
    EXPECT_FLOAT_EQ(s.scene->m_pSphereCentres[2], 10000.0f); // the wall stays
    EXPECT_FLOAT_EQ(s.light->m_vLightPosition[0], 3010.5f);
    EXPECT_FLOAT_EQ(s.light->m_vPosition[2], 3997.75f);
    // The moved crate is picked where it now is.
    s.scene->PickRay(V(505, 0, 4997.75f), SEL_OBJECTS);
    EXPECT_EQ(s.Selected(), std::vector<void*>{s.crate});
}

TEST(ScenePicking, UntexturedPolygonsAreCountedAndTheFirst200Selected) {
    DeviceRig rig;
    std::vector<std::array<float, 4>> quads;
    // 251 unit quads side by side along x.
    for (int i = 0; i < 251; ++i)
        quads.push_back({float(i), 0, float(i) + 1, 1});
    // Every quad uses texture 7, which the list never holds. The head is then set to 3, the one id
    // added to the list.
    auto shape = Quads(quads, 7);
    shape->m_pPolygons->m_nTextureId = 3; // one textured polygon
    CZorScene2 scene(nullptr);
    scene.m_pTextures = new CZorTextureList();
    ASSERT_EQ(scene.m_pTextures->Add("stone.rim", 3), 3u);
    Link(scene.m_pObjects, Place(rig.device, shape.get(), 0, 0, 0, false));
    scene.PickRay(V(0.5f, 0.5f, 1), SEL_POLYGONS); // any earlier selection goes
    // 250 polygons are counted as untextured, but only the first 200 are selected. The textured
    // head is left out, and the polygons' own marks stay unset.
    EXPECT_EQ(scene.FindUntexturedPolygons(), 250u);
    ASSERT_NE(scene.m_pSelection, nullptr);
    EXPECT_EQ(scene.m_pSelection->CountOfType(SELITEM_POLYGON), 200u);
    EXPECT_FALSE(scene.m_pSelection->Contains(shape->m_pPolygons));
    EXPECT_EQ(shape->m_pPolygons->m_pNext->m_bSelected, 0); // marks are not set
    // An animated polygon counts by its first frame's texture.
    CZorPolygon2* animated = shape->m_pPolygons->m_pNext;
    animated->m_pSequences = std::make_unique<TEXANIMSEQUENCE[]>(1);
    animated->m_dwSequenceCount = 1;
    animated->m_pSequences[0].pFrames = std::make_unique<TEXANIMFRAME[]>(1);
    animated->m_pSequences[0].dwFrameCount = 1;
    animated->m_pSequences[0].pFrames[0].dwTextureId = 3;
    // Texture 3 in the animated polygon's first frame makes it count as textured, so the count
    // drops from 250 to 249.
    EXPECT_EQ(scene.FindUntexturedPolygons(), 249u);
    scene.DeleteSelection();
    scene.m_pObjects->m_pShape = nullptr;
}

TEST(ScenePicking, SimilarPolygonsByNormal) {
    DeviceRig rig;
    auto shape = Quads({{0, 0, 1, 1}, {1, 0, 2, 1}, {2, 0, 3, 1}, {3, 0, 4, 1}});
    CZorPolygon2* p[4];
    int i = 0;
    for (CZorPolygon2* q = shape->m_pPolygons; q; q = q->m_pNext)
        p[i++] = q;
    // 0: the reference (0, 0, -1); 1: a hair longer, whose cosine rounds past 1; 2: 3 degrees
    // off; 3: 10 degrees off.
    p[1]->m_vNormal[2] = -1.0000002f;
    p[2]->m_vNormal[0] = std::sin(0.0523599f), p[2]->m_vNormal[2] = -std::cos(0.0523599f);
    p[3]->m_vNormal[0] = std::sin(0.174533f), p[3]->m_vNormal[2] = -std::cos(0.174533f);
    CZorScene2 scene(nullptr);
    CZorObject2* object = Place(rig.device, shape.get(), 0, 0, 0, false);
    Link(scene.m_pObjects, object);
    CZorObject2* objects[] = {object};
    scene.SelectSimilarPolygons(p[0], object, objects, 1);
    std::vector<void*> selected;
    for (CSelectionItem* n = scene.m_pSelection; n; n = n->m_pNext)
        selected.push_back(n->GetItem());
    // The reference comes first, followed by its matches in chain order.
    EXPECT_EQ(selected, (std::vector<void*>{p[0], p[1], p[2]}));

    // Nothing similar and an empty selection: the reference is not added either.
    scene.DeleteSelection();
    auto other = Quads({{0, 5, 1, 6}});
    CZorObject2* second = Place(rig.device, other.get(), 0, 0, 0, false);
    Link(scene.m_pObjects, second);
    // p[3] now points along +x, 90 degrees from the other shape's -z normal, so nothing matches
    // it.
    p[3]->m_vNormal[0] = 1, p[3]->m_vNormal[2] = 0;
    CZorObject2* others[] = {second};
    scene.SelectSimilarPolygons(p[3], object, others, 1);
    EXPECT_EQ(scene.m_pSelection, nullptr);
    // A match elsewhere brings the reference in behind it.
    scene.SelectSimilarPolygons(p[0], object, others, 1);
    ASSERT_NE(scene.m_pSelection, nullptr);
    EXPECT_EQ(scene.m_pSelection->GetItem(), other->m_pPolygons);
    ASSERT_NE(scene.m_pSelection->m_pNext, nullptr);
    // When the reference is found through another object, the match comes first and the reference
    // follows it.
    EXPECT_EQ(scene.m_pSelection->m_pNext->GetItem(), p[0]);
    // Missing pieces do nothing.
    scene.SelectSimilarPolygons(p[0], object, others, 0);
    scene.SelectSimilarPolygons(nullptr, object, others, 1);
    // A count of zero and a null reference each leave the selection as it was: still two polygons.
    EXPECT_EQ(scene.m_pSelection->CountOfType(SELITEM_POLYGON), 2u);
    scene.DeleteSelection();
    second->m_pShape = nullptr;
    scene.DeleteSelection();
    scene.m_pObjects->m_pShape = nullptr;
}
