/*
 * Builds in-memory test scenes. AddPolygon fills a shape one polygon at a time, and AddModule then
 * computes the shape's bounds, centre and radius, links the shape into the scene and places it
 * with a new module object, so a shape's polygons go in before its module is made. GenerateLevel
 * lays out a grid of rooms, each one shape of six walls with a pillar in alternate rooms, then
 * sets the ambience and scatters lights. A single seeded generator drives all of this, so a change
 * to the order of draws changes the level. ShapePlacedManyTimes instead shares one shape among
 * many modules.
 */
#include "GeneratedLevel.h"

#include <cmath>
#include <random>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/ZorTextureList.h>
#include <scene/items/LightSet.h>
#include <scene/items/ZorLight2.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <scene/level/ZorSceneLoader.h>
#include <string>

namespace leveltest {

CZorShape* NewShape() {
    return new CZorShape(nullptr);
}

void AddPolygon(CZorShape* shape, const float (*corners)[3], int count, const float normal[3],
                std::uint32_t flags) {
    auto* p = new CZorPolygon2(nullptr, shape->m_nPolygonCount);
    for (int k = 0; k < count; ++k) {
        // Each corner gets a new vertex even where polygons touch, so a quad followed by a
        // triangle adds 7 vertices.
        p->m_Indices.push_back(shape->m_nVertexCount++);
        shape->m_Vertices.insert(shape->m_Vertices.end(), corners[k], corners[k] + 3);
        shape->m_Normals.insert(shape->m_Normals.end(), normal, normal + 3);
        p->m_TexCoords.insert(p->m_TexCoords.end(), {0.0f, 0.0f});
    }
    p->m_nVertexCount = static_cast<std::uint32_t>(count);
    p->m_dwFlags = flags;
    p->m_dwType = 7;
    for (int k = 0; k < 3; ++k)
        p->m_vNormal[k] = normal[k];
    p->m_pShape = shape;
    // Appended, so the chain keeps the order of building.
    if (!shape->m_pPolygons) {
        shape->m_pPolygons = p;
    } else {
        // Walks the whole chain on every add, so building n polygons costs time quadratic in n.
        CZorPolygon2* last = shape->m_pPolygons;
        while (last->m_pNext)
            last = last->m_pNext;
        last->m_pNext = p;
        p->m_pPrev = last;
    }
    ++shape->m_nPolygonCount;
}

CZorObject2* AddModule(CZorScene2& scene, CZorShape* shape, const char* name, std::uint32_t id,
                       const float position[3]) {
    // The bounds are taken from the polygons present now; polygons added later are not in them.
    shape->ComputeBounds();
    shape->ComputeCentre();
    shape->ComputeRadius();
    shape->m_dwShapeId = id;
    // Shapes are pushed at the head, so m_pShapes lists the newest shape first.
    shape->m_pNext = scene.m_pShapes;
    scene.m_pShapes = shape;
    auto* m = new CZorObject2(nullptr);
    m->SetName(name);
    m->m_dwObjectId = id;
    // The shape id always equals the module id.
    m->m_dwShapeId = id;
    m->m_dwFlags = OBJFLAG_MODULE;
    m->m_pShape = shape;
    for (int k = 0; k < 3; ++k)
        m->m_vPosition[k] = position[k];
    if (scene.m_pModules)
        AppendObject(scene.m_pModules, m);
    else
        scene.m_pModules = m;
    ++scene.m_nModules;
    return m;
}

std::unique_ptr<CZorScene2> ShapePlacedManyTimes(std::uint32_t triangles, std::uint32_t objects,
                                                 const char* texture) {
    CZorSceneLoader loader(nullptr, nullptr);
    std::unique_ptr<CZorScene2> scene(loader.CreateEmptyScene());
    // Drops the light set that CreateEmptyScene made, so the scene has none until AddLight or
    // SetAmbient creates one.
    delete scene->m_pLightSet;
    scene->m_pLightSet = nullptr;
    scene->m_pTextures->Add(texture, TEXTURE_NEXT_ID);
    CZorShape* shape = NewShape();
    const float normal[3] = {0, 0, 1};
    for (std::uint32_t t = 0; t < triangles; ++t) {
        // Triangle t spans x from 10t to 10t+10. For t = 2 the corners are (20,0,0), (25,10,0) and
        // (30,0,0).
        const float x = float(t) * 10;
        const float corners[3][3] = {{x, 0, 0}, {x + 5, 10, 0}, {x + 10, 0, 0}};
        AddPolygon(shape, corners, 3, normal);
    }
    const float origin[3] = {0, 0, 0};
    // With zero objects no module owns the shape, so it is deleted at once and the loop below does
    // not run.
    CZorObject2* last = objects ? AddModule(*scene, shape, "place 1", 1, origin) : nullptr;
    if (!last)
        delete shape;
    // The remaining modules are linked by hand without AddModule, so the shared shape is listed in
    // m_pShapes once and its bounds are computed once.
    for (std::uint32_t i = 1; i < objects; ++i) {
        auto* o = new CZorObject2(nullptr);
        o->SetName(("place " + std::to_string(i + 1)).c_str());
        o->m_dwObjectId = i + 1;
        o->m_dwShapeId = 1;
        o->m_dwFlags = OBJFLAG_MODULE;
        o->m_pShape = shape;
        // Module i sits at x = i·triangles·20. The shape is triangles·10 wide, so each gap equals
        // one shape width. For 3 triangles the shape spans 0–30 and module 2 sits at 60.
        o->m_vPosition[0] = float(i) * float(triangles) * 20;
        last->m_pNext = o; // behind the last: the chain keeps the order of building
        o->m_pPrev = last;
        last = o;
        ++scene->m_nModules;
    }
    return scene;
}

CZorLight2* AddLight(CZorScene2& scene, const float position[3], float range, float r, float g, float b,
                     bool prelight) {
    // The light set is created on first use. SetAmbient does the same, so either may come first.
    if (!scene.m_pLightSet)
        scene.m_pLightSet = new CLightSet(nullptr);
    auto* light = new CZorLight2;
    for (int k = 0; k < 3; ++k)
        light->m_vLightPosition[k] = position[k];
    light->m_Light.dvRange = range;
    // The range is truncated to an integer copy: 6400.7 gives 6400.
    light->m_dwRange = static_cast<std::uint32_t>(range);
    light->m_Light.dcvDiffuse = {r, g, b, 1.0f};
    // Every light is a runtime light; prelight adds the prelighting flag as well.
    light->m_dwLocalFlags = prelight ? (LIGHT_LOCAL_RUNTIME | LIGHT_LOCAL_PRELIGHTING) : LIGHT_LOCAL_RUNTIME;
    scene.m_pLightSet->AddLight(light);
    return light;
}

void SetAmbient(CZorScene2& scene, std::uint32_t ambience) {
    if (!scene.m_pLightSet)
        scene.m_pLightSet = new CLightSet(nullptr);
    scene.m_pLightSet->m_dwAmbience = ambience;
}

namespace {

// One wall of a room: a grid of cells from corner `o` along `u` and `v`, facing into the room,
// with a doorway (the middle cells of the lower row) when `door` is set. Every third cell is
// two triangles, one cell in seven is see-through and one in eleven casts no shadow.
void Wall(CZorShape* shape, const float o[3], const float u[3], const float v[3], const float n[3], int cells,
          bool door, float amount, std::mt19937& random) {
    std::uniform_real_distribution<float> jitter(-amount, amount);
    auto at = [&](float a, float b, float out[3]) {
        for (int k = 0; k < 3; ++k)
            out[k] = o[k] + u[k] * a + v[k] * b + (amount > 0 ? jitter(random) : 0.0f);
    };
    // The cell counter also counts skipped doorway cells, so the flag and split pattern is the
    // same with or without a door.
    int cell = 0;
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i, ++cell) {
            // With 4 cells, columns 1 and 2 of the lowest row are skipped. With 5 cells both tests
            // give 2, so the doorway is a single cell.
            if (door && j == 0 && (i == cells / 2 || i == (cells - 1) / 2))
                continue;
            // a and b are fractions of the edge vectors u and v, which span the whole wall.
            const float a0 = float(i) / cells, a1 = float(i + 1) / cells;
            const float b0 = float(j) / cells, b1 = float(j + 1) / cells;
            float c[4][3];
            at(a0, b0, c[0]);
            at(a1, b0, c[1]);
            at(a1, b1, c[2]);
            at(a0, b1, c[3]);
            // For example, cell 3 is see-through and cell 5 is shadowless; cell 10 is see-through
            // and is also split, since 10 % 3 == 1.
            const std::uint32_t flags =
                (cell % 7 == 3 ? POLYFLAG_TRANSLUCENT : 0u) | (cell % 11 == 5 ? POLYFLAG_INVISIBLE : 0u);
            // Cells 1, 4, 7… are split along the c[0]–c[2] diagonal, and both halves keep the
            // cell's flags.
            if (cell % 3 == 1) {
                const float t1[3][3] = {
                    {c[0][0], c[0][1], c[0][2]}, {c[1][0], c[1][1], c[1][2]}, {c[2][0], c[2][1], c[2][2]}};
                const float t2[3][3] = {
                    {c[0][0], c[0][1], c[0][2]}, {c[2][0], c[2][1], c[2][2]}, {c[3][0], c[3][1], c[3][2]}};
                AddPolygon(shape, t1, 3, n, flags);
                AddPolygon(shape, t2, 3, n, flags);
            } else {
                AddPolygon(shape, c, 4, n, flags);
            }
        }
}

void Pillar(CZorShape* shape, float size, std::mt19937& random) {
    // The pillar is a square post as tall as the room. For size 4000, x and z run from −400 to 400
    // and y from −2000 to 2000.
    const float h = size * 0.1f, lo = -h, hi = h, bottom = -size / 2, top = size / 2;
    const float faces[4][4][3] = {
        {{lo, bottom, lo}, {hi, bottom, lo}, {hi, top, lo}, {lo, top, lo}},
        {{hi, bottom, lo}, {hi, bottom, hi}, {hi, top, hi}, {hi, top, lo}},
        {{hi, bottom, hi}, {lo, bottom, hi}, {lo, top, hi}, {hi, top, hi}},
        {{lo, bottom, hi}, {lo, bottom, lo}, {lo, top, lo}, {lo, top, hi}},
    };
    const float normals[4][3] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}};
    // The post is moved sideways by up to ±0.2·size, drawing x before z.
    std::uniform_real_distribution<float> shift(-size * 0.2f, size * 0.2f);
    const float dx = shift(random), dz = shift(random);
    for (int f = 0; f < 4; ++f) {
        float c[4][3];
        for (int k = 0; k < 4; ++k) {
            c[k][0] = faces[f][k][0] + dx;
            c[k][1] = faces[f][k][1];
            c[k][2] = faces[f][k][2] + dz;
        }
        AddPolygon(shape, c, 4, normals[f]);
    }
}

} // namespace

std::unique_ptr<CZorScene2> GenerateLevel(const LevelSpec& spec) {
    auto scene = std::make_unique<CZorScene2>(nullptr);
    std::mt19937 random(spec.seed);
    const float s = spec.roomSize, h = s / 2;
    // Ids run row by row from 1, so id = row·columns + col + 1.
    std::uint32_t id = 1;
    for (int row = 0; row < spec.rows; ++row)
        for (int col = 0; col < spec.columns; ++col, ++id) {
            CZorShape* shape = NewShape();
            // Walls facing inwards; doorways towards the neighbours in the grid.
            const float x[3] = {s, 0, 0}, y[3] = {0, s, 0}, z[3] = {0, 0, s};
            const float mx[3] = {-s, 0, 0}, mz[3] = {0, 0, -s};
            // Each wall's corner and edges put it on one face of a cube of side s centred on the
            // room's origin. The west wall, for example, lies in the plane x = −h.
            const float west[3] = {-h, -h, h}, east[3] = {h, -h, -h}, south[3] = {-h, -h, -h},
                        north[3] = {h, -h, h};
            const float floor[3] = {-h, -h, -h}, ceiling[3] = {-h, h, h};
            const float nw[3] = {1, 0, 0}, ne[3] = {-1, 0, 0}, ns[3] = {0, 0, 1}, nn[3] = {0, 0, -1};
            const float nf[3] = {0, 1, 0}, nc[3] = {0, -1, 0};
            // A wall has a doorway only where a neighbouring room exists in that direction.
            Wall(shape, west, mz, y, nw, spec.wallCells, col > 0, spec.jitter, random);
            Wall(shape, east, z, y, ne, spec.wallCells, col + 1 < spec.columns, spec.jitter, random);
            Wall(shape, south, x, y, ns, spec.wallCells, row > 0, spec.jitter, random);
            Wall(shape, north, mx, y, nn, spec.wallCells, row + 1 < spec.rows, spec.jitter, random);
            Wall(shape, floor, x, z, nf, spec.wallCells, false, spec.jitter, random);
            Wall(shape, ceiling, x, mz, nc, spec.wallCells, false, spec.jitter, random);
            // Pillars go in a checkerboard of rooms, those where row + col is odd.
            if ((row + col) % 2)
                Pillar(shape, s, random);
            // Room centres are s apart and rooms are s wide, so neighbouring walls share a plane.
            const float position[3] = {col * s, 0, row * s};
            const std::string name = "Room " + std::to_string(row) + "-" + std::to_string(col);
            CZorObject2* m = AddModule(*scene, shape, name.c_str(), id, position);
            // Rooms whose row-major index % 5 == 2 are turned; in a 4×4 grid these are indices 2,
            // 7 and 12.
            if (spec.turnSomeRooms && (row * spec.columns + col) % 5 == 2) {
                // A quarter turn about y: the records and colours must follow the world matrix.
                m->m_qOrientation[1] = std::sin(3.14159265f / 4);
                m->m_qOrientation[3] = std::cos(3.14159265f / 4);
            }
        }
    SetAmbient(*scene, 0x2000);
    std::uniform_real_distribution<float> inside(-h * 0.8f, h * 0.8f);
    std::uniform_int_distribution<int> pickCol(0, spec.columns - 1), pickRow(0, spec.rows - 1);
    std::uniform_real_distribution<float> colour(0.2f, 1.0f);
    for (int l = 0; l < spec.lights; ++l) {
        // Elements of a braced list are evaluated left to right, so the draws go column, x, y,
        // row, z. Each offset stays within 80% of the half-size.
        const float p[3] = {pickCol(random) * s + inside(random), inside(random),
                            pickRow(random) * s + inside(random)};
        // The range is s·lightRange, e.g. 4000·1.6 = 6400. Lights 4, 9, 14… are not prelit.
        AddLight(*scene, p, s * spec.lightRange, colour(random), colour(random), colour(random), l % 5 != 4);
    }
    return scene;
}

std::uint64_t CountPolygons(const CZorScene2& scene) {
    std::uint64_t count = 0;
    // A shape placed by several modules is counted once per module; modules without a shape add
    // nothing.
    for (const CZorObject2* m = scene.m_pModules; m; m = m->m_pNext)
        if (m->m_pShape)
            count += m->m_pShape->m_nPolygonCount;
    return count;
}

} // namespace leveltest
